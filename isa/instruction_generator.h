// The single-instruction generator: one typed instruction to its word as
// 8 hexadecimal digits, forward or byte-reversed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vexa {

class Assembler;

enum class Direction { Forward, Reverse };

// The console line without a line end: digits, " [F] " or " [R] ", the text as
// typed. Raises the working record with kind 2 on any error.
std::string GenerateInstruction(Assembler& a, std::string_view typedText, Direction direction);

// The word alone, for callers that need the number.
uint32_t AssembleSingleInstruction(Assembler& a, std::string_view typedText);

// 8 lower-case hexadecimal digits.
std::string FormatHexWord(uint32_t word);

uint32_t ReverseBytes(uint32_t word);

}  // namespace vexa
