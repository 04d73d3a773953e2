// The characters of operand tokens, one table lookup each: those skipped
// before a token, those that end one, and the values of hexadecimal digits.
// NextToken, NextTypedOperand and NextOffsetOperand cut tokens by these; a
// reader that scans a line itself uses the same tables so that it cuts the
// same tokens.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vexa {

namespace token_chars {
enum CharClass : uint8_t { kLeadingSeparator = 1, kTokenEnd = 2 };

inline constexpr std::array<uint8_t, 256> kClasses = [] {
    std::array<uint8_t, 256> table{};
    for (unsigned char c : std::string_view(" $(),")) table[c] |= kLeadingSeparator;
    for (unsigned char c : std::string_view(" #$(),;")) table[c] |= kTokenEnd;
    return table;
}();

inline constexpr std::array<uint8_t, 256> kHexDigits = [] {
    std::array<uint8_t, 256> table{};
    table.fill(0xFF);
    for (int i = 0; i < 10; ++i) table['0' + i] = static_cast<uint8_t>(i);
    for (int i = 0; i < 6; ++i) {
        table['a' + i] = static_cast<uint8_t>(10 + i);
        table['A' + i] = static_cast<uint8_t>(10 + i);
    }
    return table;
}();
}  // namespace token_chars

// Skipped before a token: ' ', '$', '(', ')', ','.
constexpr bool IsLeadingSeparator(char c) {
    return (token_chars::kClasses[static_cast<unsigned char>(c)] & token_chars::kLeadingSeparator) != 0;
}
// Ends a token: ' ', '#', '$', '(', ')', ',', ';'.
constexpr bool EndsToken(char c) {
    return (token_chars::kClasses[static_cast<unsigned char>(c)] & token_chars::kTokenEnd) != 0;
}
// The value of a hexadecimal digit, 0xFF for every other character.
constexpr uint32_t HexDigitValue(char c) { return token_chars::kHexDigits[static_cast<unsigned char>(c)]; }

}  // namespace vexa
