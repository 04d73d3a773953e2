// The words made when a module is read: the direct reading of lines of
// registers and numbers must agree with the operand rules on every line, and
// a line that names a symbol, or that a pass would fault, is left to the
// passes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "assembler/line_words.h"
#include "isa/instruction_table.h"
#include "isa/registers_keywords.h"

namespace vexa::test {
namespace {

std::string Describe(bool encoded, const LineWords& w) {
    if (!encoded) return "left to the passes";
    std::string text = std::to_string(w.count) + " word(s):";
    for (uint32_t i = 0; i < w.count; ++i) {
        // Appended piece by piece: "x" + a temporary string trips a false -Wrestrict of g++ 12.
        for (const std::string& piece : {std::string(" "), std::to_string(w.word[i]), std::string("/"),
                                         std::to_string(w.uses[i]), std::string("/"), std::to_string(w.loads[i])}) {
            text += piece;
        }
    }
    return text;
}

// Operand texts built from pieces that the readers treat differently:
// registers, numbers at the edges of every range, names, halves, '@',
// parentheses, missing and extra operands, comments.
std::vector<std::string> OperandTexts() {
    const std::vector<std::string> pieces = {
        "",     "t0",      "zr",     "a0",       "xx",       "0",        "4",     "1f",    "20",     "-1",
        "8000", "ffff",    "10000",  "-10000",   "-10001",   "100000",   "2000000", "80010002", "12345678", "0x",
        "-",    "0x-8",    "lbl_hi", "@80010000", "(sp)",     "12345678(t1)", "; c", "$t1",
    };
    std::vector<std::string> texts;
    for (const std::string& a : pieces) {
        texts.push_back(a);
        for (const std::string& b : pieces) {
            texts.push_back(a + ", " + b);
            for (const char* c : {"", "t2", "10000", "-2(a0)"}) texts.push_back(a + ", " + b + ", " + c);
        }
    }
    return texts;
}

TEST(LineWords, DirectReadingAgreesWithTheOperandRules) {
    const std::vector<std::string> texts = OperandTexts();
    size_t encoded = 0;
    for (uint32_t row = 0; row < kEndMarkerIndex; ++row) {
        for (const std::string& text : texts) {
            LineWords direct;
            LineWords rules;
            const bool byDirect = EncodeAlone(row, text, direct);
            errStruct scratch;
            const bool byRules = EncodeByOperandRules(row, text, rules, scratch);
            ASSERT_EQ(Describe(byDirect, direct), Describe(byRules, rules))
                << InstructionTable[row].name << " " << text;
            encoded += byDirect ? 1 : 0;
        }
    }
    // Most combinations are faults or name symbols; many still encode.
    EXPECT_GT(encoded, 5000u);
}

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
    };
    for (const auto& [row, text] : left) {
        LineWords words;
        EXPECT_FALSE(EncodeAlone(row, text, words)) << InstructionTable[row].name << " " << text;
    }
}

TEST(LineWords, TwoWordFormsAndTheRegistersOfTheLoadDelayCheck) {
    LineWords words;
    // LW t0, 12345678(t1): LUI t1, 0x1234 then LW t0, 0x5678(t1).
    ASSERT_TRUE(EncodeAlone(kRowLW, "t0, 12345678(t1)", words));
    ASSERT_EQ(words.count, 2u);
    EXPECT_EQ(words.word[0], 0x3C091234u);
    EXPECT_EQ(words.word[1], 0x8D285678u);
    EXPECT_EQ(words.uses[0], 1u << 9);
    EXPECT_EQ(words.uses[1], (1u << 8) | (1u << 9));
    EXPECT_EQ(words.loads[0], 0);
    EXPECT_EQ(words.loads[1], 8);
    // LI v0, 800a8550: no carry into the high half.
    ASSERT_TRUE(EncodeAlone(kRowLI, "v0, 800a8550", words));
    ASSERT_EQ(words.count, 2u);
    EXPECT_EQ(words.word[0], 0x3C02800Au);
    EXPECT_EQ(words.word[1], 0x34428550u);
    // LWL is no delayed load; LREG is.
    ASSERT_TRUE(EncodeAlone(kRowLWL, "t5, 3(a1)", words));
    EXPECT_EQ(words.loads[0], 0);
    ASSERT_TRUE(EncodeAlone(kRowLREG, "v1, 38", words));
    EXPECT_EQ(words.word[0], 0x8FA30038u);
    EXPECT_EQ(words.loads[0], 3);
}

}  // namespace
}  // namespace vexa::test
