// The operand rules: which token goes into which record field for every
// operand shape and pseudo-instruction, with defaults, range checks, branch
// offsets, jump targets and the two-word forms of a build.
//
// One parser serves the generator and the build; the context says which
// rules apply. A value that cannot be known yet is kept as a symbol
// reference with the fix-up that completes it later.
#pragma once

#include <cstdint>
#include <string_view>

#include "isa/instruction_record.h"
#include "isa/instruction_table.h"
#include "isa/operand_env.h"

namespace vexa {

struct OperandContext {
    bool build = false;         // build rules (symbols, offsets to labels, two-word forms)
    int32_t wordIndex = 0;      // W of the line in the code (build)
    uint32_t patchAddress = 0;  // the ptci address, 0 in the code
};

constexpr OperandContext GeneratorContext() { return {false, 0, 0}; }
constexpr OperandContext BuildContext(int32_t wordIndex, uint32_t patchAddress) {
    return {true, wordIndex, patchAddress};
}

// How a pending record is completed once every symbol is final.
enum Fixup : uint8_t {
    kFixNone = 0,
    kFixValue,         // the value as resolved (loads and stores)
    kFixAddressValue,  // LI, LA: a label written with a suffix takes the half of its address
    kFixBranch,        // BEQZ, BNEZ, SKIP, SKIR: the branch-offset rule
    kFixPseudoValue,   // SUBI, SUBIU, SREG, LREG, SRET, LRET, SPSU, SPSD: the kind's value rule
    kFixSplitValue,    // the LUI of a load or store: split the value as resolved
    kFixSplitAddress,  // the LUI of LI or LA: split, a label giving its address
};

// Parses the operand text of row `index` into `rec` (and, for a two-word
// form of a build, the LUI into `extra`): each operand token is read once
// into a typed operand, in the order the row's shape or pseudo form takes
// them, and the rules consume those. Register errors are marked, not
// thrown; the caller throws them at the end of the line. Returns true when
// the line takes the two-word form.
bool ParseOperands(const OperandEnv& env, uint32_t index, std::string_view operands, const OperandContext& context,
                   InstructionRecord& rec, InstructionRecord& extra);

// ParseOperands in a build for the lines that may name no symbol: its names
// wait (OperandEnv::namesWait), so a rule asks the lookup for a name, which
// notes that one was asked, and goes no further with it (no exception for
// the many lines that name labels). A name that a rule resolves all the same
// reads as a constant 0. One reader serves the lines of a module.
class AloneLineReader {
public:
    AloneLineReader() = default;
    AloneLineReader(const AloneLineReader&) = delete;
    AloneLineReader& operator=(const AloneLineReader&) = delete;

    // True when the line names no symbol and the rules mark and raise no
    // fault in it; `rec` and `extra` then hold its words as ParseOperands
    // gives them, `twoWords` whether both are used, and `offsetToken` the
    // offset of a load or store.
    bool Read(uint32_t index, std::string_view operands, InstructionRecord& rec, InstructionRecord& extra,
              bool& twoWords, std::string_view& offsetToken);

private:
    class NoteLookup final : public SymbolLookup {
    public:
        const Symbol* Find(std::string_view) const override {
            asked = true;
            return &zero_;
        }
        mutable bool asked = false;

    private:
        Symbol zero_{};
    };

    NoteLookup lookup_;
    errStruct scratch_;  // no marks between lines: a line that leaves some clears them
    OperandEnv env_{lookup_, scratch_, 0, 0, kBuildError, {}, 0, nullptr, true};
};

// Completes a pending record. For the LUI of a two-word form, `low` is the
// line's own record, which receives the low half.
void ResolveFixup(const OperandEnv& env, InstructionRecord& rec, InstructionRecord* low, const OperandContext& context);

// The branch-offset rule of a build for a resolved target.
int32_t ComputeBranchOffset(const OperandEnv& env, int32_t value, int32_t kind, int32_t wordIndex,
                            uint32_t patchAddress);

// Split of a 32-bit value for a two-word form; LI keeps the high half as is.
void SplitValue(int32_t value, bool isLi, int32_t& high, int32_t& low);

// Operand-field count compared by the load-delay check.
constexpr uint32_t RegisterCount(const InstructionDef& row) {
    switch (row.syntax) {
        case kShapeR:
        case kShapeRI16:
        case kShapeRBranch: return 1;
        case kShapeRR:
        case kShapeRRU5:
        case kShapeRRI16:
        case kShapeLoadStore:
        case kShapeRRBranch: return 2;
        case kShapeRRR: return 3;
        case kShapePseudo:
            if (row.kind == kPseudoLZR || row.kind == kPseudoNEG || row.kind == kPseudoNEGU || row.kind == kPseudoNOT) {
                return 3;
            }
            return row.kind == kPseudoSKIP ? 1 : 2;
        default: return 0;
    }
}

}  // namespace vexa
