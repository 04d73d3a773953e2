/*
 * Reads numbers with std::from_chars, which ignores the locale, and accepts a text only when it is
 * a number up to its last character.
 */
#include "shell/cli/cli_numbers.h"

#include <charconv>
#include <cstdio>

#include "isa/hex_text.h"

namespace vexa::cli {

std::optional<uint32_t> ParseDigits(std::string_view text, int base) {
    uint32_t value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value, base);
    // In base 16, "12g" stops before the end, and a value above FFFFFFFF sets the error.
    if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

std::optional<uint32_t> ParseAddress(std::string_view text) {
    if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
    // Counts digits, not value: "000000001" is refused although it would fit.
    if (text.size() > 8) return std::nullopt;
    return ParseDigits(text, 16);
}

std::string Hex8(uint32_t value) { return FormatHexWord(value, true); }

void PrintLine(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

}  // namespace vexa::cli
