// Register and keyword tables as data.
#include "isa/registers_keywords.h"

#include <bit>

#include "isa/instruction_table.h"

namespace vexa {

const std::array<std::string_view, 32> RegisterTable = register_slots::kNames;

constexpr std::array<std::string_view, 21> KeywordTable = {
    "const", "faddr", "byte", "word", "dword", "ptci", "ptcb", "ptcw", "ptcd", "ptcm", "ptcs",
    "ptcf", "string", "get_adr", "code_start", "variables", "code_limit", "variables_limit", "file_index",
    "user_info", "binc",
};

namespace {

// For each lower-case letter, the keywords that begin with it (bit i for
// keyword i): a line is compared only with those.
constexpr std::array<uint32_t, 26> kKeywordsByFirstLetter = [] {
    std::array<uint32_t, 26> masks{};
    for (size_t i = 0; i < KeywordTable.size(); ++i) masks[static_cast<size_t>(KeywordTable[i][0] - 'a')] |= 1u << i;
    return masks;
}();

constexpr bool RegisterSlotsApart() {
    size_t filled = 0;
    for (uint32_t entry : register_slots::kTable) {
        if (entry == 0) return false;
        if (entry != register_slots::kFreeSlot) ++filled;
    }
    return filled == register_slots::kNames.size();
}
static_assert(RegisterSlotsApart(), "two register names share a slot");
}  // namespace

int32_t FindRegister(std::string_view text, errStruct& err, int32_t line) {
    return CountRegister(RegisterNumber(text), err, line);
}

int32_t ProbeRegister(std::string_view text, errStruct& err) { return ProbeRegister(RegisterNumber(text), err); }

int32_t FindKeyword(std::string_view line) {
    // Every keyword begins with a lower-case letter; instruction lines do not.
    if (line.empty() || line.front() < 'a' || line.front() > 'z') return kNoKeyword;
    const std::string_view word = line.substr(0, MnemonicLength(line));
    // Lowest bit first: the table's order.
    for (uint32_t candidates = kKeywordsByFirstLetter[static_cast<size_t>(line.front() - 'a')]; candidates != 0;
         candidates &= candidates - 1) {
        const int i = std::countr_zero(candidates);
        if (KeywordTable[static_cast<size_t>(i)] == word) return i;
    }
    return kNoKeyword;
}

}  // namespace vexa
