// Packing a parsed instruction into its 32-bit word, and the range checks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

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

// Where an encoding letter puts the row's code and each operand field: the
// bits kept (a register's five, a value's 16, 20, 25 or 26) and how far
// they are shifted, with the bits that every word of the layout has.
namespace word_layouts {
struct FieldPlace {
    uint32_t mask = 0;  // 0: the field is not in the word
    uint8_t shift = 0;
};
struct WordLayout {
    FieldPlace code;
    uint32_t fixed = 0;
    FieldPlace op1, op2, op3;
};
constexpr FieldPlace Reg(uint8_t shift) { return {0x1Fu, shift}; }
constexpr FieldPlace Bits(uint32_t mask, uint8_t shift = 0) { return {mask, shift}; }
constexpr FieldPlace None() { return {}; }
constexpr FieldPlace kFunction = Bits(0x3F);        // the low six bits of an R-type word
constexpr FieldPlace kOpcode = Bits(0x3F, 26);      // the top six bits
constexpr FieldPlace kCoprocessor = Bits(0x7FF, 21);  // opcode and rs of a coprocessor move

constexpr uint32_t Place(int32_t field, FieldPlace place) {
    return (static_cast<uint32_t>(field) & place.mask) << place.shift;
}

// One entry per bit layout, with the encoding letters that use it.
struct LetterLayout {
    std::string_view letters;
    WordLayout layout;
};
inline constexpr LetterLayout kLetterLayouts[] = {
    {"02", {kFunction, 0, Reg(11), Reg(21), Reg(16)}},
    {"1C", {kOpcode, 0, Reg(16), Reg(21), Bits(0xFFFF)}},
    {"3", {Bits(0x1F, 16), 1u << 26, Reg(21), None(), Bits(0xFFFF)}},
    {"4", {kOpcode, 0, Reg(21), None(), Bits(0xFFFF)}},
    {"5", {kFunction, 0, None(), None(), Bits(0xFFFFF, 6)}},
    {"6", {kCoprocessor, 0, Reg(16), Reg(11), None()}},
    {"7", {kOpcode, 1u << 25, None(), None(), Bits(0x1FFFFFF)}},
    {"8", {kFunction, 0, Reg(21), Reg(16), None()}},
    {"9", {kOpcode, 0, None(), None(), Bits(0x3FFFFFF)}},
    {"A", {kFunction, 0, Reg(11), Reg(21), None()}},
    {"B", {kFunction, 0, Reg(21), None(), None()}},
    {"D", {kOpcode, 0, Reg(16), None(), Bits(0xFFFF)}},
    {"E", {kFunction, 0, Reg(11), None(), None()}},
    {"F", {kFunction, 0, Reg(11), Reg(16), Reg(6)}},
    {"G", {kFunction, 0x42000000u, None(), None(), None()}},
    {"I", {kFunction, 0, Reg(11), Reg(16), Reg(21)}},
    {"J", {kOpcode, 0, Reg(21), Reg(16), Bits(0xFFFF)}},
};
// 'K' has no word.
inline constexpr char kNoWordLetter = 'K';

// The entry of `letter` in kLetterLayouts, or kNoLayout. An index, not a
// pointer: a pointer into the table is no constant to compare under the
// sanitizers.
inline constexpr size_t kNoLayout = std::size(kLetterLayouts);
constexpr size_t LayoutOfLetter(char letter) {
    for (size_t i = 0; i < std::size(kLetterLayouts); ++i) {
        if (kLetterLayouts[i].letters.find(letter) != std::string_view::npos) return i;
    }
    return kNoLayout;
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
        const size_t entry = LayoutOfLetter(row.encoding);
        if (entry == kNoLayout) continue;
        const WordLayout& layout = kLetterLayouts[entry].layout;
        rows[i] = {layout.fixed | Place(static_cast<int32_t>(row.code), layout.code), layout.op1, layout.op2, layout.op3};
    }
    return rows;
}();

// Every row's letter has a layout, or is the one without a word, and every
// row's code fits the place its layout gives it.
static_assert([] {
    for (const InstructionDef& row : InstructionTable) {
        const size_t entry = LayoutOfLetter(row.encoding);
        if (entry == kNoLayout ? row.encoding != kNoWordLetter
                               : (row.code & ~kLetterLayouts[entry].layout.code.mask) != 0) {
            return false;
        }
    }
    return true;
}());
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
