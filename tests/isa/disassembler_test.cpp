// The disassembler against the encoder and the generator, and vexa dis.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "assembler/build_result.h"
#include "isa/disassembler.h"
#include "isa/instruction_generator.h"
#include "isa/instruction_table.h"
#include "isa/word_encoder.h"
#include "support/test_support.h"

namespace vexa::test {
namespace {

bool IsNativeRow(uint32_t index) { return index != kEndMarkerIndex && InstructionTable[index].kind < kFirstPseudoKind; }

std::vector<uint32_t> NativeRows() {
    std::vector<uint32_t> rows;
    for (uint32_t i = 0; i < kInstructionCount; ++i) {
        if (IsNativeRow(i)) rows.push_back(i);
    }
    return rows;
}

struct Range {
    int32_t low;
    int32_t high;
};

// The values the generator accepts for op3, by operand shape; {0, 31} for a
// register operand and for shapes that do not use op3 (the encoder ignores it).
Range Op3Range(char syntax) {
    switch (syntax) {
        case kShapeRI16:
        case kShapeRRI16:
        case kShapeLoadStore:
        case kShapeRRBranch:
        case kShapeRBranch: return {-0x10000, 0xFFFF};
        case kShapeJump: return {0, 0x3FFFFFF};  // the target field: byte address / 4
        case kShapeU20: return {0, 0xFFFFF};
        case kShapeU25: return {0, 0x1FFFFFF};
        default: return {0, 31};
    }
}

// Uniform over the range, with the two ends drawn often.
int32_t Draw(std::mt19937& random, Range range) {
    switch (random() % 8) {
        case 0: return range.low;
        case 1: return range.high;
        default: return std::uniform_int_distribution<int32_t>(range.low, range.high)(random);
    }
}

// The word the generator makes of the text, or nullopt with the messages.
std::optional<uint32_t> Reassemble(const std::string& text, std::string& messages) {
    try {
        return AssembleSingleInstruction(text);
    } catch (const errStruct& error) {
        for (const std::string& line : FormatErrorMessages(error)) messages += line;
        return std::nullopt;
    }
}

std::string Mnemonic(const std::string& text) { return text.substr(0, text.find(' ')); }

constexpr int kRoundTripWords = 120000;

TEST(Disassembler, EveryPackedNativeWordReadsBackThroughTheGenerator) {
    const std::vector<uint32_t> rows = NativeRows();
    ASSERT_EQ(rows.size(), 73u);  // 72 instructions and NOOP
    std::mt19937 random(20240611);
    std::set<uint32_t> rowsDone;
    int failures = 0;
    for (int n = 0; n < kRoundTripWords; ++n) {
        InstructionRecord record;
        record.index = rows[random() % rows.size()];
        record.op1 = Draw(random, {0, 31});
        record.op2 = Draw(random, {0, 31});
        record.op3 = Draw(random, Op3Range(InstructionTable[record.index].syntax));
        const uint32_t word = PackWord(record);
        const std::string text = DisassembleWord(word);
        const std::string expectedName(word == 0 ? "NOOP" : InstructionTable[record.index].name);
        std::string messages;
        const std::optional<uint32_t> back = Reassemble(text, messages);
        if (Mnemonic(text) != expectedName || back != word) {
            if (++failures <= 10) {
                ADD_FAILURE() << InstructionTable[record.index].name << " " << record.op1 << ", " << record.op2
                              << ", " << record.op3 << ": word " << FormatHexWord(word) << " shown as \"" << text
                              << "\", read back as " << (back ? FormatHexWord(*back) : messages);
            }
            continue;
        }
        rowsDone.insert(record.index);
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(rowsDone.size(), rows.size());
}

// Any word, not only packed ones: if it is shown as an instruction, that text
// must give the same word back, so a bit that no operand reaches is never
// dropped. Neighbours of packed words (one bit flipped) probe every field.
TEST(Disassembler, NoWordShownAsAnInstructionChangesWhenReassembled) {
    const std::vector<uint32_t> rows = NativeRows();
    std::mt19937 random(77);
    int shown = 0;
    int failures = 0;
    for (int n = 0; n < 60000; ++n) {
        uint32_t word = static_cast<uint32_t>(random());
        if (n % 2 == 0) {
            InstructionRecord record;
            record.index = rows[random() % rows.size()];
            record.op1 = Draw(random, {0, 31});
            record.op2 = Draw(random, {0, 31});
            record.op3 = Draw(random, Op3Range(InstructionTable[record.index].syntax));
            word = PackWord(record) ^ (1u << (random() % 32));
        }
        const std::string text = DisassembleWord(word);
        if (text == "?") {
            EXPECT_EQ(FindNativeRow(word), kEndMarkerIndex);
            continue;
        }
        ++shown;
        std::string messages;
        const std::optional<uint32_t> back = Reassemble(text, messages);
        if (back != word && ++failures <= 10) {
            ADD_FAILURE() << FormatHexWord(word) << " shown as \"" << text << "\", read back as "
                          << (back ? FormatHexWord(*back) : messages);
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(shown, 20000);  // the check above ran on many words
}

struct TextCase {
    uint32_t word;
    const char* text;
};

class DisassemblerTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(DisassemblerTexts, ShowsTheNativeRowInGeneratorSyntax) {
    const TextCase& c = GetParam();
    EXPECT_EQ(DisassembleWord(c.word), c.text) << FormatHexWord(c.word);
    if (std::string(c.text) != "?") {
        std::string messages;
        EXPECT_EQ(Reassemble(c.text, messages), c.word) << c.text << " " << messages;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Instructions, DisassemblerTexts,
    ::testing::Values(TextCase{0x27BDFFFC, "ADDIU sp, sp, -4"},  // not SPU
                      TextCase{0x00000000, "NOOP"},              // not SLL zr, zr, 0
                      TextCase{0x03E00008, "JR ra"},             // not RET
                      TextCase{0x08004000, "J 10000"}, TextCase{0x0C000000, "JAL 0"},
                      TextCase{0x0BFFFFFF, "J ffffffc"},
                      TextCase{0x2402FFFF, "ADDIU v0, zr, -1"},  // not LMAX
                      TextCase{0x20427FFF, "ADDI v0, v0, 7fff"}, TextCase{0x28828000, "SLTI v0, a0, -8000"},
                      TextCase{0x3402FFFF, "ORI v0, zr, ffff"},  // logical immediates unsigned
                      TextCase{0x34020001, "ORI v0, zr, 1"},     // not LONE
                      TextCase{0x3042FFFF, "ANDI v0, v0, ffff"}, TextCase{0x3C02800A, "LUI v0, 800a"},
                      TextCase{0x00001021, "ADDU v0, zr, zr"},  // not LZR
                      TextCase{0x012A4020, "ADD t0, t1, t2"}, TextCase{0x00031022, "SUB v0, zr, v1"},
                      TextCase{0x000947C0, "SLL t0, t1, 1f"}, TextCase{0x00094042, "SRL t0, t1, 1"},
                      TextCase{0x01494004, "SLLV t0, t1, t2"}, TextCase{0x8FA8FFFC, "LW t0, -4(sp)"},
                      TextCase{0xAFBF001C, "SW ra, 1c(sp)"},     // not SRET
                      TextCase{0xA0008000, "SB zr, -8000(zr)"},  // not SZB
                      TextCase{0xC8A27FFF, "LWC2 v0, 7fff(a1)"}, TextCase{0x10850005, "BEQ a0, a1, 5"},
                      TextCase{0x1000FFFF, "BEQ zr, zr, -1"}, TextCase{0x1C40FFFE, "BGTZ v0, -2"},
                      TextCase{0x04118000, "BGEZAL zr, -8000"},  // not SKIR
                      TextCase{0x0100F809, "JALR ra, t0"}, TextCase{0x00004010, "MFHI t0"},
                      TextCase{0x01090018, "MULT t0, t1"}, TextCase{0x4BFFFFFF, "COP2 1ffffff"},
                      TextCase{0x48025800, "MFC2 v0, t3"}, TextCase{0x40806000, "MTC0 zr, t4"},
                      TextCase{0x0000000C, "SYSCALL 0"}, TextCase{0x03FFFFCD, "BREAK fffff"},
                      TextCase{0x42000001, "TLBR"}, TextCase{0x42000010, "RFE"}));

INSTANTIATE_TEST_SUITE_P(
    NoRowProducesThem, DisassemblerTexts,
    ::testing::Values(TextCase{0x012A4060, "?"},   // ADD with a shift amount
                      TextCase{0x03E10008, "?"},   // JR with rt
                      TextCase{0x03E00808, "?"},   // JR with rd
                      TextCase{0x00201010, "?"},   // MFHI with rs
                      TextCase{0x01094018, "?"},   // MULT with rd
                      TextCase{0x01284000, "?"},   // SLL with rs
                      TextCase{0x3C220001, "?"},   // LUI with rs
                      TextCase{0x18220001, "?"},   // BLEZ with rt
                      TextCase{0x0101F809, "?"},   // JALR with rt
                      TextCase{0x0100F819, "?"},   // MULTU with rd
                      TextCase{0x00000001, "?"},   // special function 1
                      TextCase{0x04020000, "?"},   // register-immediate selector 2
                      TextCase{0x40026001, "?"},   // MFC0 with low bits
                      TextCase{0x42000003, "?"},   // COP0 function 3
                      TextCase{0x48200000, "?"},   // COP2 move selector 1
                      TextCase{0xFC000000, "?"})); // opcode 0x3F

// Runs the built vexa binary and keeps its exit status and both outputs.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

CliRun RunVexa(const ScratchDir& dir, const std::vector<std::string>& args) {
    std::string command = std::string("'") + VEXA_CLI_PATH + "'";
    for (const std::string& arg : args) command += " '" + arg + "'";
    command += " >'" + dir.File("out.txt") + "' 2>'" + dir.File("err.txt") + "'";
    CliRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadFile(dir.File("out.txt"));
    run.err = ReadFile(dir.File("err.txt"));
    return run;
}

TEST(DisCommand, ShowsTypedWordsForwardAndReversed) {
    ScratchDir dir;
    CliRun run = RunVexa(dir, {"dis", "27bdfffc", "00000000", "012A4060", "0c004000"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "27bdfffc ADDIU sp, sp, -4\n00000000 NOOP\n012A4060 ?\n0c004000 JAL 10000\n");
    EXPECT_EQ(run.err, "");

    run = RunVexa(dir, {"dis", "--reverse", "fcffbd27", "09f80001"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "fcffbd27 ADDIU sp, sp, -4\n09f80001 JALR ra, t0\n");
}

TEST(DisCommand, RejectsBadWordsAndUsageWithStatus2) {
    ScratchDir dir;
    const std::string image = dir.Write("code.psx", Words({0}));
    const std::vector<std::vector<std::string>> cases = {
        {"dis"},
        {"dis", "27bdfff"},
        {"dis", "27bdfffc0"},
        {"dis", "0x27bdfff"},
        {"dis", "0x0x27bdfffc"},
        {"dis", "27bdfffg"},
        {"dis", "00000000", "-5"},
        {"dis", "--file", image},
        {"dis", "--file", image, "--at", "f800", "00000000"},
        {"dis", "--file", image, "--at", "f800", "--reverse"},
        {"dis", "--file", image, "--at", "zz"},
        {"dis", "--file", image, "--at", "123456789"},
        {"dis", "--file", image, "--at", "f800", "--count", "0"},
        {"dis", "--file", image, "--at", "f800", "--count", "a"},
        {"dis", "--file", image, "--at", "f800", "--file-index", "0x"},
        {"dis", "--at", "f800"},
        {"dis", "--file", image, "--at"},
    };
    for (const auto& args : cases) {
        const CliRun run = RunVexa(dir, args);
        std::string joined;
        for (const std::string& arg : args) joined += arg + " ";
        EXPECT_EQ(run.status, 2) << joined;
        EXPECT_EQ(run.out, "") << joined;
        EXPECT_NE(run.err, "") << joined;
    }
}

TEST(DisCommand, ReadsWordsOfAnImageAtTheirAddresses) {
    ScratchDir dir;
    const std::string image =
        dir.Write("code.psx", Words({0x27BDFFFC, 0xAFBF0000, 0x0C004000, 0x00000000, 0x03E00008}));

    CliRun run = RunVexa(dir, {"dis", "--file", image, "--at", "8000f804", "--count", "3"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "8000F804 afbf0000 SW ra, 0(sp)\n8000F808 0c004000 JAL 80010000\n8000F80C 00000000 NOOP\n");
    EXPECT_EQ(run.err, "");

    // The count defaults to 1; segment bits of both numbers are ignored for the offset.
    run = RunVexa(dir, {"dis", "--file", image, "--at", "0x80010000", "--file-index", "10000"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "80010000 27bdfffc ADDIU sp, sp, -4\n");

    // The last word of the file.
    run = RunVexa(dir, {"dis", "--file", image, "--at", "F810"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "0000F810 03e00008 JR ra\n");
}

TEST(DisCommand, FailsWithStatus1WhenTheImageCannotBeReadThere) {
    ScratchDir dir;
    const std::string image = dir.Write("code.psx", Words({0x27BDFFFC, 0x03E00008}));
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"dis", "--file", dir.File("missing.psx"), "--at", "f800"}, ""},
        {{"dis", "--file", dir.Path().string(), "--at", "f800"}, ""},
        {{"dis", "--file", image, "--at", "f7fc"}, ""},  // before the file index
        // One word past the end: the words that are there come first.
        {{"dis", "--file", image, "--at", "f800", "--count", "3"},
         "0000F800 27bdfffc ADDIU sp, sp, -4\n0000F804 03e00008 JR ra\n"},
        {{"dis", "--file", image, "--at", "f806"}, ""},  // half a word past the end
        {{"dis", "--file", image, "--at", "f800", "--file-index", "f900"}, ""},
    };
    for (const auto& [args, out] : cases) {
        const CliRun run = RunVexa(dir, args);
        EXPECT_EQ(run.status, 1) << args[2] << " " << args[4];
        EXPECT_EQ(run.out, out) << args[2] << " " << args[4];
        EXPECT_NE(run.err, "") << args[2] << " " << args[4];
    }
}

}  // namespace
}  // namespace vexa::test
