// The names of a const or faddr line: names and values alternate, separated
// by spaces and commas, up to the ';'.
#pragma once

#include <cstddef>
#include <string_view>

namespace vexa {

// Calls `visit` with each name of `text` until it returns true; the name it
// stopped at, or an empty view.
template <typename Visit>
std::string_view FindConstantName(std::string_view text, Visit visit) {
    bool namePosition = true;
    size_t i = 0;
    while (i < text.size() && text[i] != ';') {
        if (text[i] == ' ' || text[i] == ',') {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != ',' && text[end] != ';') ++end;
        const std::string_view token = text.substr(i, end - i);
        if (namePosition && visit(token)) return token;
        namePosition = !namePosition;
        i = end;
    }
    return {};
}

}  // namespace vexa
