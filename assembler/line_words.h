// The words of an instruction line that names no symbol, made when its
// module is read. Such a line comes out the same in every build, so it can
// be encoded once; a line that names a symbol, or that some pass would fault,
// is left to the passes.
#pragma once

#include <cstdint>
#include <string_view>

#include "isa/instruction_record.h"
#include "isa/operand_rules.h"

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

}  // namespace vexa
