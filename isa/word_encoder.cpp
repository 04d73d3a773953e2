// The range checks of the operand rules.
#include "isa/word_encoder.h"

namespace vexa {

// Accepts -65536 to 65535, so signed and unsigned spellings both pass.
void CheckImmediate16(const OperandEnv& env, int32_t value) {
    if (value < -0x10000 || value > 0xFFFF) env.Raise(&errStruct::valueError, 4);
}

void CheckUpperBound(const OperandEnv& env, int32_t value, int32_t maximum) {
    if (value > maximum) env.Raise(&errStruct::valueError, 4);
}

void CheckJumpTarget(const OperandEnv& env, int32_t value) {
    if ((static_cast<uint32_t>(value) & 0x0FFFFFFFu) > 0x3FFFFFFu) env.Raise(&errStruct::valueError, 4);
}

}  // namespace vexa
