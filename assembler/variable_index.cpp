/*
 * Pairs each variable's name with its position and sorts the pairs, so that a lookup is a binary
 * search.
 */
#include "assembler/variable_index.h"

#include <algorithm>

namespace vexa {

VariableIndex::VariableIndex(const std::vector<VariableRecord>& variables) {
    byName_.reserve(variables.size());
    for (size_t i = 0; i < variables.size(); ++i) byName_.emplace_back(variables[i].name, i);
    // Names in order, and among equal names the first declared first.
    std::sort(byName_.begin(), byName_.end());
}

size_t VariableIndex::Find(std::string_view name) const {
    // Only names are compared, so duplicates give the lowest position: b, a, b sorts to (a,1),
    // (b,0), (b,2), and b finds 0.
    const auto at = std::lower_bound(byName_.begin(), byName_.end(), name,
                                     [](const std::pair<std::string_view, size_t>& entry, std::string_view key) {
                                         return entry.first < key;
                                     });
    // For an absent name the search stops at a greater one or at the end.
    return at != byName_.end() && at->first == name ? at->second : kNone;
}

}  // namespace vexa
