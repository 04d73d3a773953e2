// Records that the passes hand on to each other: parsed instructions,
// variables, patches, pointer initialisers and user information lines.
#pragma once

#include <cstdint>
#include <string>

namespace vexa {

// One parsed instruction, filled by the operand parsers and packed by EncodeWord.
struct InstructionRecord {
    uint32_t index = 0;
    uint32_t regcount = 0;
    int32_t op1 = 0;
    int32_t op2 = 0;
    int32_t op3 = 0;
    bool pending = false;
    std::string symbol;

    void Reset() {
        index = 0;
        regcount = 0;
        op1 = op2 = op3 = 0;
        pending = false;
        symbol.clear();
    }
};

enum VariableType : uint32_t {
    kByteVariable = 1,
    kWordVariable = 2,
    kDwordVariable = 4,
    kStringVariable = 5,
    kIncludedFile = 6,
};

struct VariableRecord {
    std::string name;
    uint32_t value = 0;
    std::string text;
    uint32_t type = 0;
    uint32_t size = 0;
    int32_t line = 0;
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
    uint32_t type = 0;
    uint32_t address = 0;
    uint32_t value = 0;
    uint32_t width = 0;
    uint32_t count = 0;
    int32_t line = 0;
};

struct PointerInitRecord {
    std::string text;
    int32_t line = 0;
};

struct UserInfoRecord {
    std::string text;
    std::string sourcePath;
    int32_t line = 0;
};

}  // namespace vexa
