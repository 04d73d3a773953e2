// Records that the passes hand on to each other: variables, patches,
// pointer initialisers and user information lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vexa {

enum VariableType : uint32_t {
    kByteVariable = 1,
    kWordVariable = 2,
    kDwordVariable = 4,
    kStringVariable = 5,
    kIncludedFile = 6,
};

struct VariableRecord {
    std::string_view name;  // a view into the source
    uint32_t value = 0;
    std::string text;
    uint32_t type = 0;
    uint32_t size = 0;
    int32_t line = 0;
    int32_t column = 0;     // of the name, from 1 (0 for none)
    int32_t endColumn = 0;  // after the name
};

enum PatchType : uint32_t {
    kPatchInstruction = 0,  // ptci
    kPatchByte = 1,         // ptcb
    kPatchWord = 2,         // ptcw
    kPatchFill = 3,         // ptcm
    kPatchDword = 4,        // ptcd
    kPatchString = 5,       // ptcs
    kPatchFile = 6,         // ptcf
};

struct PatchRecord {
    std::string text;
    int32_t textColumn = 0;  // where the text begins in its line, from 0
    uint32_t type = 0;
    uint32_t address = 0;
    uint32_t value = 0;
    uint32_t width = 0;
    uint32_t count = 0;
    int32_t line = 0;
};

struct PointerInitRecord {
    std::string_view text;  // the line after the keyword, a view into the source
    int32_t line = 0;
    int32_t textColumn = 0;  // where the text begins in its line, from 0
};

struct UserInfoRecord {
    std::string text;
    std::string sourcePath;
    int32_t line = 0;
};

}  // namespace vexa
