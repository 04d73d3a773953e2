// The notes that explain a build error from its line.
#include <gtest/gtest.h>

#include "shell/common/error_hints.h"

namespace vexa {
namespace {

TEST(ErrorHints, NameTheCauseThatTheLineShows) {
    struct Case {
        std::vector<std::string> messages;
        std::string line;
        bool firstLine;
        std::vector<std::string> hints;
    } cases[] = {
        {{"Instruction name syntax error"}, "\tADDIU t0, t0, 1", false,
         {"the line holds a tab; only spaces separate the words of a line"}},
        {{"Instruction name syntax error"}, "\xEF\xBB\xBF" "code_start 80010000", true,
         {"the file begins with a UTF-8 byte-order mark; save it without one"}},
        {{"Instruction name syntax error"}, "NOP", false, {"'NOP' is not an instruction here; write NOOP"}},
        {{"Instruction name syntax error"}, "loop: MOVE v0, a0 ; copy", false,
         {"'MOVE' is not an instruction here; write COPY"}},
        {{"Instruction name syntax error"}, "B loop", false, {"'B' is not an instruction here; write SKIP"}},
        {{"Instruction name syntax error"}, "addiu t0, t0, 1", false,
         {"mnemonics are upper case: write ADDIU for 'addiu'"}},
        {{"Register 2 syntax error", "Register 3 syntax error"}, "ADDU t0, zero, s8", false,
         {"'zero' is not a register name here; write zr", "'s8' is not a register name here; write fp"}},
        {{"Register 1 syntax error"}, "ADDU $2, $a0, $31", false,
         {"'$2' is not a register name here; write v0", "'$31' is not a register name here; write ra"}},
        {{"Register 1 syntax error"}, "ADDU $zero, t0, t1", false, {"'$zero' is not a register name here; write zr"}},
        {{"Register 1 syntax error"}, "LW T0, 4(sp)", false, {"register names are lower case: write t0 for 'T0'"}},
        {{"Value exceeds the size of a variable"}, "byte count 255; bytes", false,
         {"'255' is read as hexadecimal (597 in decimal): numbers are hexadecimal only; write ff for decimal 255"}},
        {{"Value exceeds the size of a variable"}, "ptcw 80010000 12345", false,
         {"'12345' is read as hexadecimal (74565 in decimal): numbers are hexadecimal only; write 3039 for "
          "decimal 12345"}},
        {{"Value is too large"}, "ptci 80010000 ADDIU t0, t0, -1FFFF", false, {}},
        {{"Value is too large"}, "J 90010000", false, {}},
        {{"Value is too large"}, "BEQ t0, t1, 80010100", false,
         {"'80010100' is an offset in words from the next instruction; branch to a label, or write @80010100 for the "
          "address 80010100"}},
        {{"Value is too large"}, "BNEZ t0, 10000 ; on", false,
         {"'10000' is an offset in words from the next instruction; branch to a label, or write @10000 for the address "
          "10000"}},
        {{"Instruction name syntax error"}, "RET; back", false,
         {"'RET;' is read as one word: leave a space between RET and its comment"}},
        {{"Instruction name syntax error"}, "done: NOOP#end", false,
         {"'NOOP#' is read as one word: leave a space between NOOP and its comment"}},
        {{"Value is too large"}, "ADDIU t0, t0, -40000", false,
         {"'-40000' is read as hexadecimal (-262144 in decimal): numbers are hexadecimal only; write -9c40 for "
          "decimal -40000"}},
        // Nothing to say: a real mnemonic with a real fault, a hexadecimal number, no error of that kind.
        {{"Instruction name syntax error"}, "FOO t0", false, {}},
        {{"Value is too large"}, "ADDIU t0, t0, 1FFFF", false, {}},
        {{"Number syntax error"}, "ADDIU t0, t0, 255", false, {}},
        {{"Instruction name syntax error"}, "\xEF\xBB\xBF" "NOOP", false, {}},
        {{"Register 1 syntax error"}, "ADDU t0, t1, t2 ; zero", false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorHints(c.messages, c.line, c.firstLine), c.hints) << c.line;
    }
}

}  // namespace
}  // namespace vexa
