// Packing a parsed instruction into its 32-bit word, and the range checks.
#pragma once

#include <cstdint>

#include "isa/instruction_record.h"
#include "isa/operand_env.h"

namespace vexa {

// The word of the record by its row's encoding letter and code.
uint32_t PackWord(const InstructionRecord& record);

// Range checks; each raises "Value is too large" with the environment's kind.
void CheckImmediate16(const OperandEnv& env, int32_t value);
void CheckUpperBound(const OperandEnv& env, int32_t value, int32_t maximum);
void CheckJumpTarget(const OperandEnv& env, int32_t value);

}  // namespace vexa
