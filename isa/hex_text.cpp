/*
 * Writes numbers as hexadecimal digits from the lowest nibble up, either padded to a full word or
 * as a signed value of minimal length.
 */
#include "isa/hex_text.h"

namespace vexa {

std::string FormatHexWord(uint32_t word, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text(8, '0');
    for (int i = 7; i >= 0; --i) {
        text[static_cast<size_t>(i)] = digits[word & 0xF];
        word >>= 4;
    }
    return text;
}

std::string FormatHexValue(int64_t value) {
    const bool negative = value < 0;
    // Negating as unsigned also works for the lowest int64_t, whose magnitude no int64_t can hold.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits;
    // The body runs once even for zero, which gives "0".
    do {
        digits.insert(digits.begin(), "0123456789abcdef"[magnitude & 0xF]);
        magnitude >>= 4;
    } while (magnitude != 0);
    return negative ? "-" + digits : digits;
}

}  // namespace vexa
