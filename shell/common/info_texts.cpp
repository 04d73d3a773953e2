/*
 * Writes fixed texts and a short file report to whichever Console the front end supplies. Each
 * function clears the console and then prints from the top, so earlier output is lost where
 * ClearText is implemented. Line ends are sent as CR LF and left to the console to convert.
 */
#include "shell/common/info_texts.h"

#include "driver/console.h"

namespace vexa {

// The empty strings print as blank lines between the groups. The size is part of the type here and
// in the header, so adding or removing an entry means changing both; with too few entries the
// array would be filled up with blank lines.
const std::array<std::string_view, 46> PseudoInstructionLines = {
    "LI v0, 800a8550 - load immediate",
    "LA v0, v1, myVar - load address",
    "LZR v0 - load zero to register",
    "LONE v0 - load one to register",
    "LMAX v0 - load maximum value(0xFFFFFFFF)",
    "GETB  v1, v0 - get low byte(from second register to first)",
    "GETW  v1, v0 - get low word(from second register to first)",
    "COPY v0, v1 - copy second register to first",
    "",
    "INC v0  - increment",
    "INCU v0 - increment unsigned",
    "DEC v0 - decrement",
    "DECU v0 - decrement unsigned",
    "SUBI v1, 6  - subtract immediate",
    "SUBIU v1, 6 - subtract immediate unsigned",
    "",
    "MULD v0, v1  - multiplication on 2",
    "DIVD a0, a1 - division on 2",
    "FINV v1 v0 - flag inversion",
    "NEG v0, v1  - make a number negative",
    "NEGU v0, v1 - make a unsigned number negative",
    "NOT v0, v1  - inversion of all bits in v1",
    "",
    "CALR a0 - unconditional jump on a0 and return on ra",
    "BNEZ a1, lable - jump if a1 is not equal zero",
    "BEQZ a2, lable - jump if a2 is equal zero",
    "SKIP  label - unconditional jump with PC-relative address",
    "SKIR label - unconditional jump with PC-relative address",
    "",
    "SZB  aac8(v0) - store byte equal zero",
    "SZH 0000(v1) - store halfword equal zero",
    "SZW 1c(v0) - store word equal zero",
    "",
    "SPU - stack pointer, one step up on top",
    "SPD - stack pointer, one step down to bottom",
    "SPSU 8  - stack pointer, some steps up on top",
    "SPSD 8 - stack pointer, some steps down to bottom",
    "",
    "SREG v0, 38 - save register to stack",
    "LREG v1, 38 - load register from stack",
    "SRET 1c - save return address to stack",
    "LRET 1c - load return address from stack",
    "RET - return from function",
    "",
    "NOOP - instruction takes no action",
    "",
};

void PrintPseudoInstructions(Console& console) {
    console.ClearText();
    for (std::string_view line : PseudoInstructionLines) {
        std::string text(line);
        // Text and line end go out in one Print call, so another thread's output cannot fall
        // between them.
        text += "\r\n";
        console.Print(text);
    }
}

void PrintAbout(Console& console) {
    console.ClearText();
    // 36 spaces and the 9 characters of the title make a line of 45 columns.
    console.Print(std::string(36, ' ') + "VEXA v2.3\r\n");
    console.Print("\r\n");
    console.Print("\r\n");
    console.Print("\r\n");
}

void PrintFilesInfo(Console& console, std::string_view inputPath, std::string_view outputPath) {
    console.ClearText();
    // The label has no line end, so the file location continues on the same line.
    console.Print("In: ");
    console.WriteFileLocation(inputPath);
    console.Print("Out: ");
    console.WriteFileLocation(outputPath);
}

}  // namespace vexa
