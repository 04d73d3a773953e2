// The variables of a build by name, for the steps that find a variable by the
// name a line writes: one sorted array, built once and only read after.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "assembler/records.h"

namespace vexa {

class VariableIndex {
public:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    explicit VariableIndex(const std::vector<VariableRecord>& variables);

    // The position in the variables of the first one of that name, or kNone.
    size_t Find(std::string_view name) const;

private:
    std::vector<std::pair<std::string_view, size_t>> byName_;
};

}  // namespace vexa
