/*
 * Converts between byte offsets in a text and line and character positions, in both directions.
 * The index stores where lines start but not the text, so a caller passes the same text again to
 * each lookup. Offset and PositionOf settle the line from those starts, then ByteColumn or
 * UnitsBefore walks that line in steps from CodePointAt; UTF-8 units need no walk.
 */
#include "shell/lsp/text_positions.h"

#include <algorithm>

namespace vexa::lsp {
namespace {

// The length of the UTF-8 sequence at `i` and the UTF-16 units it takes;
// a byte that starts no valid sequence is one byte and one unit.
struct CodePoint {
    size_t bytes;
    uint32_t units;
};

CodePoint CodePointAt(std::string_view text, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = b(i);
    size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    }
    // A sequence cut off by the end of the view counts its lead byte alone, which keeps the reads
    // below inside the text.
    if (length == 1 || i + length > text.size()) return {1, 1};
    for (size_t k = 1; k < length; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return {1, 1};
    }
    // Overlong, surrogate and out-of-range forms are no valid sequences.
    if (length == 3 && ((lead == 0xE0 && b(i + 1) < 0xA0) || (lead == 0xED && b(i + 1) >= 0xA0))) return {1, 1};
    if (length == 4 && ((lead == 0xF0 && b(i + 1) < 0x90) || (lead == 0xF4 && b(i + 1) >= 0x90))) return {1, 1};
    return {length, length == 4 ? 2u : 1u};
}

}  // namespace

LineIndex::LineIndex(std::string_view text) {
    starts_.push_back(0);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') starts_.push_back(i + 1);
    }
}

std::string_view LineIndex::Line(std::string_view text, size_t line) const {
    if (line >= starts_.size()) return {};
    const size_t start = starts_[line];
    const size_t end = line + 1 < starts_.size() ? starts_[line + 1] - 1 : text.size();
    return text.substr(start, end - start);
}

uint32_t UnitsBefore(std::string_view line, size_t byteColumn, PositionUnits units) {
    byteColumn = std::min(byteColumn, line.size());
    if (units == PositionUnits::Utf8) return static_cast<uint32_t>(byteColumn);
    uint32_t count = 0;
    // A column inside a sequence counts the whole of it: byte 1 of a four-byte character gives 2
    // units.
    for (size_t i = 0; i < byteColumn;) {
        const CodePoint c = CodePointAt(line, i);
        i += c.bytes;
        count += c.units;
    }
    return count;
}

size_t ByteColumn(std::string_view line, uint32_t units, PositionUnits unitsKind) {
    if (unitsKind == PositionUnits::Utf8) return std::min<size_t>(units, line.size());
    size_t i = 0;
    uint32_t count = 0;
    while (i < line.size()) {
        const CodePoint c = CodePointAt(line, i);
        // A position between the two units of a surrogate pair falls back to the character's first
        // byte.
        if (count + c.units > units) break;
        count += c.units;
        i += c.bytes;
    }
    return i;
}

size_t LineIndex::Offset(std::string_view text, Position position, PositionUnits units) const {
    if (position.line >= starts_.size()) return text.size();
    return starts_[position.line] + ByteColumn(Line(text, position.line), position.character, units);
}

Position LineIndex::PositionOf(std::string_view text, size_t offset, PositionUnits units) const {
    offset = std::min(offset, text.size());
    const auto next = std::upper_bound(starts_.begin(), starts_.end(), offset);
    const size_t line = static_cast<size_t>(next - starts_.begin()) - 1;
    const std::string_view lineText = Line(text, line);
    return {static_cast<uint32_t>(line), UnitsBefore(lineText, offset - starts_[line], units)};
}

}  // namespace vexa::lsp
