// The words made when a module is read: a line of registers and numbers is
// encoded at once, and a line that names a symbol, or that some pass would
// fault, is left to the passes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "assembler/line_words.h"
#include "isa/instruction_table.h"

namespace vexa::test {
namespace {

TEST(LineWords, NamesFaultsAndAbsoluteTargetsAreLeftToThePasses) {
    const std::vector<std::pair<uint32_t, std::string>> left = {
        {kRowADDIU, "t0, t1"},         // missing value: "Number syntax error" in the code pass
        {kRowADDIU, "t0, t1, 0x"},     // empty number
        {kRowADDIU, "t0, t1, 10000"},  // too large
        {kRowADDIU, "t0, t1, k"},      // a name
        {kRowADD, "t0, t1, xx"},       // a register error
        {kRowBEQ, "t0, t1, @80010010"},  // counted from the code start
        {kRowJ, "80010002"},           // odd target: "Adress must be even"
        {kRowLI, "v0"},                // a missing value waits as a pending record
        {kRowLW, "t0, var(t1)"},       // a variable: two words once its address is final
        {kRowBEQZ, "v0, lbl"},         // a label further down: pending until the code pass
        {kRowSPSU, "6"},               // "Value must be even"
        // A name in each place where a value is read.
        {kRowJ, "lbl"},
        {kRowBEQ, "t0, t1, lbl"},
        {kRowORI, "t0, t1, k_lo"},
        {kRowLA, "t0, lbl"},
        {kRowLI, "t0, t1, k_hi"},
        {kRowSW, "t0, var"},
        {kRowSUBI, "t0, k"},
        {kRowSREG, "v1, k"},
        {kRowSKIP, "lbl"},
    };
    LineEncoder encoder;
    for (const auto& [row, text] : left) {
        LineWords words;
        EXPECT_FALSE(encoder.Encode(row, text, words)) << InstructionTable[row].name << " " << text;
    }
}

// A line that the rules mark or fault leaves nothing behind: the same
// encoder encodes the next line of registers and numbers.
TEST(LineWords, AFaultedLineLeavesNoMarkOnTheNext) {
    const std::vector<std::pair<uint32_t, std::string>> faulted = {
        {kRowJ, "80010002"},       // odd jump target, marked without raising
        {kRowADD, "t0, xx, t2"},   // register error, marked
        {kRowSPSU, "6"},           // raised
        {kRowBEQ, "t0, t1, lbl"},  // a name
    };
    LineEncoder encoder;
    for (const auto& [row, text] : faulted) {
        LineWords words;
        EXPECT_FALSE(encoder.Encode(row, text, words)) << InstructionTable[row].name << " " << text;
        ASSERT_TRUE(encoder.Encode(kRowADDU, "t0, t1, t2", words)) << "after " << InstructionTable[row].name;
        EXPECT_EQ(words.word[0], 0x012A4021u);
        ASSERT_TRUE(encoder.Encode(kRowINC, "s0", words)) << "after " << InstructionTable[row].name;
        EXPECT_EQ(words.count, 1u);
    }
}

TEST(LineWords, TwoWordFormsAndTheRegistersOfTheLoadDelayCheck) {
    LineWords words;
    LineEncoder encoder;
    // LW t0, 12345678(t1): LUI t1, 0x1234 then LW t0, 0x5678(t1).
    ASSERT_TRUE(encoder.Encode(kRowLW, "t0, 12345678(t1)", words));
    ASSERT_EQ(words.count, 2u);
    EXPECT_EQ(words.word[0], 0x3C091234u);
    EXPECT_EQ(words.word[1], 0x8D285678u);
    EXPECT_EQ(words.uses[0], 1u << 9);
    EXPECT_EQ(words.uses[1], (1u << 8) | (1u << 9));
    EXPECT_EQ(words.loads[0], 0);
    EXPECT_EQ(words.loads[1], 8);
    // LI v0, 800a8550: no carry into the high half.
    ASSERT_TRUE(encoder.Encode(kRowLI, "v0, 800a8550", words));
    ASSERT_EQ(words.count, 2u);
    EXPECT_EQ(words.word[0], 0x3C02800Au);
    EXPECT_EQ(words.word[1], 0x34428550u);
    // LWL is no delayed load; LREG is.
    ASSERT_TRUE(encoder.Encode(kRowLWL, "t5, 3(a1)", words));
    EXPECT_EQ(words.loads[0], 0);
    ASSERT_TRUE(encoder.Encode(kRowLREG, "v1, 38", words));
    EXPECT_EQ(words.word[0], 0x8FA30038u);
    EXPECT_EQ(words.loads[0], 3);
}

}  // namespace
}  // namespace vexa::test
