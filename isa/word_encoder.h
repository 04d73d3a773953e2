// Packing a parsed instruction into its 32-bit word, and the range checks.
#pragma once

#include <cstdint>

#include "assembler/records.h"

namespace vexa {

class Assembler;

// The word of the record by its row's encoding letter and code.
uint32_t PackWord(const InstructionRecord& record);

// PackWord; with emit, the word is appended to codeWords and cursor advances.
uint32_t EncodeWord(Assembler& a, bool emit);

// Range checks; each raises "Value is too large" with the given error kind.
void CheckImmediate16(Assembler& a, int32_t value, int32_t errorKind);
void CheckUpperBound(Assembler& a, int32_t value, int32_t maximum, int32_t errorKind);
void CheckJumpTarget(Assembler& a, int32_t value, int32_t errorKind);

}  // namespace vexa
