// Hexadecimal text of words and values, as the console, the listings and the
// disassembler write them.
#pragma once

#include <cstdint>
#include <string>

namespace vexa {

// 8 hexadecimal digits, lower case unless asked otherwise.
std::string FormatHexWord(uint32_t word, bool upperCase = false);

// A value as the generator reads it back: lower-case digits without prefix or
// leading zeros, with '-' in front of a negative value.
std::string FormatHexValue(int64_t value);

}  // namespace vexa
