// The label rule shared by the statement reader and the ptci patches.
#pragma once

#include "isa/instruction_table.h"
#include "isa/line_syntax.h"

namespace vexa {

// True when the line's mnemonic is a pseudo-instruction or a load or store:
// such a line is never read for a label.
inline bool TakesQueuedRecord(uint32_t row) {
    const char syntax = InstructionTable[row].syntax;
    return syntax == kShapePseudo || syntax == kShapeLoadStore;
}

// The label at the front of the line, if any: the text before the ':' of
// its first token. `rest` receives the text after the ':', `row` the row of
// the line's mnemonic.
inline bool FrontLabel(std::string_view text, std::string_view& label, std::string_view& rest, uint32_t& row) {
    row = FindMnemonic(text);
    // A known mnemonic is the line's first token (its name has no separator
    // and no ':'), so such a line starts with no label.
    if (row != kEndMarkerIndex) return false;
    std::string_view scan = text;
    const std::string_view token = NextToken(scan);
    size_t colon = 0;
    while (colon < token.size() && token[colon] != ':') ++colon;
    if (colon == token.size()) return false;
    label = token.substr(0, colon);
    const size_t end = static_cast<size_t>(token.data() - text.data()) + colon + 1;
    rest = text.substr(end);
    return true;
}

inline std::string_view WithoutLeadingSpaces(std::string_view text) {
    size_t spaces = 0;
    while (spaces < text.size() && text[spaces] == ' ') ++spaces;
    return text.substr(spaces);
}

inline bool IsBlankOrComment(std::string_view text) { return text.empty() || text.front() == '#' || text.front() == ';'; }

template <typename OnLabel>
std::string_view TakeLabels(std::string_view text, OnLabel onLabel, uint32_t& row) {
    std::string_view label;
    std::string_view rest;
    while (FrontLabel(text, label, rest, row)) {
        onLabel(label);
        text = WithoutLeadingSpaces(rest);
        if (IsBlankOrComment(text)) return {};
    }
    return text;
}

}  // namespace vexa
