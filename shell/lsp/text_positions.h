// Positions in a document's text as the protocol counts them: lines split
// at LF, characters in UTF-16 code units (or UTF-8 bytes when the client
// asks for them). Bytes that are no valid UTF-8 count one unit each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::lsp {

enum class PositionUnits { Utf16, Utf8 };

struct Position {
    uint32_t line = 0;
    uint32_t character = 0;
};

// The start offset of every line of a text.
class LineIndex {
public:
    explicit LineIndex(std::string_view text);
    size_t LineCount() const { return starts_.size(); }
    // The bytes of the line, without its LF (a CR before it stays).
    std::string_view Line(std::string_view text, size_t line) const;
    // The byte offset of a position; a line past the end gives the end of the
    // text and a character past the line's end the end of the line.
    size_t Offset(std::string_view text, Position position, PositionUnits units) const;
    // The position of a byte offset within the text.
    Position PositionOf(std::string_view text, size_t offset, PositionUnits units) const;

private:
    std::vector<size_t> starts_;
};

// Units that the bytes of a line before `byteColumn` take.
uint32_t UnitsBefore(std::string_view line, size_t byteColumn, PositionUnits units);
// The byte column at `units` units into the line (its end when beyond).
size_t ByteColumn(std::string_view line, uint32_t units, PositionUnits unitsKind);

}  // namespace vexa::lsp
