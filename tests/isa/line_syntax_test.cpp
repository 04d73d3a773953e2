// Tokens, hexadecimal numbers and operand values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembler/build_result.h"
#include "isa/line_syntax.h"
#include "isa/operand_rules.h"

namespace vexa {
namespace {

// Checks how operand text becomes numbers, from hex parsing and token splitting up to constants,
// labels, branch offsets and the RAM range test. The token functions advance the string_view they
// are given, so successive calls walk along one line. Resolve tests first define symbols in their
// own Assembler, then resolve text against them. ResolveValue and the branch and shift functions
// report failure by throwing errStruct, with a code in one of its fields, while TryResolveValue
// returns an unresolved result.
TEST(LineSyntax, ParseHexNumber) {
    struct Case {
        const char* text;
        // nullopt means the text is not a number. The minus goes after a lowercase 0x, so 0x-10
        // wraps to FFFFFFF0 but -0x10 is refused, as are nine digits.
        std::optional<uint32_t> value;
    } cases[] = {{"10", 0x10},          {"0x10", 0x10},        {"-10", 0xFFFFFFF0},   {"0x-10", 0xFFFFFFF0},
                 {"-0x10", std::nullopt}, {"123456789", std::nullopt}, {"FFFFFFFF", 0xFFFFFFFF},
                 {"ffffffff", 0xFFFFFFFF}, {"0X10", std::nullopt}, {"0x-", 0},           {"800a8550", 0x800A8550},
                 {"beef", 0xBEEF},       {"xy", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(ParseHexNumber(c.text), c.value) << c.text;
}

// An operand is read once into what the value rules need: the number, a
// number without digits (a syntax error, though it reads as 0), or the half
// that a name's last three characters ask for.
TEST(LineSyntax, ReadOperand) {
    struct Case {
        const char* token;
        bool isNumber;
        uint32_t number;
        bool noDigits;
        Suffix suffix;
    } cases[] = {{"10", true, 0x10, false, Suffix::None},   {"0x", true, 0, true, Suffix::None},
                 {"-", true, 0, true, Suffix::None},        {"", true, 0, true, Suffix::None},
                 {"face", true, 0xFACE, false, Suffix::None}, {"k_lo", false, 0, false, Suffix::Lo},
                 {"k_hi", false, 0, false, Suffix::Hi},     {"k_hd", false, 0, false, Suffix::Hd},
                 {"_hd", false, 0, false, Suffix::None},    {"k_xx", false, 0, false, Suffix::None},
                 {"0x-", true, 0, false, Suffix::None},     {"-0x", false, 0, false, Suffix::None},
                 {"0x-5", true, 0xFFFFFFFB, false, Suffix::None}};
    for (const Case& c : cases) {
        const Operand operand = ReadOperand(c.token);
        EXPECT_EQ(operand.token, c.token);
        EXPECT_EQ(operand.isNumber, c.isNumber) << c.token;
        EXPECT_EQ(operand.number, c.number) << c.token;
        EXPECT_EQ(operand.noDigits, c.noDigits) << c.token;
        EXPECT_EQ(operand.suffix, c.suffix) << c.token;
    }
}

// Every operand token of a line is read once into its kind, its value, the
// register it names and its columns, the '$' before a register included.
TEST(LineSyntax, NextTypedOperand) {
    const std::string_view text = "t0, $sp, a0, k_lo, @80010000, 8(sp), x";
    struct Case {
        OperandKind kind;
        std::string_view token;  // the value's token
        bool isNumber;
        uint32_t number;
        Suffix suffix;
        int32_t reg;
        int32_t column;
        int32_t endColumn;
    } cases[] = {
        {OperandKind::Register, "t0", false, 0, Suffix::None, 8, 6, 8},
        {OperandKind::Register, "sp", false, 0, Suffix::None, 29, 10, 13},
        {OperandKind::Register, "a0", true, 0xA0, Suffix::None, 4, 15, 17},
        {OperandKind::Name, "k_lo", false, 0, Suffix::Lo, -1, 19, 23},
        {OperandKind::Address, "80010000", true, 0x80010000, Suffix::None, -1, 25, 34},
        // Outside the offset of a load or store, parentheses separate tokens.
        {OperandKind::Number, "8", true, 8, Suffix::None, -1, 36, 37},
        {OperandKind::Register, "sp", false, 0, Suffix::None, 29, 38, 40},
        {OperandKind::Name, "x", false, 0, Suffix::None, -1, 43, 44},
        {OperandKind::Missing, "", true, 0, Suffix::None, -1, 44, 45},
    };
    std::string_view line = text;
    for (const Case& c : cases) {
        const TypedOperand operand = NextTypedOperand(line, text, 5);
        EXPECT_EQ(operand.kind, c.kind) << c.token;
        EXPECT_EQ(operand.value.token, c.token);
        EXPECT_EQ(operand.value.isNumber, c.isNumber) << c.token;
        EXPECT_EQ(operand.value.number, c.number) << c.token;
        EXPECT_EQ(operand.value.suffix, c.suffix) << c.token;
        EXPECT_EQ(operand.reg, c.reg) << c.token;
        EXPECT_EQ(operand.column, c.column) << c.token;
        EXPECT_EQ(operand.endColumn, c.endColumn) << c.token;
    }
    // A token that is a view into another text has no place.
    std::string_view other = "t1";
    EXPECT_EQ(NextTypedOperand(other, text, 5).column, 0);
    // Where '@' means nothing, an address is the name it is written as.
    const Operand asValue = ReadTypedOperand("@k_lo").AsValue();
    EXPECT_EQ(asValue.token, "@k_lo");
    EXPECT_FALSE(asValue.isNumber);
    EXPECT_EQ(asValue.suffix, Suffix::Lo);
}

// The offset and base of a load or store in a build, read as one operand:
// two parentheses around a two-character token are (base) with offset 0;
// anything else is an offset and the next token its base.
TEST(LineSyntax, NextOffsetOperand) {
    struct Case {
        std::string_view text;  // the operands after the loaded register
        OperandKind kind;
        std::string_view offset;
        std::string_view base;
        int32_t reg;
        int32_t column;  // of the whole operand, the text starting at column 1
        int32_t endColumn;
    } cases[] = {
        {", (sp)", OperandKind::OffsetBase, "", "sp", 29, 3, 7},
        {", 0(sp)", OperandKind::OffsetBase, "0", "sp", 29, 3, 8},
        {", -8000(sp)", OperandKind::OffsetBase, "-8000", "sp", 29, 3, 12},
        {", 4 (t1)", OperandKind::OffsetBase, "4", "t1", 9, 3, 9},
        {", 4, t1", OperandKind::OffsetBase, "4", "t1", 9, 3, 8},
        {", (xx)", OperandKind::OffsetBase, "", "xx", -1, 3, 7},
        {", ( sp)", OperandKind::OffsetBase, "", "sp", 29, 3, 8},
        {", 8", OperandKind::Number, "8", "", -1, 3, 4},
        {", k_lo", OperandKind::Name, "k_lo", "", -1, 3, 7},
        {", @5(sp)", OperandKind::OffsetBase, "@5", "sp", 29, 3, 9},
        {"", OperandKind::Missing, "", "", -1, 1, 2},
        // One parenthesis, or three, or a longer name: an offset, no base.
        {", (sp", OperandKind::Name, "sp", "", -1, 4, 6},
        {", ((sp))", OperandKind::Name, "sp", "", -1, 5, 7},
        {", (spx)", OperandKind::Name, "spx", "", -1, 4, 7},
        {", sp)", OperandKind::Name, "sp", "", -1, 3, 5},
    };
    for (const Case& c : cases) {
        std::string_view line = c.text;
        const TypedOperand operand = NextOffsetOperand(line, c.text, 0);
        EXPECT_EQ(operand.kind, c.kind) << c.text;
        EXPECT_EQ(operand.value.token, c.offset) << c.text;
        EXPECT_EQ(operand.base, c.base) << c.text;
        EXPECT_EQ(operand.reg, c.reg) << c.text;
        EXPECT_EQ(operand.BaseAlone(), c.kind == OperandKind::OffsetBase && c.offset.empty()) << c.text;
        EXPECT_EQ(operand.column, c.column) << c.text;
        EXPECT_EQ(operand.endColumn, c.endColumn) << c.text;
    }
    // '@' means nothing in an offset, and a base alone is offset 0.
    std::string_view at = "@5(sp)";
    EXPECT_FALSE(NextOffsetOperand(at).value.isNumber);
    std::string_view alone = "(sp)";
    const TypedOperand zero = NextOffsetOperand(alone);
    EXPECT_TRUE(zero.value.isNumber);
    EXPECT_EQ(zero.value.number, 0u);
}

TEST(LineSyntax, NextTokenSkipsSeparatorsAndStopsAtComments) {
    std::string_view line = "t0,$t1 (t2) ; t3";
    EXPECT_EQ(NextToken(line), "t0");
    EXPECT_EQ(NextToken(line), "t1");
    EXPECT_EQ(NextToken(line), "t2");
    EXPECT_EQ(NextToken(line), "");
    std::string_view hash = "  a#b";
    EXPECT_EQ(NextToken(hash), "a");
    EXPECT_EQ(NextToken(hash), "");
}

class Resolve : public ::testing::Test {
protected:
    BuildResult a;
    errStruct err;
    OperandEnv Env() { return {a.symbolTable, err, 0, a.layout.codeStart, kBuildError}; }
    int32_t Value(std::string_view text, bool labels = false) { return ResolveValue(Env(), text, labels).value; }
    errStruct Error(std::string_view text) {
        try {
            ResolveValue(Env(), text, false);
        } catch (const errStruct& e) {
            return e;
        }
        ADD_FAILURE() << text << " resolved";
        return {};
    }
};

// _hi allows for the sign extension of the low half: 8000 counts as -8000, so 12348000 needs 1235
// (12350000 - 8000). _hd is the plain upper half, 1234. With 7FFF below, _hi needs no carry.
TEST_F(Resolve, SuffixesOfAConstant) {
    a.DefineConstant("k", 0x12348000);
    EXPECT_EQ(Value("k_lo"), 0x8000);
    EXPECT_EQ(Value("k_hd"), 0x1234);
    EXPECT_EQ(Value("k_hi"), 0x1235);
    a.DefineConstant("m", 0x12347FFF);
    EXPECT_EQ(Value("m_hi"), 0x1234);
}

TEST_F(Resolve, LabelsGiveAddressesOnlyWithSuffixAndRequest) {
    a.layout.codeStart = 0x80010000;
    a.DefineLabel("lbl", 5);
    EXPECT_EQ(Value("lbl", true), 5);
    EXPECT_EQ(Value("lbl_lo", true), 0x14);
    EXPECT_EQ(Value("lbl_hi", true), static_cast<int32_t>(0xFFFF8001));
    EXPECT_EQ(Value("lbl_lo", false), 5);
}

// Number parsing comes first, so a symbol spelled only with hex digits cannot be reached by name.
// A prefix or sign without digits is a value error, whereas 0X10 and an unknown suffix count as
// undefined names.
TEST_F(Resolve, NamesAndErrors) {
    a.DefineConstant("xy", 7);
    a.DefineConstant("abc", 9);
    EXPECT_EQ(Value("xy"), 7);
    EXPECT_EQ(Value("abc"), 0xABC);  // a hexadecimal number, never the symbol
    EXPECT_TRUE(TryResolveValue(a.symbolTable, "xy").resolved);
    EXPECT_EQ(Error("0x").valueError, 2);
    EXPECT_EQ(Error("-").valueError, 2);
    EXPECT_EQ(Error("nothing").constantError, 1);
    EXPECT_EQ(Error("xy_zz").constantError, 1);
    EXPECT_EQ(Error("0X10").constantError, 1);
}

TEST_F(Resolve, TryResolveReportsSuffixes) {
    a.DefineLabel("lbl", 2);
    ProbedValue p = TryResolveValue(a.symbolTable, "lbl_hi");
    EXPECT_TRUE(p.resolved);
    EXPECT_TRUE(p.suffix);
    EXPECT_EQ(p.kind, kLabel);
    p = TryResolveValue(a.symbolTable, "later_lo");
    EXPECT_FALSE(p.resolved);
    EXPECT_TRUE(p.suffix);
    EXPECT_FALSE(TryResolveValue(a.symbolTable, "").resolved);
    // A name that is itself a symbol is no half, even beside the name without the suffix.
    a.DefineConstant("lbl_lo", 0x12345678);
    p = TryResolveValue(a.symbolTable, "lbl_lo");
    EXPECT_TRUE(p.resolved);
    EXPECT_FALSE(p.suffix);
    EXPECT_EQ(p.kind, kConstant);
    EXPECT_EQ(p.value, 0x12345678);
    EXPECT_EQ(Value("lbl_lo", true), 0x12345678);
}

// The one value rule read by the rules of each place: instruction fields
// (labels as word indexes), layout values (a halved variable deferred), data
// places (labels as addresses, a half of 16 bits below 4 bytes), shift
// counts and pointer targets (whole names only).
TEST_F(Resolve, EveryPlaceReadsTheHalvesRuleOnce) {
    a.layout.codeStart = 0x80010000;
    a.DefineConstant("k", 0x12348000);
    a.DefineLabel("lbl", 0x2000);  // at 0x80018000
    a.DefineVariable("var", static_cast<int32_t>(0x80020000));
    const ValueRule field{};
    const ValueRule layout{LabelValue::WordIndex, true, true, true};
    const ValueRule word{LabelValue::Address, true, true, false, 2};
    const ValueRule dword{LabelValue::Address, true, true, false, 4};
    const ValueRule shift{LabelValue::WordIndex, true, false};
    const ValueRule pointer{LabelValue::Address, false, false};
    struct Case {
        const char* text;
        const ValueRule* rule;
        bool defined;
        uint32_t value;
        bool deferred;
    } cases[] = {
        {"k_hi", &field, true, 0x1235, false},
        {"k_hi", &shift, false, 0, false},  // a shift count names a symbol whole
        {"lbl_lo", &field, true, 0x2000, false},
        {"lbl_hi", &dword, true, 0xFFFF8002, false},
        {"lbl_hi", &word, true, 0x8002, false},
        {"lbl", &pointer, true, 0x80018000, false},
        {"lbl_lo", &pointer, false, 0, false},
        {"10", &pointer, false, 0, false},  // a pointer target is a name, never a number
        {"var_hi", &layout, true, 0x80020000, true},
        {"var_hi", &field, true, 0xFFFF8002, false},
        {"none_lo", &field, false, 0, false},
    };
    for (const Case& c : cases) {
        const ValueProbe v = ProbeValue(a.symbolTable, a.layout.codeStart, c.text, *c.rule);
        EXPECT_EQ(v.defined, c.defined) << c.text;
        if (c.defined) {
            EXPECT_EQ(static_cast<uint32_t>(v.value), c.value) << c.text;
        }
        EXPECT_EQ(v.deferred, c.deferred) << c.text;
    }
    // The probe of a field gives the half, as the field reads it.
    EXPECT_EQ(TryResolveValue(a.symbolTable, "k_hd").value, 0x1234);
    try {
        ResolveShiftArgument(a.symbolTable, err, "k_lo");
        ADD_FAILURE();
    } catch (const errStruct& e) {
        EXPECT_EQ(e.directiveError, 4);
    }
}

// The resolvers of the passes look a name up as written before its halves
// and read numbers apart; for every kind of operand each gives what the one
// value rule gives, places the operand, notes a name's use and raises the
// same errors.
TEST_F(Resolve, ResolversAgreeWithTheValueRule) {
    a.layout.codeStart = 0x80010000;
    a.DefineConstant("k", 0x12348000);
    a.DefineLabel("lbl", 0x2000);
    a.DefineVariable("var", static_cast<int32_t>(0x80020000));
    a.DefineConstant("whole_lo", 0x5678);
    const std::string line = "LI t0, ";
    for (const char* token : {"10", "abc", "0x", "-", "k", "k_hi", "lbl", "lbl_lo", "lbl_hd", "var", "var_hi",
                              "whole_lo", "none", "none_lo"}) {
        const std::string text = line + token;
        const Operand operand = ReadOperand(std::string_view(text).substr(line.size()));
        struct Outcome {
            int32_t value = 0;
            int32_t kind = 0;
            bool deferred = false;
            int32_t valueError = 0;
            int32_t constantError = 0;
            std::string subject;
            int32_t column = 0;
            std::vector<std::string> uses;
        };
        // What the rule says, as Resolve raises it.
        const auto expected = [&](const ValueRule& rule) {
            const ValueProbe v = ProbeValue(a.symbolTable, a.layout.codeStart, operand, rule);
            Outcome o;
            o.column = static_cast<int32_t>(line.size()) + 1;
            if (v.noDigits) {
                o.valueError = 2;
            } else if (!v.defined) {
                o.constantError = 1;
                o.subject = std::string(v.name);
            } else {
                o = {v.value, v.kind, v.deferred, 0, 0, {}, o.column, {}};
                if (!v.name.empty()) o.uses.emplace_back(v.name);
            }
            return o;
        };
        const auto outcome = [&](const auto& resolve) {
            err = errStruct{};
            std::vector<SymbolUse> uses;
            const OperandEnv env{a.symbolTable, err, 0, a.layout.codeStart, kBuildError, text, 0, &uses};
            Outcome o;
            try {
                const auto v = resolve(env);
                o.value = v.value;
                o.kind = v.kind;
                if constexpr (requires { v.deferred; }) o.deferred = v.deferred;
            } catch (const errStruct& e) {
                o.valueError = e.valueError;
                o.constantError = e.constantError;
                o.subject = e.subject;
            }
            o.column = err.column;
            for (const SymbolUse& u : uses) o.uses.emplace_back(u.name);
            return o;
        };
        const auto same = [&](const Outcome& got, const Outcome& want, const char* resolver) {
            EXPECT_EQ(got.value, want.value) << token << " " << resolver;
            EXPECT_EQ(got.kind, want.kind) << token << " " << resolver;
            EXPECT_EQ(got.deferred, want.deferred) << token << " " << resolver;
            EXPECT_EQ(got.valueError, want.valueError) << token << " " << resolver;
            EXPECT_EQ(got.constantError, want.constantError) << token << " " << resolver;
            EXPECT_EQ(got.subject, want.subject) << token << " " << resolver;
            EXPECT_EQ(got.column, want.column) << token << " " << resolver;
            EXPECT_EQ(got.uses, want.uses) << token << " " << resolver;
        };
        for (const LabelValue labels : {LabelValue::WordIndex, LabelValue::HalvedAddress, LabelValue::Address}) {
            same(outcome([&](const OperandEnv& env) { return ResolveSymbolValue(env, operand, labels); }),
                 expected({labels}), "symbol value");
        }
        same(outcome([&](const OperandEnv& env) { return ResolveLayoutValue(env, operand); }),
             expected({LabelValue::WordIndex, true, true, true}), "layout value");
        const ValueProbe field = ProbeValue(a.symbolTable, 0, operand, {});
        const ProbedValue tried = TryResolveValue(a.symbolTable, operand);
        EXPECT_EQ(tried.resolved, field.defined) << token;
        EXPECT_EQ(tried.value, field.value) << token;
        EXPECT_EQ(tried.kind, field.kind) << token;
        EXPECT_EQ(tried.suffix, field.suffix != Suffix::None) << token;
    }
}

TEST_F(Resolve, BranchTargetsAndShiftArguments) {
    a.DefineConstant("place", 0x80010040);
    a.DefineLabel("lbl", 1);
    ResolvedValue v = ResolveBranchValue(Env(), ReadTypedOperand("@place"));
    EXPECT_EQ(v.kind, kAbsoluteTarget);
    EXPECT_EQ(static_cast<uint32_t>(v.value), 0x80010040u);
    try {
        ResolveBranchValue(Env(), ReadTypedOperand("@lbl"));
        ADD_FAILURE();
    } catch (const errStruct& e) {
        EXPECT_EQ(e.directiveError, 17);
    }
    EXPECT_EQ(ResolveShiftArgument(a.symbolTable, err, "10"), 16);
    try {
        ResolveShiftArgument(a.symbolTable, err, "");
        ADD_FAILURE();
    } catch (const errStruct& e) {
        EXPECT_EQ(e.directiveError, 5);
    }
}

// A branch to a label is a signed 16-bit offset in words, from the line in
// the code or from a patch's address; one word more would branch elsewhere
// ("Address of the jump is too large"), and an offset that no 16-bit field
// takes is too large a value.
TEST_F(Resolve, BranchOffsetsToLabelsFitSixteenSignedBits) {
    a.layout.codeStart = 0x80040000;
    enum Refusal { kNone, kTooFar, kTooLarge };
    struct Case {
        int32_t label;
        int32_t wordIndex;
        uint32_t patchAddress;
        int32_t offset;
        Refusal refusal;
    } cases[] = {
        {0x8000, 0, 0, 0x7FFF, kNone},       {0x8001, 0, 0, 0, kTooFar},
        {0, 0x7FFF, 0, -0x8000, kNone},      {0, 0x8000, 0, 0, kTooFar},
        {0, 0, 0x80020000, 0x7FFF, kNone},   {0, 0, 0x8001FFFC, 0, kTooFar},
        {0, 0, 0x8005FFFC, -0x8000, kNone},  {0, 0, 0x80060000, 0, kTooFar},
        {0x10000, 0, 0, 0, kTooFar},         {0x10001, 0, 0, 0, kTooLarge},
        {0, 0x10000, 0, 0, kTooLarge},       {0, 0, 0xFFFF0000, 0, kTooLarge},
    };
    for (const Case& c : cases) {
        err = errStruct{};
        try {
            const int32_t offset = ComputeBranchOffset(Env(), c.label, kLabel, c.wordIndex, c.patchAddress);
            EXPECT_EQ(c.refusal, kNone) << c.label << " " << c.wordIndex;
            EXPECT_EQ(offset, c.offset) << c.label << " " << c.wordIndex;
        } catch (const errStruct& e) {
            EXPECT_EQ(e.directiveError, c.refusal == kTooFar ? 16 : 0) << c.label << " " << c.wordIndex;
            EXPECT_EQ(e.valueError, c.refusal == kTooLarge ? 4 : 0) << c.label << " " << c.wordIndex;
        }
    }
}

// Addresses pass with or without the 80000000 segment, but not in the A0000000 one. The last one
// accepted is 1FFFFE, where two bytes still fit below 200000.
TEST(PsxRam, Bounds) {
    EXPECT_TRUE(IsInPsxRam(0x801FFFFE));
    EXPECT_TRUE(IsInPsxRam(0x1FFFFE));
    EXPECT_TRUE(IsInPsxRam(0));
    EXPECT_FALSE(IsInPsxRam(0x801FFFFF));
    EXPECT_FALSE(IsInPsxRam(0x1FFFFF));
    EXPECT_FALSE(IsInPsxRam(0xA0000000));
    EXPECT_FALSE(IsInPsxRam(0x00200000));
}

}  // namespace
}  // namespace vexa
