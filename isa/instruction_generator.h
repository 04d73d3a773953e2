// The single-instruction generator: one typed instruction to its word as
// 8 hexadecimal digits, forward or byte-reversed. It keeps no state: every
// call starts from an empty error record and knows no symbols.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "isa/hex_text.h"

namespace vexa {

enum class Direction { Forward, Reverse };

// The console line without a line end: digits, " [F] " or " [R] ", the text as
// typed. Throws an errStruct of kind 2 on any error.
std::string GenerateInstruction(std::string_view typedText, Direction direction);

// The word alone, for callers that need the number.
uint32_t AssembleSingleInstruction(std::string_view typedText);

uint32_t ReverseBytes(uint32_t word);

}  // namespace vexa
