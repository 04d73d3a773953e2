// Packing a parsed instruction into its 32-bit word, and the range checks.
#pragma once

#include <array>
#include <cstdint>

#include "isa/instruction_record.h"
#include "isa/instruction_table.h"
#include "isa/operand_env.h"

namespace vexa {

// What a word is made of: its row and operand fields, as an
// InstructionRecord holds them.
struct WordFields {
    uint32_t index = 0;
    int32_t op1 = 0;
    int32_t op2 = 0;
    int32_t op3 = 0;
};

// Where an encoding letter puts each operand field: its bits (a register's
// five, a value's 16, 20, 25 or 26) and how far they are shifted, with the
// bits of the row's code that the word always has.
namespace word_layouts {
struct FieldPlace {
    uint32_t mask = 0;  // 0: the field is not in the word
    uint8_t shift = 0;
};
struct WordLayout {
    uint8_t codeShift = 0;
    uint32_t codeMask = 0;  // of the row's code, before its shift
    uint32_t fixed = 0;     // bits of every word of the layout
    FieldPlace op1, op2, op3;
};
constexpr FieldPlace Reg(uint8_t shift) { return {0x1Fu, shift}; }
constexpr FieldPlace Value(uint32_t mask, uint8_t shift = 0) { return {mask, shift}; }
constexpr FieldPlace None() { return {}; }

// One row per bit layout, by encoding letter.
struct LetterLayout {
    char letter;
    WordLayout layout;
};
inline constexpr LetterLayout kLetterLayouts[] = {
    {'0', {0, 0x3F, 0, Reg(11), Reg(21), Reg(16)}},
    {'2', {0, 0x3F, 0, Reg(11), Reg(21), Reg(16)}},
    {'1', {26, 0xFFFFFFFFu, 0, Reg(16), Reg(21), Value(0xFFFF)}},
    {'C', {26, 0xFFFFFFFFu, 0, Reg(16), Reg(21), Value(0xFFFF)}},
    {'3', {16, 0x1F, 1u << 26, Reg(21), None(), Value(0xFFFF)}},
    {'4', {26, 0xFFFFFFFFu, 0, Reg(21), None(), Value(0xFFFF)}},
    {'5', {0, 0x3F, 0, None(), None(), Value(0xFFFFF, 6)}},
    {'6', {21, 0xFFFFFFFFu, 0, Reg(16), Reg(11), None()}},
    {'7', {26, 0xFFFFFFFFu, 1u << 25, None(), None(), Value(0x1FFFFFF)}},
    {'8', {0, 0x3F, 0, Reg(21), Reg(16), None()}},
    {'9', {26, 0xFFFFFFFFu, 0, None(), None(), Value(0x3FFFFFF)}},
    {'A', {0, 0x3F, 0, Reg(11), Reg(21), None()}},
    {'B', {0, 0x3F, 0, Reg(21), None(), None()}},
    {'D', {26, 0xFFFFFFFFu, 0, Reg(16), None(), Value(0xFFFF)}},
    {'E', {0, 0x3F, 0, Reg(11), None(), None()}},
    {'F', {0, 0x3F, 0, Reg(11), Reg(16), Reg(6)}},
    {'G', {0, 0x3F, 0x42000000u, None(), None(), None()}},
    {'I', {0, 0x3F, 0, Reg(11), Reg(16), Reg(21)}},
    {'J', {26, 0xFFFFFFFFu, 0, Reg(21), Reg(16), Value(0xFFFF)}},
};

constexpr WordLayout LayoutOfLetter(char letter) {
    for (const LetterLayout& entry : kLetterLayouts) {
        if (entry.letter == letter) return entry.layout;
    }
    return {0, 0, 0, None(), None(), None()};  // 'K' and any other: no word
}

// Each row's layout with its code already in place.
struct RowLayout {
    uint32_t fixed = 0;
    FieldPlace op1, op2, op3;
};
inline constexpr std::array<RowLayout, kInstructionCount> kRowLayouts = [] {
    std::array<RowLayout, kInstructionCount> rows{};
    for (size_t i = 0; i < kInstructionCount; ++i) {
        const InstructionDef& row = InstructionTable[i];
        const WordLayout layout = LayoutOfLetter(row.encoding);
        rows[i] = {layout.fixed | ((row.code & layout.codeMask) << layout.codeShift), layout.op1, layout.op2,
                   layout.op3};
    }
    return rows;
}();

constexpr uint32_t Place(int32_t field, FieldPlace place) {
    return (static_cast<uint32_t>(field) & place.mask) << place.shift;
}
}  // namespace word_layouts

// The word of the fields by their row's layout; 0 for an index past the
// table. Inline, for the reader packs every word of the lines that name no
// symbol.
constexpr uint32_t PackWord(const WordFields& r) {
    using namespace word_layouts;
    if (r.index >= kInstructionCount) return 0;
    const RowLayout& row = kRowLayouts[r.index];
    return row.fixed | Place(r.op1, row.op1) | Place(r.op2, row.op2) | Place(r.op3, row.op3);
}

constexpr WordFields FieldsOf(const InstructionRecord& r) { return {r.index, r.op1, r.op2, r.op3}; }
constexpr uint32_t PackWord(const InstructionRecord& r) { return PackWord(FieldsOf(r)); }

// Range checks; each raises "Value is too large" with the environment's kind.
void CheckImmediate16(const OperandEnv& env, int32_t value);
void CheckUpperBound(const OperandEnv& env, int32_t value, int32_t maximum);
void CheckJumpTarget(const OperandEnv& env, int32_t value);

}  // namespace vexa
