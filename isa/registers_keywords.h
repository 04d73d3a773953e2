// The register names and the directive keywords, and their lookups.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "isa/err_struct.h"

namespace vexa {

extern const std::array<std::string_view, 32> RegisterTable;
extern const std::array<std::string_view, 21> KeywordTable;

enum Keyword : int32_t {
    kConst = 0, kFaddr = 1, kByte = 2, kWord = 3, kDword = 4,
    kPtci = 5, kPtcb = 6, kPtcw = 7, kPtcd = 8, kPtcm = 9, kPtcs = 10, kPtcf = 11,
    kString = 12, kGetAdr = 13, kCodeStart = 14, kVariables = 15, kCodeLimit = 16,
    kVariablesLimit = 17, kFileIndex = 18, kUserInfo = 19, kBinc = 20,
    kNoKeyword = 22,
};

// Register number of the text, or -1.
int32_t RegisterNumber(std::string_view text);
// Register number of the text, or -1 after marking the register error of the
// current position (build kind, the given line). Counts the operand in regIndex.
int32_t FindRegister(std::string_view text, errStruct& err, int32_t line);
// Register number or -1; counts a match in regIndex and marks nothing.
int32_t ProbeRegister(std::string_view text, errStruct& err);
// Keyword index of the line's first word, or kNoKeyword.
int32_t FindKeyword(std::string_view line);

}  // namespace vexa
