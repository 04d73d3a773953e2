// The notes that explain a build error from its line.
#include <gtest/gtest.h>

#include "shell/common/error_hints.h"

namespace vexa {
namespace {

// Each row gives ErrorHints the ids of the errors raised on a line, the line's text and whether it
// opens the file, and states the full list of notes expected back. Number rows follow from reading
// digits as hexadecimal: 255 means 2*256 + 5*16 + 5 = 597, while decimal 255 has to be written ff.
TEST(ErrorHints, NameTheCauseThatTheLineShows) {
    struct Case {
        // The id decides which notes are considered, not just the text: 255 under value-3 earns
        // the hexadecimal note, but under value-2 it earns none. One id can also yield several
        // notes, as register-1 does for $2 and $31.
        std::vector<std::string> ids;
        // Raw source text with its tabs, labels and comments left in, because a word after the
        // semicolon, such as zero in the last row, must not produce a note.
        std::string line;
        // The byte-order mark is explained only when this is true; the same three bytes on a later
        // line give no note.
        bool firstLine;
        // An empty list means silence is required, so a needless note fails the row too.
        std::vector<std::string> hints;
    } cases[] = {
        {{"instruction-1"}, "\tADDIU t0, t0, 1", false,
         {"the line holds a tab; only spaces separate the words of a line"}},
        {{"instruction-1"}, "\xEF\xBB\xBF" "code_start 80010000", true,
         {"the file begins with a UTF-8 byte-order mark; save it without one"}},
        {{"instruction-1"}, "NOP", false, {"'NOP' is not an instruction here; write NOOP"}},
        {{"instruction-1"}, "loop: MOVE v0, a0 ; copy", false,
         {"'MOVE' is not an instruction here; write COPY"}},
        {{"instruction-1"}, "B loop", false, {"'B' is not an instruction here; write SKIP"}},
        {{"instruction-1"}, "addiu t0, t0, 1", false,
         {"mnemonics are upper case: write ADDIU for 'addiu'"}},
        {{"register-2", "register-3"}, "ADDU t0, zero, s8", false,
         {"'zero' is not a register name here; write zr", "'s8' is not a register name here; write fp"}},
        {{"register-1"}, "ADDU $2, $a0, $31", false,
         {"'$2' is not a register name here; write v0", "'$31' is not a register name here; write ra"}},
        {{"register-1"}, "ADDU $zero, t0, t1", false, {"'$zero' is not a register name here; write zr"}},
        {{"register-1"}, "LW T0, 4(sp)", false, {"register names are lower case: write t0 for 'T0'"}},
        {{"value-3"}, "byte count 255; bytes", false,
         {"'255' is read as hexadecimal (597 in decimal): numbers are hexadecimal only; write ff for decimal 255"}},
        {{"value-3"}, "ptcw 80010000 12345", false,
         {"'12345' is read as hexadecimal (74565 in decimal): numbers are hexadecimal only; write 3039 for "
          "decimal 12345"}},
        {{"value-4"}, "ptci 80010000 ADDIU t0, t0, -1FFFF", false, {}},
        {{"value-4"}, "J 90010000", false, {}},
        {{"value-4"}, "BEQ t0, t1, 80010100", false,
         {"'80010100' is an offset in words from the next instruction; branch to a label, or write @80010100 for the "
          "address 80010100"}},
        {{"value-4"}, "BNEZ t0, 10000 ; on", false,
         {"'10000' is an offset in words from the next instruction; branch to a label, or write @10000 for the address "
          "10000"}},
        {{"instruction-1"}, "RET; back", false,
         {"'RET;' is read as one word: leave a space between RET and its comment"}},
        {{"instruction-1"}, "done: NOOP#end", false,
         {"'NOOP#' is read as one word: leave a space between NOOP and its comment"}},
        {{"value-4"}, "ADDIU t0, t0, -40000", false,
         {"'-40000' is read as hexadecimal (-262144 in decimal): numbers are hexadecimal only; write -9c40 for "
          "decimal -40000"}},
        // Nothing to say: a real mnemonic with a real fault, a hexadecimal number, no error of that kind.
        {{"instruction-1"}, "FOO t0", false, {}},
        {{"value-4"}, "ADDIU t0, t0, 1FFFF", false, {}},
        {{"value-2"}, "ADDIU t0, t0, 255", false, {}},
        {{"instruction-1"}, "\xEF\xBB\xBF" "NOOP", false, {}},
        {{"register-1"}, "ADDU t0, t1, t2 ; zero", false, {}},
    };
    for (const Case& c : cases) {
        // Comparing whole vectors fixes the number, wording and order of the notes. EXPECT lets
        // the remaining rows run after a failure, and the printed line tells which row it was.
        EXPECT_EQ(ErrorHints(c.ids, c.line, c.firstLine), c.hints) << c.line;
    }
}

}  // namespace
}  // namespace vexa
