// Register and keyword tables as data.
#include "isa/registers_keywords.h"

#include "isa/instruction_table.h"

namespace vexa {

const std::array<std::string_view, 32> RegisterTable = {
    "zr", "at", "v0", "v1", "a0", "a1", "a2", "a3",  //
    "t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7",  //
    "s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7",  //
    "t8", "t9", "k0", "k1", "gp", "sp", "fp", "ra",
};

const std::array<std::string_view, 21> KeywordTable = {
    "const", "faddr", "byte", "word", "dword", "ptci", "ptcb", "ptcw", "ptcd", "ptcm", "ptcs",
    "ptcf", "string", "get_adr", "code_start", "variables", "code_limit", "variables_limit", "file_index",
    "user_info", "binc",
};

namespace {
// Every register name has two bytes.
constexpr uint32_t PairKey(std::string_view name) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(name[0])) << 8) | static_cast<unsigned char>(name[1]);
}

}  // namespace

int32_t RegisterNumber(std::string_view text) {
    static const auto keys = [] {
        std::array<uint32_t, 32> k{};
        for (size_t i = 0; i < k.size(); ++i) k[i] = PairKey(RegisterTable[i]);
        return k;
    }();
    if (text.size() != 2) return -1;
    const uint32_t key = PairKey(text);
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t FindRegister(std::string_view text, errStruct& err, int32_t line) {
    int32_t number = RegisterNumber(text);
    if (number < 0) {
        err.kind = kBuildError;
        err.line = line;
        if (err.regIndex == 0) err.reg1Error = 1;
        if (err.regIndex == 1) err.reg2Error = 1;
        if (err.regIndex == 2) err.reg3Error = 1;
    }
    ++err.regIndex;
    return number;
}

int32_t ProbeRegister(std::string_view text, errStruct& err) {
    int32_t number = RegisterNumber(text);
    if (number >= 0) ++err.regIndex;
    return number;
}

int32_t FindKeyword(std::string_view line) {
    // Every keyword begins with a lower-case letter; instruction lines do not.
    if (line.empty() || line.front() < 'a' || line.front() > 'z') return kNoKeyword;
    std::string_view word = line.substr(0, MnemonicLength(line));
    for (size_t i = 0; i < KeywordTable.size(); ++i) {
        if (KeywordTable[i] == word) return static_cast<int32_t>(i);
    }
    return kNoKeyword;
}

}  // namespace vexa
