// The words of an instruction line that names no symbol, made when its
// module is read. Such a line comes out the same in every build, so it can
// be encoded once; a line that names a symbol, or that some pass would fault,
// is left to the passes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "isa/instruction_record.h"
#include "isa/instruction_table.h"
#include "isa/operand_rules.h"
#include "isa/operand_rules_inl.h"
#include "isa/word_encoder.h"

namespace vexa {

struct LineWords {
    uint32_t count = 0;      // 1, or 2 for the two-word form
    uint32_t word[2] = {};
    uint32_t uses[2] = {};   // bit r: the word names register r (load-delay check)
    uint8_t loads[2] = {};   // the register that the word loads, 0 for none
    std::string_view offset; // of a load or store: its offset as written (empty for (base) alone)
    int32_t wrappingOffset = 0;  // a branch offset outside -8000 to 7FFF, as written; 0 for none
};

// Encodes the lines of registers and numbers of a module by the build's own
// operand rules (AloneLineReader). One encoder serves the lines of a module.
class LineEncoder {
public:
    LineEncoder() = default;
    LineEncoder(const LineEncoder&) = delete;
    LineEncoder& operator=(const LineEncoder&) = delete;

    // True with the words when the operands of row `row` are registers and
    // numbers only and the line parses without fault. With `mayHoldAt`
    // false the caller knows that the operands hold no '@', and they are not
    // searched for one.
    bool Encode(uint32_t row, std::string_view operands, LineWords& out, bool mayHoldAt = true);

private:
    AloneLineReader reader_;
    InstructionRecord lui_;  // the first word of a two-word form
};

namespace line_words {

// What the words of a row need besides the operands, looked up once for
// each row instead of for each word: the register fields that the
// load-delay check compares, and whether the row's word loads its first
// field with a delay.
struct RowFacts {
    uint8_t registerCount = 0;
    bool delayedLoad = false;
};

inline constexpr std::array<RowFacts, kInstructionCount> kRowFacts = [] {
    std::array<RowFacts, kInstructionCount> facts{};
    for (size_t i = 0; i < kInstructionCount; ++i) {
        const InstructionDef& row = InstructionTable[i];
        facts[i] = {line_rules::kRegisterCounts[i], LoadsWithDelay(row)};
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
inline bool RegisterUses(const WordFields& fields, uint32_t count, uint32_t& uses) {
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
inline bool Word(const WordFields& fields, LineWords& out) {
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
inline bool NamesAbsoluteTarget(std::string_view operands) {
    for (char c : operands) {
        if (c == '@') return true;
    }
    return false;
}

}  // namespace line_words

// Inline, with the rules: the statement reader encodes nearly every line by it.
inline bool LineEncoder::Encode(uint32_t row, std::string_view operands, LineWords& out, bool mayHoldAt) {
    using namespace line_words;
    if (mayHoldAt && NamesAbsoluteTarget(operands)) return false;
    InstructionRecord record;
    bool twoWords = false;
    // A line that names a symbol, or that the rules fault, waits for the
    // passes, which report the fault in their turn.
    if (!reader_.Read(row, operands, record, lui_, twoWords, out.offset)) return false;
    out.count = 0;
    out.wrappingOffset = 0;
    // The value first: nearly every line's is in range.
    if ((record.op3 < -0x8000 || record.op3 > 0x7FFF) && IsBranchRow(InstructionTable[row])) {
        out.wrappingOffset = record.op3;
    }
    if (twoWords && !Word(FieldsOf(lui_), out)) return false;
    return Word(FieldsOf(record), out);
}

}  // namespace vexa
