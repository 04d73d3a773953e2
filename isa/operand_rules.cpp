// The operand rules for every caller but the statement reader (which
// compiles operand_rules_inl.h where it reads), the completion of pending
// records, the branch-offset rule and the split of a two-word form.
#include "isa/operand_rules.h"

#include "isa/instruction_table.h"
#include "isa/line_syntax.h"
#include "isa/operand_rules_inl.h"
#include "isa/word_encoder.h"

namespace vexa {

using line_rules::PseudoValueField;

void ResolveFixup(const OperandEnv& env, InstructionRecord& rec, InstructionRecord* low, const OperandContext& context) {
    if (!rec.pending) return;
    // LI and LA take a label's address: whole in their two words, a half of
    // it with a suffix.
    const LabelValue labels = rec.fixup == kFixSplitAddress   ? LabelValue::Address
                              : rec.fixup == kFixAddressValue ? LabelValue::HalvedAddress
                                                              : LabelValue::WordIndex;
    const ResolvedValue v = ResolveValue(env, rec.operand, labels);
    switch (rec.fixup) {
        case kFixSplitValue:
        case kFixSplitAddress: {
            const int32_t value = v.value;
            const bool isLi = low != nullptr && InstructionTable[low->index].kind == kPseudoLI;
            int32_t lowHalf = 0;
            SplitValue(value, isLi, rec.op3, lowHalf);
            if (low != nullptr) {
                low->op3 = lowHalf;
                low->pending = false;
            }
            break;
        }
        case kFixBranch: rec.op3 = ComputeBranchOffset(env, v.value, v.kind, context.wordIndex, context.patchAddress); break;
        case kFixPseudoValue: rec.op3 = PseudoValueField(env, InstructionTable[rec.index].kind, v.value); break;
        default: rec.op3 = v.value; break;
    }
    rec.pending = false;
}

void SplitValue(int32_t value, bool isLi, int32_t& high, int32_t& low) {
    low = value & 0xFFFF;
    high = value >> 16;
    // For 0x12348000 the low half is 0x8000. LA and the loads sign-extend it, so high becomes
    // 0x1235 and 0x12350000 - 0x8000 gives the value back; LI keeps 0x1234 and ORs the low half
    // in.
    if (low >= 0x8000 && !isLi) high += 1;
}

int32_t ComputeBranchOffset(const OperandEnv& env, int32_t value, int32_t kind, int32_t wordIndex,
                            uint32_t patchAddress) {
    int32_t offset = value;
    const uint32_t start = env.codeStart & 0x7FFFFFFFu;
    const uint32_t patch = patchAddress & 0x7FFFFFFFu;
    switch (kind) {
        case kConstant: break;
        case kLabel:
            offset = patchAddress == 0 ? value - (wordIndex + 1)
                                       : value - 1 - static_cast<int32_t>(patch - start) / 4;
            // An offset that no 16-bit field takes is too large a value, as
            // any immediate is; one that the field takes only as unsigned
            // would branch elsewhere, and is refused as too far, as an @
            // target is.
            CheckImmediate16(env, offset);
            if (offset > 0x7FFF || offset < -0x8000) env.Raise(&errStruct::directiveError, 16, kBuildError);
            return offset;
        case kVariable: env.Raise(&errStruct::valueError, 5, kBuildError);
        case kAbsoluteTarget: {
            const uint32_t target = static_cast<uint32_t>(value);
            offset = patchAddress == 0
                         ? static_cast<int32_t>(target - env.codeStart) / 4 - (wordIndex + 1)
                         : static_cast<int32_t>((target & 0x7FFFFFFFu) - patch) / 4 - 1;
            if (offset > 0x7FFF || offset < -0x8000) env.Raise(&errStruct::directiveError, 16, kBuildError);
            break;
        }
        default: break;
    }
    CheckImmediate16(env, offset);
    return offset;
}

bool ParseOperands(const OperandEnv& env, uint32_t index, std::string_view operands, const OperandContext& context,
                   InstructionRecord& rec, InstructionRecord& extra) {
    return line_rules::ParseLine(env, index, operands, context, rec, extra, nullptr);
}

}  // namespace vexa
