// Encoding a line of registers and numbers by the build's own operand rules.
#include "assembler/line_words.h"

#include <algorithm>
#include <array>

#include "isa/instruction_table.h"
#include "isa/operand_rules.h"
#include "isa/word_encoder.h"

namespace vexa {
namespace {

// What the words of a row need besides the operands, looked up once for
// each row instead of for each word: the register fields that the
// load-delay check compares, and whether the row's word loads its first
// field with a delay.
struct RowFacts {
    uint8_t registerCount = 0;
    bool delayedLoad = false;
};

constexpr std::array<RowFacts, kInstructionCount> kRowFacts = [] {
    std::array<RowFacts, kInstructionCount> facts{};
    for (size_t i = 0; i < kInstructionCount; ++i) {
        const InstructionDef& row = InstructionTable[i];
        facts[i] = {static_cast<uint8_t>(std::min<uint32_t>(RegisterCount(row), 3)), LoadsWithDelay(row)};
    }
    return facts;
}();

// A row that loads with a delay names the register it loads first, so the
// register check of its first field covers the loaded register.
static_assert([] {
    for (const RowFacts& facts : kRowFacts) {
        if (facts.delayedLoad && facts.registerCount == 0) return false;
    }
    return true;
}());

constexpr bool IsRegister(int32_t field) { return static_cast<uint32_t>(field) <= 31; }

// The registers of the first `count` register fields, as the load-delay
// check compares them.
bool RegisterUses(const WordFields& fields, uint32_t count, uint32_t& uses) {
    uses = 0;
    if (count >= 1) {
        if (!IsRegister(fields.op1)) return false;
        uses |= 1u << fields.op1;
    }
    if (count >= 2) {
        if (!IsRegister(fields.op2)) return false;
        uses |= 1u << fields.op2;
    }
    if (count >= 3) {
        if (!IsRegister(fields.op3)) return false;
        uses |= 1u << fields.op3;
    }
    return true;
}

// The next word, with the registers that the load-delay check compares and
// the register that the word loads; false when a field that must be a
// register is none. A record's register count is its row's (RegisterCount,
// as ParseOperands gives it), so the row tells the register fields.
bool Word(const WordFields& fields, LineWords& out) {
    const RowFacts& facts = kRowFacts[fields.index];
    const uint32_t i = out.count;
    if (!RegisterUses(fields, facts.registerCount, out.uses[i])) return false;
    out.loads[i] = facts.delayedLoad ? static_cast<uint8_t>(fields.op1) : 0;
    out.word[i] = PackWord(fields);
    out.count = i + 1;
    return true;
}

// An absolute branch target ("@") is counted from the code start, which the
// layout pass sets: such a line waits for the passes.
bool NamesAbsoluteTarget(std::string_view operands) {
    for (char c : operands) {
        if (c == '@') return true;
    }
    return false;
}

}  // namespace

bool LineEncoder::Encode(uint32_t row, std::string_view operands, LineWords& out, bool mayHoldAt) {
    if (mayHoldAt && NamesAbsoluteTarget(operands)) return false;
    InstructionRecord record;
    bool twoWords = false;
    // A line that names a symbol, or that the rules fault, waits for the
    // passes, which report the fault in their turn.
    if (!reader_.Read(row, operands, record, lui_, twoWords, out.offset)) return false;
    out.count = 0;
    out.wrappingOffset = 0;
    if (IsBranchRow(InstructionTable[row]) && (record.op3 < -0x8000 || record.op3 > 0x7FFF)) {
        out.wrappingOffset = record.op3;
    }
    if (twoWords && !Word(FieldsOf(lui_), out)) return false;
    return Word(FieldsOf(record), out);
}

}  // namespace vexa
