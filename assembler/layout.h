// Where a build's code and variables go: the layout directives as the layout
// pass read them, with the size of the variables once they are placed. Final
// once the passes have run; the writers read it and change nothing in it.
#pragma once

#include <cstdint>

namespace vexa {

// RAM address that offset 0 of the file stands for when no file_index is given.
constexpr uint32_t kDefaultFileIndex = 0xF800;

// An address without its segment bits.
constexpr uint32_t PlainAddress(uint32_t address) { return address & 0x0FFFFFFFu; }

struct Layout {
    uint32_t codeStart = 0;
    uint32_t fileIndex = kDefaultFileIndex;  // always plain
    uint32_t variablesStart = 0;
    uint32_t codeLimit = 0;
    uint32_t variablesLimit = 0;
    uint32_t variablesSize = 0;
    bool codeStartGiven = false;
    bool variablesStartGiven = false;
    bool fileIndexGiven = false;
    bool codeLimitGiven = false;
    bool variablesLimitGiven = false;
    int32_t fileIndexLine = -1;  // store line of the file_index directive

    constexpr uint32_t PlainCodeStart() const { return PlainAddress(codeStart); }
    constexpr uint32_t PlainVariablesStart() const { return PlainAddress(variablesStart); }
    // No variables start was given, or one that is 0 without its segment
    // bits: the variables follow the code.
    constexpr bool VariablesFollowCode() const { return PlainVariablesStart() == 0; }
};

}  // namespace vexa
