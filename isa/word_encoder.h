// Packing a parsed instruction into its 32-bit word, and the range checks.
#pragma once

#include <cstdint>

#include "isa/instruction_record.h"
#include "isa/instruction_table.h"
#include "isa/operand_env.h"

namespace vexa {

// The fields of a word: a register's five bits, a value's bits.
namespace word_fields {
constexpr uint32_t R(int32_t x) { return static_cast<uint32_t>(x) & 0x1Fu; }
constexpr uint32_t U(int32_t x) { return static_cast<uint32_t>(x); }
}  // namespace word_fields

// What a word is made of: its row and operand fields, as an
// InstructionRecord holds them.
struct WordFields {
    uint32_t index = 0;
    int32_t op1 = 0;
    int32_t op2 = 0;
    int32_t op3 = 0;
};

// The word of the fields by their row's encoding letter and code: one line
// per bit layout; 0 for an index past the table. Inline, for the reader packs
// every word of the lines that name no symbol.
constexpr uint32_t PackWord(const WordFields& r) {
    using word_fields::R;
    using word_fields::U;
    if (r.index >= kInstructionCount) return 0;
    const InstructionDef& row = InstructionTable[r.index];
    const uint32_t c = row.code;
    switch (row.encoding) {
        case '0':
        case '2': return (R(r.op2) << 21) | (R(r.op3) << 16) | (R(r.op1) << 11) | (c & 0x3F);
        case '1':
        case 'C': return (c << 26) | (R(r.op2) << 21) | (R(r.op1) << 16) | (U(r.op3) & 0xFFFF);
        case '3': return (1u << 26) | (R(r.op1) << 21) | ((c & 0x1F) << 16) | (U(r.op3) & 0xFFFF);
        case '4': return (c << 26) | (R(r.op1) << 21) | (U(r.op3) & 0xFFFF);
        case '5': return ((U(r.op3) & 0xFFFFF) << 6) | (c & 0x3F);
        case '6': return (c << 21) | (R(r.op1) << 16) | (R(r.op2) << 11);
        case '7': return (c << 26) | (1u << 25) | (U(r.op3) & 0x1FFFFFF);
        case '8': return (R(r.op1) << 21) | (R(r.op2) << 16) | (c & 0x3F);
        case '9': return (c << 26) | (U(r.op3) & 0x3FFFFFF);
        case 'A': return (R(r.op2) << 21) | (R(r.op1) << 11) | (c & 0x3F);
        case 'B': return (R(r.op1) << 21) | (c & 0x3F);
        case 'D': return (c << 26) | (R(r.op1) << 16) | (U(r.op3) & 0xFFFF);
        case 'E': return (R(r.op1) << 11) | (c & 0x3F);
        case 'F': return (R(r.op2) << 16) | (R(r.op1) << 11) | (R(r.op3) << 6) | (c & 0x3F);
        case 'G': return 0x42000000u | (c & 0x3F);
        case 'I': return (R(r.op3) << 21) | (R(r.op2) << 16) | (R(r.op1) << 11) | (c & 0x3F);
        case 'J': return (c << 26) | (R(r.op1) << 21) | (R(r.op2) << 16) | (U(r.op3) & 0xFFFF);
        case 'K': return 0;
        default: return 0;
    }
}

constexpr WordFields FieldsOf(const InstructionRecord& r) { return {r.index, r.op1, r.op2, r.op3}; }
constexpr uint32_t PackWord(const InstructionRecord& r) { return PackWord(FieldsOf(r)); }

// Range checks; each raises "Value is too large" with the environment's kind.
void CheckImmediate16(const OperandEnv& env, int32_t value);
void CheckUpperBound(const OperandEnv& env, int32_t value, int32_t maximum);
void CheckJumpTarget(const OperandEnv& env, int32_t value);

}  // namespace vexa
