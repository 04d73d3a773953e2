// The operand rules: which token goes into which record field for every
// syntax letter and pseudo-instruction, with defaults, range checks, branch
// offsets, jump targets and the two-word forms of a build.
//
// One parser serves the generator and the build; the context says which
// rules apply.
#pragma once

#include <cstdint>
#include <string_view>

namespace vexa {

class Assembler;
struct InstructionDef;

struct OperandContext {
    bool build = false;         // build rules (symbols, offsets to labels, two-word forms)
    int32_t errorKind = 2;      // kind of the raised records
    int32_t wordIndex = 0;      // W of the line in the code (build)
    uint32_t patchAddress = 0;  // the ptci address, 0 in the code
};

constexpr OperandContext GeneratorContext() { return {false, 2, 0, 0}; }
constexpr OperandContext BuildContext(int32_t wordIndex, uint32_t patchAddress) {
    return {true, 1, wordIndex, patchAddress};
}

// Parses the operand text of row `index` into the current record (and, for a
// two-word form of a build, the extra record). Register errors are marked,
// not thrown; the caller throws them at the end of the line. Returns true
// when the line takes the two-word form.
bool ParseOperands(Assembler& a, uint32_t index, std::string_view operands, const OperandContext& context);

// The branch-offset rule of a build for a resolved target.
int32_t ComputeBranchOffset(Assembler& a, int32_t value, int32_t kind, int32_t wordIndex, uint32_t patchAddress);

// Split of a 32-bit value for a two-word form; LI keeps the high half as is.
void SplitValue(int32_t value, bool isLi, int32_t& high, int32_t& low);

// Operand-field count compared by the load-delay check.
uint32_t RegisterCount(const InstructionDef& row);

}  // namespace vexa
