// The operand reader of a build over the edges of every operand kind: each
// accepted line must give the words that the GNU assembler gives for the
// same instruction, and each refused line its message. The lines of numbers
// and registers are encoded when their module is read, the lines that name
// a constant by the passes; both read their operands by the same rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gnu/gnu_compare.h"
#include "support/test_support.h"

namespace vexa::test {
namespace {

constexpr uint32_t kCodeStart = 0x80010000;

// Constants that some lines name instead of writing the number.
constexpr std::string_view kConstants =
    "const sh 1f;\n"
    "const big 10000;\n"
    "const low -8000;\n";

struct Edge {
    std::string vexa;     // the instruction line of the build
    std::string gnu;      // the same words for the GNU assembler, one statement a line; empty when refused
    std::string message;  // the build's message for a refused line
};

Edge Accepted(std::string vexa, std::string gnu) { return {std::move(vexa), std::move(gnu), {}}; }
Edge Refused(std::string vexa, std::string message) { return {std::move(vexa), {}, std::move(message)}; }

std::vector<Edge> Edges() {
    std::vector<Edge> edges;
    // Every register name, in each field of a three-register row, and with
    // the '$' that the token reader skips.
    for (int r = 0; r < 32; ++r) {
        const std::string name(kVexaRegisters[static_cast<size_t>(r)]);
        const std::string gnu = GnuRegister(r);
        edges.push_back(Accepted("ADDU " + name + ", t0, " + name, "addu " + gnu + ",$8," + gnu));
        edges.push_back(Accepted("SUBU t1, " + name + ", $" + name, "subu $9," + gnu + "," + gnu));
    }
    // Only the two-letter names are registers: r0 to r31 and $n are not.
    for (const char* bad : {"r0", "r8", "r31", "$8", "$0", "xx", "t10", "T0", "0x8"}) {
        const std::string text(bad);
        edges.push_back(Refused("ADDU " + text + ", t1, t2", "Register 1 syntax error"));
        edges.push_back(Refused("ADDU t0, " + text + ", t2", "Register 2 syntax error"));
        edges.push_back(Refused("ADDU t0, t1, " + text, "Register 3 syntax error"));
    }
    edges.push_back(Refused("ADDU t0, t1", "Register 3 syntax error"));

    // The third operand of three-operand rows: a 5-bit shift amount, a
    // signed and an unsigned 16-bit immediate, a branch offset.
    edges.push_back(Accepted("SLL t0, t1, 0", "sll $8,$9,0"));
    edges.push_back(Accepted("SLL t0, t1, 1f", "sll $8,$9,31"));
    edges.push_back(Accepted("SRA t0, t1, sh", "sra $8,$9,31"));
    edges.push_back(Refused("SLL t0, t1, 20", "Value is too large"));
    edges.push_back(Refused("SRL t0, t1, ffff", "Value is too large"));
    // A negative shift amount passes the upper bound and keeps its low 5 bits.
    edges.push_back(Accepted("SLL t0, t1, -1", "sll $8,$9,31"));
    for (const char* row : {"ADDIU", "ORI"}) {
        const std::string vexa = std::string(row) + " t0, t1, ";
        const std::string gnu = row == std::string_view("ADDIU") ? "addiu $8,$9," : "ori $8,$9,";
        const bool isSigned = row == std::string_view("ADDIU");
        // Both readings of a 16-bit field are taken; the field keeps the low 16 bits.
        for (int64_t v : {int64_t{0x1f}, int64_t{0x20}, int64_t{0x7fff}, int64_t{0x8000}, int64_t{0xffff},
                          int64_t{-0x8000}, int64_t{-0x8001}, int64_t{-0x10000}}) {
            const int64_t field = isSigned ? Signed16(v) : Unsigned16(v);
            edges.push_back(Accepted(vexa + VexaNumber(v, {}), gnu + GnuNumber(field)));
        }
        edges.push_back(Refused(vexa + "-10001", "Value is too large"));
        edges.push_back(Refused(vexa + "10000", "Value is too large"));
        edges.push_back(Refused(vexa + "big", "Value is too large"));
        edges.push_back(Accepted(vexa + "low", gnu + GnuNumber(isSigned ? -0x8000 : 0x8000)));
        edges.push_back(Refused(vexa + "0x", "Number syntax error"));
        edges.push_back(Refused(vexa + "-", "Number syntax error"));
        edges.push_back(Refused(vexa + "k", "Constant name is not define"));
    }
    edges.push_back(Accepted("LUI t0, ffff", "lui $8,0xffff"));
    edges.push_back(Refused("LUI t0, 10000", "Value is too large"));

    // Branch offsets written as numbers are the offset itself; '@' targets
    // count from the code start.
    for (int64_t v : {int64_t{0x1f}, int64_t{0x7fff}, int64_t{0x8000}, int64_t{0xffff}, int64_t{-0x8000},
                      int64_t{-0x10000}}) {
        edges.push_back(Accepted("BEQ t0, t1, " + VexaNumber(v, {}), "beq $8,$9," + GnuBranchTarget(v)));
        edges.push_back(Accepted("BGEZ t2, " + VexaNumber(v, {}), "bgez $10," + GnuBranchTarget(v)));
    }
    edges.push_back(Refused("BEQ t0, t1, -10001", "Value is too large"));
    edges.push_back(Refused("BNE t0, t1, 10000", "Value is too large"));
    edges.push_back(Accepted("BNE t0, t1, @80010000", "bne $8,$9,base"));
    edges.push_back(Accepted("BEQZ v0, @80010010", "beq $2,$0,base + 0x10"));
    edges.push_back(Refused("BEQ zr, zr, @80100000", "Address of the jump is too large"));
    edges.push_back(Refused("BEQ zr, zr, @k", "Constant name is not define"));
    edges.push_back(Accepted("SKIP 5", "bgez $0," + GnuBranchTarget(5)));

    // offset(base) of loads and stores, with and without the parentheses.
    edges.push_back(Accepted("LW t0, (sp)", "lw $8,0($29)"));
    edges.push_back(Accepted("LW t0, 0(sp)", "lw $8,0($29)"));
    edges.push_back(Accepted("LW t0, -8000(sp)", "lw $8,-0x8000($29)"));
    edges.push_back(Accepted("LW t0, 7fff(sp)", "lw $8,0x7fff($29)"));
    edges.push_back(Accepted("LW t0, ffff(sp)", "lw $8,-1($29)"));
    edges.push_back(Accepted("LW t0, -10000(sp)", "lw $8,0($29)"));
    edges.push_back(Accepted("LW t0, low(sp)", "lw $8,-0x8000($29)"));
    // Outside the 16-bit field, the base takes the high half first.
    edges.push_back(Accepted("LW t0, 10000(sp)", "lui $29,1\nlw $8,0($29)"));
    edges.push_back(Accepted("LW t0, -10001(sp)", "lui $29,0xffff\nlw $8,-1($29)"));
    edges.push_back(Accepted("LW t0, big(sp)", "lui $29,1\nlw $8,0($29)"));
    edges.push_back(Accepted("LW t0, 8 sp", "lw $8,8($29)"));
    edges.push_back(Accepted("LW t0, 8, sp", "lw $8,8($29)"));
    edges.push_back(Accepted("LW t0, 8 (sp)", "lw $8,8($29)"));
    // Without a base, a load addresses through its own register, and a
    // store of two words through at.
    edges.push_back(Accepted("LW t0, 8", "lw $8,8($8)"));
    edges.push_back(Accepted("SW t0, 10000", "lui $1,1\nsw $8,0($1)"));
    edges.push_back(Accepted("SZW -8000(sp)", "sw $0,-0x8000($29)"));
    edges.push_back(Refused("SZW 8", "Register 1 syntax error"));
    edges.push_back(Refused("LW t0, (xx)", "Register 2 syntax error"));
    edges.push_back(Refused("LW t0, 8(xx)", "Register 2 syntax error"));
    edges.push_back(Refused("LW t0, (sp", "Constant name is not define"));
    edges.push_back(Refused("LW t0, (spx)", "Constant name is not define"));
    edges.push_back(Refused("LW t0, ", "Number syntax error"));

    // Jump targets: a byte address on a word boundary.
    edges.push_back(Accepted("J 80010000", "j 0x80010000"));
    edges.push_back(Accepted("JAL 0", "jal 0"));
    edges.push_back(Accepted("J ffffffc", "j 0xffffffc"));
    edges.push_back(Refused("J 80010002", "Adress must be even"));
    edges.push_back(Refused("J fffffffc", "Value is too large"));

    // Pseudo-instructions read their values by the same rules.
    edges.push_back(Accepted("LI v0, ffff", "ori $2,$0,0xffff"));
    edges.push_back(Accepted("LI v0, 10000", "lui $2,1\nori $2,$2,0"));
    edges.push_back(Accepted("LA v0, v1, -8000", "addiu $2,$3,-0x8000"));
    edges.push_back(Accepted("SUBI v1, 7fff", "addi $3,$3,-0x7fff"));
    edges.push_back(Refused("SUBI v1, 10000", "Value is too large"));
    edges.push_back(Accepted("SREG v0, 7fff", "sw $2,0x7fff($29)"));
    edges.push_back(Accepted("INC v0, v1", "addi $2,$3,1"));
    edges.push_back(Refused("INC v0, xx", "Register 2 syntax error"));
    edges.push_back(Refused("SPSU 6", "Value must be even"));
    return edges;
}

// The console's message lines of a build of `source`, CR LF as printed.
std::string BuildConsole(const std::string& source, std::string& words) {
    ScratchDir dir;
    const std::string input = dir.Write("main.vexa", source);
    const std::string output = dir.File("main.psx");
    TestApp app;
    const std::string console = app.Build(input, output, false);
    words = ReadFile(output);
    return console;
}

TEST(GnuAsOperandEdges, AcceptedLinesGiveTheWordsOfGnuAs) {
    if (!GnuAsAvailable()) GTEST_SKIP() << GnuAsMissingReason();
    // One program of every accepted line, each followed by a NOOP so that
    // no line is in the delay slot of a load or a branch.
    std::string vexa = "code_start " + Hex(kCodeStart, false) + "\n" + std::string(kConstants);
    std::string gnu = "base:\n";
    std::vector<const Edge*> wordEdges;
    for (const Edge& e : Edges()) {
        if (e.gnu.empty()) continue;
        vexa += e.vexa + "\nNOOP\n";
        gnu += e.gnu + "\nnop\n";
        const size_t words = 2 + static_cast<size_t>(std::count(e.gnu.begin(), e.gnu.end(), '\n'));
        for (size_t i = 0; i < words; ++i) wordEdges.push_back(&e);
    }
    const GnuAsResult expected = AssembleWithGnuAs(gnu);
    ASSERT_TRUE(expected.ok) << expected.diagnostics;
    ASSERT_EQ(expected.words.size(), wordEdges.size()) << "a GNU line made other than one word";

    std::string bytes;
    const std::string console = BuildConsole(vexa, bytes);
    ASSERT_NE(console.find("Generation is over!"), std::string::npos) << console;
    ASSERT_EQ(bytes.size(), 4 * wordEdges.size()) << console;
    for (size_t w = 0; w < wordEdges.size(); ++w) {
        uint32_t word = 0;
        for (uint32_t b = 0; b < 4; ++b) word |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[4 * w + b])) << (8 * b);
        EXPECT_EQ(HexWord(word), HexWord(expected.words[w]))
            << "word " << w << " of \"" << wordEdges[w]->vexa << "\" / GNU \"" << wordEdges[w]->gnu << "\"";
    }
}

TEST(GnuAsOperandEdges, RefusedLinesGiveTheirMessage) {
    for (const Edge& e : Edges()) {
        if (!e.gnu.empty()) continue;
        std::string bytes;
        const std::string source = "code_start " + Hex(kCodeStart, false) + "\n" + std::string(kConstants) + e.vexa + "\n";
        const std::string console = BuildConsole(source, bytes);
        EXPECT_NE(console.find("Line 5 error\r\n" + e.message + "\r\n"), std::string::npos)
            << "\"" << e.vexa << "\": " << console;
        EXPECT_TRUE(bytes.empty()) << e.vexa;
    }
}

}  // namespace
}  // namespace vexa::test
