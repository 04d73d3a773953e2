// Every pseudo-instruction, assembled by the single-instruction generator, must give
// the word of the native instruction it stands for, as the GNU assembler encodes it.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "gnu/gnu_compare.h"
#include "isa/instruction_table.h"

namespace vexa::test {
namespace {

enum class Form {
    Reg,             // LZR rd
    RegOptReg,       // INC rt [, rs]
    RegReg,          // COPY rd, rs
    RegOptRegValue,  // LI rt, [rs,] value
    RegValue,        // SREG rt, offset
    Value,           // SRET offset, SPSU n
    None,            // RET
    OffsetBase,      // SZB offset(base)
    RegBranch,       // BEQZ rs, offset
    Branch,          // SKIP offset
};

// What an absent second register stands for.
enum class Absent { Zero, First };

// The VEXA values a form takes and the GNU immediate of the native word.
enum class Value {
    None,
    Unsigned,     // 0..0xFFFF as typed, GNU unsigned (ORI)
    Signed,       // 0..0xFFFF as typed, GNU signed (ADDIU)
    Negated,      // 0..0xFFFF, the native immediate is -value (SUBI)
    Offset,       // -0x10000..0xFFFF (SREG, SRET)
    AnyOffset,    // any negative up to 0xFFFF, as for stores (SZB)
    Step,         // a multiple of 4, 0..0xFFFC (SPSD)
    StepNegated,  // the same, the native immediate is -n (SPSU)
    Branch,       // -0x10000..0xFFFF words
};

// The GNU text uses {a} for the first register, {b} for the second or its
// default, {v} for the immediate and {t} for the branch target.
struct PseudoForm {
    std::string_view name;
    Form form;
    std::string_view gnu;
    Absent absent = Absent::First;
    Value value = Value::None;
};

constexpr PseudoForm kPseudoForms[] = {
    {"LI", Form::RegOptRegValue, "ori {a},{b},{v}", Absent::Zero, Value::Unsigned},
    {"LA", Form::RegOptRegValue, "addiu {a},{b},{v}", Absent::Zero, Value::Signed},
    {"LZR", Form::Reg, "addu {a},$0,$0"},
    {"LONE", Form::Reg, "ori {a},$0,1"},
    {"INC", Form::RegOptReg, "addi {a},{b},1"},
    {"INCU", Form::RegOptReg, "addiu {a},{b},1"},
    {"DEC", Form::RegOptReg, "addi {a},{b},-1"},
    {"DECU", Form::RegOptReg, "addiu {a},{b},-1"},
    {"COPY", Form::RegReg, "addu {a},{b},$0"},
    {"SUBI", Form::RegOptRegValue, "addi {a},{b},{v}", Absent::First, Value::Negated},
    {"SUBIU", Form::RegOptRegValue, "addiu {a},{b},{v}", Absent::First, Value::Negated},
    {"MULD", Form::RegOptReg, "sll {a},{b},1"},
    {"DIVD", Form::RegOptReg, "srl {a},{b},1"},
    {"NEG", Form::RegOptReg, "sub {a},$0,{b}"},
    {"NEGU", Form::RegOptReg, "subu {a},$0,{b}"},
    {"NOT", Form::RegOptReg, "nor {a},{b},$0"},
    {"GETB", Form::RegOptReg, "andi {a},{b},0xff"},
    {"GETW", Form::RegOptReg, "andi {a},{b},0xffff"},
    {"FINV", Form::RegOptReg, "xori {a},{b},1"},
    {"LMAX", Form::Reg, "addiu {a},$0,-1"},
    {"SREG", Form::RegValue, "sw {a},{v}($29)", Absent::First, Value::Offset},
    {"LREG", Form::RegValue, "lw {a},{v}($29)", Absent::First, Value::Offset},
    {"SRET", Form::Value, "sw $31,{v}($29)", Absent::First, Value::Offset},
    {"LRET", Form::Value, "lw $31,{v}($29)", Absent::First, Value::Offset},
    {"RET", Form::None, "jr $31"},
    {"SZB", Form::OffsetBase, "sb $0,{v}({a})", Absent::First, Value::AnyOffset},
    {"SZH", Form::OffsetBase, "sh $0,{v}({a})", Absent::First, Value::AnyOffset},
    {"SZW", Form::OffsetBase, "sw $0,{v}({a})", Absent::First, Value::AnyOffset},
    {"SPU", Form::None, "addiu $29,$29,-4"},
    {"SPD", Form::None, "addiu $29,$29,4"},
    {"SPSU", Form::Value, "addiu $29,$29,{v}", Absent::First, Value::StepNegated},
    {"SPSD", Form::Value, "addiu $29,$29,{v}", Absent::First, Value::Step},
    // GNU refuses "jalr $31,$31", so CALR ra is left out.
    {"CALR", Form::Reg, "jalr $31,{a}"},
    {"BEQZ", Form::RegBranch, "beq {a},$0,{t}", Absent::First, Value::Branch},
    {"BNEZ", Form::RegBranch, "bne {a},$0,{t}", Absent::First, Value::Branch},
    {"SKIP", Form::Branch, "bgez $0,{t}", Absent::First, Value::Branch},
    {"SKIR", Form::Branch, "bgezal $0,{t}", Absent::First, Value::Branch},
};

std::vector<int64_t> Edges(Value value) {
    switch (value) {
        case Value::Unsigned:
        case Value::Signed:
        case Value::Negated: return {0, 0xFFFF, 0x8000, 0x7FFF, 0x8001, 1};
        case Value::Offset:
        case Value::Branch: return {-0x10000, 0xFFFF, -0x8000, 0x7FFF, 0x8000, -0x8001, -1, 0};
        case Value::AnyOffset: return {-0x8000, 0x7FFF, -0x10000, 0xFFFF, -0x10001, -0x80000000LL, 0};
        case Value::Step:
        case Value::StepNegated: return {0, 0xFFFC, 0x8000, 0x7FFC, 4};
        default: return {0};
    }
}

int64_t Random(Value value, Rng& rng) {
    switch (value) {
        case Value::Unsigned:
        case Value::Signed:
        case Value::Negated: return rng.Between(0, 0xFFFF);
        case Value::Offset:
        case Value::Branch: return rng.Between(-0x10000, 0xFFFF);
        case Value::AnyOffset: return rng.Below(4) == 0 ? rng.Between(-0x80000000LL, -0x10001) : rng.Between(-0x10000, 0xFFFF);
        case Value::Step:
        case Value::StepNegated: return 4 * rng.Between(0, 0x3FFF);
        default: return 0;
    }
}

// The immediate, target or offset as the GNU line writes it.
std::string GnuValue(Value value, int64_t v) {
    switch (value) {
        case Value::Unsigned: return GnuNumber(Unsigned16(v));
        case Value::Negated:
        case Value::StepNegated: return GnuNumber(Signed16(-v));
        case Value::Branch: return GnuBranchTarget(v);
        default: return GnuNumber(Signed16(v));
    }
}

std::string Fill(std::string_view pattern, const std::string& a, const std::string& b, const std::string& v) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}') {
            const char key = pattern[i + 1];
            out += key == 'a' ? a : (key == 'b' ? b : v);
            i += 2;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

constexpr uint32_t kSetsPerPseudo = 36;

// Operand set i: registers 0 and 31 first, then every register in both
// positions; the optional register is written in odd sets and left out in
// even ones, and set 2 writes it equal to the first.
TextPair PseudoCase(const PseudoForm& p, uint32_t i, Rng& rng) {
    const Style style = StyleFor(i, true);
    int first = i == 0 ? 0 : (i == 1 ? 31 : static_cast<int>((i * 5 + 3) % 32));
    int second = i == 0 ? 0 : (i == 1 ? 31 : static_cast<int>((i * 3 + 11) % 32));
    if (i == 2) second = first;
    if (p.name == "CALR" && first == kRa) first = 30;
    const bool written = i % 2 == 1 || i == 2;
    const std::vector<int64_t> edges = Edges(p.value);
    const int64_t value = i < edges.size() ? edges[i] : Random(p.value, rng);

    const std::string sep = Separator(style);
    const std::string a = VexaRegister(first, style);
    const std::string b = VexaRegister(second, style);
    const std::string number = VexaValueNumber(value, style);
    std::string operands;
    bool secondUsed = false;
    switch (p.form) {
        case Form::Reg: operands = a; break;
        case Form::RegOptReg:
            operands = written ? a + sep + b : a;
            secondUsed = written;
            break;
        case Form::RegReg:
            operands = a + sep + b;
            secondUsed = true;
            break;
        case Form::RegOptRegValue:
            operands = written ? a + sep + b + sep + number : a + sep + number;
            secondUsed = written;
            break;
        case Form::RegValue:
        case Form::RegBranch: operands = a + sep + number; break;
        case Form::Value:
        case Form::Branch: operands = number; break;
        case Form::None: break;
        case Form::OffsetBase: operands = number + "(" + a + ")"; break;
    }
    const int gnuSecond = secondUsed ? second : (p.absent == Absent::Zero ? 0 : first);
    TextPair pair;
    pair.vexa = VexaMnemonic(p.name, style) + (operands.empty() ? "" : " " + operands);
    pair.gnu = Fill(p.gnu, GnuRegister(first), GnuRegister(gnuSecond), GnuValue(p.value, value));
    return pair;
}

std::vector<TextPair> PseudoCases() {
    Rng rng(0x5EED0002u);
    std::vector<TextPair> cases;
    for (const PseudoForm& p : kPseudoForms) {
        const uint32_t sets = p.form == Form::None ? 2 : kSetsPerPseudo;
        for (uint32_t i = 0; i < sets; ++i) cases.push_back(PseudoCase(p, i, rng));
    }
    return cases;
}

TEST(GnuAsPseudoInstructions, FormsCoverEveryPseudoRowOfTheTable) {
    std::set<std::string> table;
    for (const InstructionDef& row : InstructionTable) {
        if (row.kind >= kFirstPseudoKind) table.emplace(row.name);
    }
    std::set<std::string> forms;
    for (const PseudoForm& p : kPseudoForms) forms.emplace(p.name);
    EXPECT_EQ(forms.size(), std::size(kPseudoForms)) << "a mnemonic is listed twice";
    EXPECT_EQ(table.size(), 37u);
    EXPECT_EQ(forms, table);
}

TEST(GnuAsPseudoInstructions, EveryPseudoInstructionGivesItsNativeWord) {
    if (!GnuAsAvailable()) GTEST_SKIP() << GnuAsMissingReason();
    ExpectGeneratorMatchesGnuAs(PseudoCases());
}

// The worked examples stay readable next to the generated sets.
TEST(GnuAsPseudoInstructions, WorkedExamplesMatchGnuAs) {
    if (!GnuAsAvailable()) GTEST_SKIP() << GnuAsMissingReason();
    ExpectGeneratorMatchesGnuAs({
        {"SUBI v1, 6", "addi $3,$3,-6"},
        {"SKIR 5", "bgezal $0, . + 4 + 20"},
        {"LI v0, ffff", "ori $2,$0,0xffff"},
        {"LA v0, v1, 8550", "addiu $2,$3,-0x7ab0"},
        {"INC v0", "addi $2,$2,1"},
        {"INC v0, v1", "addi $2,$3,1"},
        {"NEG v0", "sub $2,$0,$2"},
        {"SRET 1c", "sw $31,0x1c($29)"},
        {"LREG v1, 38", "lw $3,0x38($29)"},
        {"CALR t0", "jalr $31,$8"},
        {"SPSU 10", "addiu $29,$29,-16"},
        {"SZW -4(sp)", "sw $0,-4($29)"},
        {"RET", "jr $31"},
    });
}

}  // namespace
}  // namespace vexa::test
