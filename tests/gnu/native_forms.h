// The 72 native mnemonics with their operand shapes, the operand sets the GNU
// comparisons draw from, and the spelling of one instruction in both syntaxes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gnu/gnu_compare.h"

namespace vexa::test {

enum class Shape {
    RdRsRt,        // ADD rd, rs, rt
    RdRtRs,        // SLLV rd, rt, rs
    RdRtSa,        // SLL rd, rt, sa
    RtRsSigned,    // ADDI rt, rs, imm; GNU reads the immediate signed
    RtRsUnsigned,  // ANDI rt, rs, imm; GNU reads it unsigned
    RtUnsigned,    // LUI rt, imm
    Jump,          // J target, a byte address
    RsRtBranch,    // BEQ rs, rt, offset
    RsBranch,      // BLEZ rs, offset
    LoadStore,     // LW rt, offset(base)
    Rs,            // JR rs
    Rd,            // MFHI rd
    RdRs,          // JALR rd, rs
    RsRt,          // MULT rs, rt
    DivRsRt,       // DIV rs, rt; GNU's two-operand div is a macro, "div $0,rs,rt" is the instruction
    CopMove,       // MFC0 rt, rd
    Syscall,       // SYSCALL code, 20 bits
    Break,         // BREAK code, 20 bits; GNU writes it as two 10-bit halves
    Cofun,         // COP2 function, 25 bits
    None,          // RFE
};

// Operand combinations that GNU rejects and VEXA accepts: such sets are moved
// to a neighbouring register instead of being compared.
enum GnuRule : uint8_t {
    kNoRule = 0,
    kDistinctRdRs = 1,  // "jalr $2,$2": source and destination must be different
    kSourceNotRa = 2,   // "bltzal $31,...": the source register must not be $31
};

struct NativeForm {
    std::string_view vexa;
    std::string_view gnu;
    Shape shape;
    uint8_t gnuRule = kNoRule;
    bool delayedLoad = false;  // VEXA forbids the loaded register in the next instruction
};

inline constexpr std::array<NativeForm, 72> kNativeForms = {{
    {"BEQ", "beq", Shape::RsRtBranch},
    {"BNE", "bne", Shape::RsRtBranch},
    {"BLEZ", "blez", Shape::RsBranch},
    {"BGTZ", "bgtz", Shape::RsBranch},
    {"ADDI", "addi", Shape::RtRsSigned},
    {"ADDIU", "addiu", Shape::RtRsSigned},
    {"SLTI", "slti", Shape::RtRsSigned},
    {"SLTIU", "sltiu", Shape::RtRsSigned},
    {"ANDI", "andi", Shape::RtRsUnsigned},
    {"ORI", "ori", Shape::RtRsUnsigned},
    {"XORI", "xori", Shape::RtRsUnsigned},
    {"LUI", "lui", Shape::RtUnsigned},
    {"ADD", "add", Shape::RdRsRt},
    {"ADDU", "addu", Shape::RdRsRt},
    {"J", "j", Shape::Jump},
    {"JAL", "jal", Shape::Jump},
    {"LB", "lb", Shape::LoadStore, kNoRule, true},
    {"LH", "lh", Shape::LoadStore, kNoRule, true},
    {"LW", "lw", Shape::LoadStore, kNoRule, true},
    {"LBU", "lbu", Shape::LoadStore, kNoRule, true},
    {"LHU", "lhu", Shape::LoadStore, kNoRule, true},
    {"LWR", "lwr", Shape::LoadStore, kNoRule, true},
    {"LWL", "lwl", Shape::LoadStore},
    {"SB", "sb", Shape::LoadStore},
    {"SH", "sh", Shape::LoadStore},
    {"SWL", "swl", Shape::LoadStore},
    {"SW", "sw", Shape::LoadStore},
    {"SWR", "swr", Shape::LoadStore},
    {"SLL", "sll", Shape::RdRtSa},
    {"SRL", "srl", Shape::RdRtSa},
    {"SRA", "sra", Shape::RdRtSa},
    {"SLLV", "sllv", Shape::RdRtRs},
    {"SRLV", "srlv", Shape::RdRtRs},
    {"SRAV", "srav", Shape::RdRtRs},
    {"AND", "and", Shape::RdRsRt},
    {"OR", "or", Shape::RdRsRt},
    {"XOR", "xor", Shape::RdRsRt},
    {"NOR", "nor", Shape::RdRsRt},
    {"SLT", "slt", Shape::RdRsRt},
    {"SLTU", "sltu", Shape::RdRsRt},
    {"SUB", "sub", Shape::RdRsRt},
    {"SUBU", "subu", Shape::RdRsRt},
    {"JR", "jr", Shape::Rs},
    {"JALR", "jalr", Shape::RdRs, kDistinctRdRs},
    {"BLTZ", "bltz", Shape::RsBranch},
    {"BGEZ", "bgez", Shape::RsBranch},
    {"BLTZAL", "bltzal", Shape::RsBranch, kSourceNotRa},
    {"BGEZAL", "bgezal", Shape::RsBranch, kSourceNotRa},
    {"MFHI", "mfhi", Shape::Rd},
    {"MTHI", "mthi", Shape::Rs},
    {"MFLO", "mflo", Shape::Rd},
    {"MTLO", "mtlo", Shape::Rs},
    {"MULT", "mult", Shape::RsRt},
    {"MULTU", "multu", Shape::RsRt},
    {"DIV", "div", Shape::DivRsRt},
    {"DIVU", "divu", Shape::DivRsRt},
    {"COP2", "c2", Shape::Cofun},
    {"MFC2", "mfc2", Shape::CopMove},
    {"CFC2", "cfc2", Shape::CopMove},
    {"MTC2", "mtc2", Shape::CopMove},
    {"CTC2", "ctc2", Shape::CopMove},
    {"LWC2", "lwc2", Shape::LoadStore},
    {"SWC2", "swc2", Shape::LoadStore},
    {"MFC0", "mfc0", Shape::CopMove},
    {"MTC0", "mtc0", Shape::CopMove},
    {"SYSCALL", "syscall", Shape::Syscall},
    {"BREAK", "break", Shape::Break},
    {"TLBR", "tlbr", Shape::None},
    {"TLBWI", "tlbwi", Shape::None},
    {"TLBWR", "tlbwr", Shape::None},
    {"TLBP", "tlbp", Shape::None},
    {"RFE", "rfe", Shape::None},
}};

inline int RegisterOperands(Shape shape) {
    switch (shape) {
        case Shape::RdRsRt:
        case Shape::RdRtRs: return 3;
        case Shape::RdRtSa:
        case Shape::RtRsSigned:
        case Shape::RtRsUnsigned:
        case Shape::RsRtBranch:
        case Shape::LoadStore:
        case Shape::RdRs:
        case Shape::RsRt:
        case Shape::DivRsRt:
        case Shape::CopMove: return 2;
        case Shape::RtUnsigned:
        case Shape::RsBranch:
        case Shape::Rs:
        case Shape::Rd: return 1;
        default: return 0;
    }
}

inline bool IsBranch(Shape shape) { return shape == Shape::RsRtBranch || shape == Shape::RsBranch; }

inline bool HasValue(Shape shape) {
    switch (shape) {
        case Shape::RdRtSa:
        case Shape::RtRsSigned:
        case Shape::RtRsUnsigned:
        case Shape::RtUnsigned:
        case Shape::Jump:
        case Shape::RsRtBranch:
        case Shape::RsBranch:
        case Shape::LoadStore:
        case Shape::Syscall:
        case Shape::Break:
        case Shape::Cofun: return true;
        default: return false;
    }
}

// Registers in VEXA source order, and the value operand.
struct Operands {
    std::array<int, 3> reg{};
    int64_t value = 0;
};

// The values worth a case of their own. `build` keeps load and store offsets
// inside the one-word range of a build (the generator accepts any negative).
inline std::vector<int64_t> EdgeValues(Shape shape, bool build) {
    switch (shape) {
        case Shape::RdRtSa: return {0, 0x1F, 1, 0x10};
        case Shape::RtRsSigned:
        case Shape::RtRsUnsigned:
        case Shape::RtUnsigned:
        case Shape::RsRtBranch:
        case Shape::RsBranch: return {-0x10000, 0xFFFF, -0x8000, 0x7FFF, -0x8001, 0x8000, -1, 0, 1};
        case Shape::LoadStore:
            if (build) return {-0x8000, 0x7FFF, -0x10000, 0xFFFF, 0x8000, -1, 0};
            return {-0x8000, 0x7FFF, -0x10000, 0xFFFF, 0x8000, -1, 0, -0x10001, -0x12345678, -0x80000000LL};
        case Shape::Jump: return {0x80010000, 0x8FFFFFFC, 0, 0x0FFFFFFC, 0x80000000, 4};
        case Shape::Syscall:
        case Shape::Break: return {0xFFFFF, 0, 0x3FF, 0x400, 1};
        case Shape::Cofun: return {0x1FFFFFF, 0, 0x1000000, 1};
        default: return {0};
    }
}

inline int64_t RandomValue(Shape shape, bool build, Rng& rng) {
    switch (shape) {
        case Shape::RdRtSa: return rng.Between(0, 0x1F);
        case Shape::RtRsSigned:
        case Shape::RtRsUnsigned:
        case Shape::RtUnsigned:
        case Shape::RsRtBranch:
        case Shape::RsBranch: return rng.Between(-0x10000, 0xFFFF);
        case Shape::LoadStore:
            if (!build && rng.Below(4) == 0) return rng.Between(-0x80000000LL, -0x10001);
            return rng.Between(-0x10000, 0xFFFF);
        case Shape::Jump: return (rng.Below(2) ? 0x80000000LL : 0) + 4 * rng.Between(0, 0x3FFFFFF);
        case Shape::Syscall:
        case Shape::Break: return rng.Between(0, 0xFFFFF);
        case Shape::Cofun: return rng.Between(0, 0x1FFFFFF);
        default: return 0;
    }
}

// Moves registers off the combinations GNU rejects and off `avoid` (the
// register a load wrote just before, or -1).
inline void ApplyRegisterRules(const NativeForm& form, Operands& o, int avoid = -1) {
    const int count = RegisterOperands(form.shape);
    for (bool changed = true; changed;) {
        changed = false;
        for (int p = 0; p < count; ++p) {
            if (o.reg[static_cast<size_t>(p)] == avoid) {
                o.reg[static_cast<size_t>(p)] = (avoid + 1) % 32;
                changed = true;
            }
        }
        if ((form.gnuRule & kDistinctRdRs) && o.reg[0] == o.reg[1]) {
            o.reg[1] = (o.reg[1] + 1) % 32;
            changed = true;
        }
        if ((form.gnuRule & kSourceNotRa) && o.reg[0] == kRa) {
            o.reg[0] = 0;
            changed = true;
        }
    }
}

// Operand set i: set 0 uses register 0 everywhere, set 1 register 31, and
// the next 32 sets give every register in every position; values run
// through the edges first, then random ones.
inline Operands MakeOperands(const NativeForm& form, uint32_t i, bool build, Rng& rng) {
    static constexpr std::array<uint32_t, 3> kStep = {1, 5, 11};
    static constexpr std::array<uint32_t, 3> kStart = {0, 7, 19};
    Operands o;
    for (size_t p = 0; p < 3; ++p) {
        o.reg[p] = i == 0 ? 0 : (i == 1 ? 31 : static_cast<int>((i * kStep[p] + kStart[p]) % 32));
    }
    const std::vector<int64_t> edges = EdgeValues(form.shape, build);
    o.value = i < edges.size() ? edges[i] : RandomValue(form.shape, build, rng);
    ApplyRegisterRules(form, o);
    return o;
}

// A branch or jump target spelt by the caller (labels in a program).
struct TargetText {
    std::string vexa;
    std::string gnu;
};

inline TextPair FormatNative(const NativeForm& form, const Operands& o, const Style& s,
                             const TargetText* target = nullptr) {
    const std::string sep = Separator(s);
    auto vr = [&](size_t p) { return VexaRegister(o.reg[p], s); };
    auto gr = [&](size_t p) { return GnuRegister(o.reg[p]); };
    const std::string vexaValue = VexaNumber(o.value, s);
    std::string v;  // VEXA operands
    std::string g;  // GNU operands
    switch (form.shape) {
        case Shape::RdRsRt:
        case Shape::RdRtRs:
            v = vr(0) + sep + vr(1) + sep + vr(2);
            g = gr(0) + "," + gr(1) + "," + gr(2);
            break;
        case Shape::RdRtSa:
            v = vr(0) + sep + vr(1) + sep + vexaValue;
            g = gr(0) + "," + gr(1) + "," + GnuNumber(o.value);
            break;
        case Shape::RtRsSigned:
        case Shape::RtRsUnsigned:
            v = vr(0) + sep + vr(1) + sep + vexaValue;
            g = gr(0) + "," + gr(1) + "," +
                GnuNumber(form.shape == Shape::RtRsSigned ? Signed16(o.value) : Unsigned16(o.value));
            break;
        case Shape::RtUnsigned:
            v = vr(0) + sep + vexaValue;
            g = gr(0) + "," + GnuNumber(Unsigned16(o.value));
            break;
        case Shape::Jump:
            v = target ? target->vexa : vexaValue;
            g = target ? target->gnu : GnuNumber(static_cast<uint32_t>(o.value));
            break;
        case Shape::RsRtBranch:
            v = vr(0) + sep + vr(1) + sep + (target ? target->vexa : vexaValue);
            g = gr(0) + "," + gr(1) + "," + (target ? target->gnu : GnuBranchTarget(o.value));
            break;
        case Shape::RsBranch:
            v = vr(0) + sep + (target ? target->vexa : vexaValue);
            g = gr(0) + "," + (target ? target->gnu : GnuBranchTarget(o.value));
            break;
        case Shape::LoadStore:
            v = vr(0) + sep + vexaValue + "(" + vr(1) + ")";
            g = gr(0) + "," + GnuNumber(Signed16(o.value)) + "(" + gr(1) + ")";
            break;
        case Shape::Rs:
        case Shape::Rd:
            v = vr(0);
            g = gr(0);
            break;
        case Shape::RdRs:
        case Shape::RsRt:
        case Shape::CopMove:
            v = vr(0) + sep + vr(1);
            g = gr(0) + "," + gr(1);
            break;
        case Shape::DivRsRt:
            v = vr(0) + sep + vr(1);
            g = "$0," + gr(0) + "," + gr(1);
            break;
        case Shape::Syscall:
        case Shape::Cofun:
            v = vexaValue;
            g = GnuNumber(o.value);
            break;
        case Shape::Break:
            v = vexaValue;
            g = GnuNumber(o.value >> 10) + "," + GnuNumber(o.value & 0x3FF);
            break;
        case Shape::None: break;
    }
    TextPair pair;
    pair.vexa = VexaMnemonic(form.vexa, s) + (v.empty() ? "" : " " + v);
    pair.gnu = std::string(form.gnu) + (g.empty() ? "" : " " + g);
    return pair;
}

}  // namespace vexa::test
