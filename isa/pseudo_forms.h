// How each pseudo-instruction fills the fields of its word from its
// operands, as data that the operand rules follow, for the passes as for the
// lines encoded when a module is read. LI, LA and SUBI read their operands by
// rules of their own; SZB, SZH and SZW are read as stores.
#pragma once

#include <array>
#include <cstdint>

#include "isa/instruction_table.h"

namespace vexa {

// Where a field of the word comes from.
enum class PseudoSource : uint8_t {
    Zero,           // 0 (the register zr, or the number)
    Sp,             // the register sp
    Ra,             // the register ra
    First,          // the first operand, a register
    Second,         // the second operand, a register
    SecondOrFirst,  // the second operand, a register, or the first when there is none
    Constant,       // the form's constant
    Value,          // a value operand, by PseudoValueRule
    Branch,         // a branch target
    Rule,           // read by the pseudo-instruction's own rule
};

struct PseudoForm {
    // Whether the first operand is a register, read before the rest. Values
    // and branch targets are then the second operand, else the first.
    bool firstRegister = true;
    PseudoSource op1 = PseudoSource::First;
    PseudoSource op2 = PseudoSource::Zero;
    PseudoSource op3 = PseudoSource::Zero;
    int32_t constant = 0;
};

namespace pseudo_forms {
using S = PseudoSource;
constexpr PseudoForm Registers(S op2, S op3, int32_t constant = 0) { return {true, S::First, op2, op3, constant}; }
constexpr PseudoForm Fixed(S op1, S op2, S op3, int32_t constant = 0) { return {false, op1, op2, op3, constant}; }
constexpr PseudoForm kOwnRule = {true, S::Rule, S::Rule, S::Rule, 0};

constexpr size_t kKinds = static_cast<size_t>(kPseudoSKIP) - static_cast<size_t>(kFirstPseudoKind) + 1;
constexpr std::array<PseudoForm, kKinds> kForms = {{
    kOwnRule,                                           // LI
    kOwnRule,                                           // LA
    Registers(S::Zero, S::Zero),                        // LZR
    Registers(S::Zero, S::Constant, 1),                 // LONE
    Registers(S::SecondOrFirst, S::Constant, 1),        // INC
    Registers(S::SecondOrFirst, S::Constant, 1),        // INCU
    Registers(S::SecondOrFirst, S::Constant, -1),       // DEC
    Registers(S::SecondOrFirst, S::Constant, -1),       // DECU
    Registers(S::Second, S::Zero),                      // COPY
    kOwnRule,                                           // SUBI, SUBIU
    Registers(S::SecondOrFirst, S::Constant, 1),        // MULD
    Registers(S::SecondOrFirst, S::Constant, 1),        // DIVD
    Registers(S::Zero, S::SecondOrFirst),               // NEG
    Registers(S::Zero, S::SecondOrFirst),               // NEGU
    Registers(S::SecondOrFirst, S::Zero),               // NOT
    Registers(S::SecondOrFirst, S::Constant, 0xFF),     // GETB
    Registers(S::SecondOrFirst, S::Constant, 0xFFFF),   // GETW
    Registers(S::SecondOrFirst, S::Constant, 1),        // FINV
    Registers(S::Zero, S::Constant, 0xFFFF),            // LMAX
    Registers(S::Sp, S::Value),                         // SREG
    Registers(S::Sp, S::Value),                         // LREG
    Fixed(S::Ra, S::Sp, S::Value),                      // SRET
    Fixed(S::Ra, S::Sp, S::Value),                      // LRET
    Fixed(S::Ra, S::Zero, S::Zero),                     // RET
    kOwnRule,                                           // SZB, SZH, SZW (read as stores)
    Fixed(S::Sp, S::Sp, S::Constant, -4),               // SPU
    Fixed(S::Sp, S::Sp, S::Constant, 4),                // SPD
    Fixed(S::Sp, S::Sp, S::Value),                      // SPSU
    Fixed(S::Sp, S::Sp, S::Value),                      // SPSD
    Fixed(S::Ra, S::First, S::Zero),                    // CALR
    Registers(S::Zero, S::Branch),                      // BEQZ, BNEZ
    Fixed(S::Zero, S::Zero, S::Branch),                 // SKIP, SKIR
}};
}  // namespace pseudo_forms

constexpr const PseudoForm& FormOfPseudo(uint32_t kind) {
    return pseudo_forms::kForms[kind - static_cast<uint32_t>(kFirstPseudoKind)];
}

// The register a fixed source names; -1 for the other sources.
constexpr int32_t FixedRegister(PseudoSource source) {
    switch (source) {
        case PseudoSource::Zero: return 0;
        case PseudoSource::Sp: return 29;
        case PseudoSource::Ra: return 31;
        default: return -1;
    }
}

// What a value operand of SUBI, SREG, LREG, SRET, LRET, SPSU or SPSD becomes,
// and the first check it fails: a 16-bit value (SUBI: an unsigned one, which
// is negated); SPSU and SPSD an unsigned multiple of 4, negated for SPSU.
enum class PseudoValueFault : uint8_t { None, TooLarge, NotMultipleOf4, Negative };
constexpr PseudoValueFault PseudoValueRule(uint32_t kind, int32_t value, int32_t& field) {
    switch (kind) {
        case kPseudoSUBI:
            if ((static_cast<uint32_t>(value) & 0xFFFF0000u) != 0) return PseudoValueFault::TooLarge;
            field = -value;
            return PseudoValueFault::None;
        case kPseudoSPSU:
        case kPseudoSPSD:
            if (value % 4 != 0) return PseudoValueFault::NotMultipleOf4;
            if (value < 0) return PseudoValueFault::Negative;
            if (value > 0xFFFF) return PseudoValueFault::TooLarge;
            field = kind == kPseudoSPSU ? -value : value;
            return PseudoValueFault::None;
        default:
            if (value < -0x10000 || value > 0xFFFF) return PseudoValueFault::TooLarge;
            field = value;
            return PseudoValueFault::None;
    }
}

}  // namespace vexa
