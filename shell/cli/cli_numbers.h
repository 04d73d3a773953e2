// Hexadecimal numbers as the command line reads and prints them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexa::cli {

// The whole text in the base, or nothing (empty text, other characters, a
// sign, overflow).
std::optional<uint32_t> ParseDigits(std::string_view text, int base);
// 1 to 8 hexadecimal digits, "0x" optional.
std::optional<uint32_t> ParseAddress(std::string_view text);
// 8 upper-case hexadecimal digits.
std::string Hex8(uint32_t value);
// The text and a line end on standard output.
void PrintLine(std::string_view line);

}  // namespace vexa::cli
