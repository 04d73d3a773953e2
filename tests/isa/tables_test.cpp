// Lookups in the instruction, register and keyword tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "isa/operand_env.h"

#include "isa/instruction_table.h"
#include "isa/mnemonic_index.h"
#include "isa/registers_keywords.h"
#include "isa/word_encoder.h"

namespace vexa {
namespace {

TEST(InstructionTable, FixedIndexes) {
    EXPECT_EQ(InstructionTable[11].name, "LUI");
    EXPECT_EQ(InstructionTable[53].name, "LB");
    EXPECT_EQ(InstructionTable[58].name, "LWR");
    EXPECT_EQ(InstructionTable[110].name, "ZERO");
    int native = 0;
    for (const InstructionDef& row : InstructionTable) native += row.kind < kFirstPseudoKind && row.name != "NOOP";
    EXPECT_EQ(native, 73);  // 72 native rows and the end marker
}

TEST(InstructionTable, FindMnemonic) {
    struct Case {
        const char* line;
        uint32_t index;
    } cases[] = {{"ADD t0, t1, t2", 12}, {"ZERO", 110}, {"ADD\tt0,t1,t2", 110}, {"add t0, t1, t2", 110},
                 {"SUBIU v0, 1", 18},    {"SUBI v0, 1", 17}, {"NOOP", 77},        {"RFE", 109},
                 {"", 110},              {"NOP", 110}};
    for (const Case& c : cases) EXPECT_EQ(FindMnemonic(c.line), c.index) << c.line;
}

// Lines of under eight bytes and of eight or more are read differently: every
// name with every kind of follower, each alone and with a long tail, must
// find the row whose name is the text before the first space, also when the
// length of that text is given.
TEST(InstructionTable, FindMnemonicReadsTheFirstWordOfShortAndLongLines) {
    using namespace std::string_literals;
    std::vector<std::string> words;
    for (const InstructionDef& row : InstructionTable) words.emplace_back(row.name);
    for (std::string extra : {""s, "SYSCALLS"s, "BGEZALXX"s, "BGEZAL123"s, "SYSCALL12"s, "A"s, "LI\0"s, "\0LI"s, "L\0I"s,
                              "SYSCAL\0L"s, "BGEZALX\0"s}) {
        words.push_back(extra);
    }
    for (const std::string& word : words) {
        for (const std::string& follower : {""s, " "s, "  "s, "X"s, "\0"s, ":"s}) {
            for (const std::string& tail : {""s, " t0, t1, t2"s, "0123456789"s}) {
                const std::string line = word + follower + tail;
                const std::string first = line.substr(0, line.find(' '));
                uint32_t expected = kEndMarkerIndex;
                for (uint32_t i = 0; i < kEndMarkerIndex; ++i) {
                    if (InstructionTable[i].name == first) expected = i;
                }
                EXPECT_EQ(FindMnemonic(line), expected) << '"' << line << '"';
                // A reader that found the first space itself, with the line
                // followed by more text (eight bytes can be read).
                const std::string text = line + "\n; more text";
                EXPECT_EQ(FindMnemonicOfLength(text.data(), first.size()), expected) << '"' << line << '"';
            }
        }
    }
}

TEST(InstructionTable, ClearLineMarksResetsTheLine) {
    errStruct err;
    err.kind = 1;
    err.reg2Error = 1;
    err.regIndex = 2;
    err.line = 9;
    ClearLineMarks(err);
    EXPECT_EQ(err.kind, 0);
    EXPECT_EQ(err.reg2Error, 0);
    EXPECT_EQ(err.regIndex, 0);
    EXPECT_EQ(err.line, -1);
}

TEST(InstructionTable, DelayedLoads) {
    EXPECT_FALSE(FindDelayedLoad(0x22));  // LWL
    EXPECT_TRUE(FindDelayedLoad(0x26));   // LWR
    EXPECT_TRUE(FindDelayedLoad(0x23));   // LW
    EXPECT_FALSE(FindDelayedLoad(0x32));  // LWC2
}

TEST(InstructionTable, AddAndAdduDifferOnlyInFunction) {
    InstructionRecord add{kRowADD, 3, 8, 9, 10, false, 0, {}};
    InstructionRecord addu = add;
    addu.index = 13;
    EXPECT_EQ(PackWord(add) ^ PackWord(addu), 0x20u ^ 0x21u);
}

TEST(Registers, FindRegister) {
    struct Case {
        const char* text;
        int32_t number;
    } cases[] = {{"t0", 8}, {"fp", 30}, {"zr", 0}, {"ra", 31}, {"T0", -1}, {"zero", -1}, {"s8", -1}, {"$t0", -1}};
    for (const Case& c : cases) {
        errStruct err;
        EXPECT_EQ(FindRegister(c.text, err, 3), c.number) << c.text;
        EXPECT_EQ(err.reg1Error, c.number < 0 ? 1 : 0) << c.text;
        EXPECT_EQ(err.regIndex, 1);
    }
}

TEST(Registers, MarksThePositionOfEachBadRegister) {
    errStruct err;
    FindRegister("t0", err, 0);
    FindRegister("xx", err, 0);
    EXPECT_EQ(err.reg1Error, 0);
    EXPECT_EQ(err.reg2Error, 1);
    FindRegister("yy", err, 4);
    EXPECT_EQ(err.reg3Error, 1);
    EXPECT_EQ(err.line, 4);
    EXPECT_EQ(err.kind, kBuildError);
}

TEST(Registers, ProbeMarksNothing) {
    errStruct err;
    EXPECT_EQ(ProbeRegister("xx", err), -1);
    EXPECT_EQ(err.regIndex, 0);
    EXPECT_EQ(err.reg1Error, 0);
    EXPECT_EQ(ProbeRegister("v1", err), 3);
    EXPECT_EQ(err.regIndex, 1);
}

TEST(Keywords, FindKeyword) {
    EXPECT_EQ(FindKeyword("const a 1;"), kConst);
    EXPECT_EQ(FindKeyword("CONST a 1;"), kNoKeyword);
    EXPECT_EQ(FindKeyword("codestart 0"), kNoKeyword);
    EXPECT_EQ(FindKeyword("binc x \"y\";"), kBinc);
    EXPECT_EQ(FindKeyword("variables_limit 10"), kVariablesLimit);
}

}  // namespace
}  // namespace vexa
