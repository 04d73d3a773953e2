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

namespace register_slots {
inline constexpr std::array<std::string_view, 32> kNames = {
    "zr", "at", "v0", "v1", "a0", "a1", "a2", "a3",  //
    "t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7",  //
    "s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7",  //
    "t8", "t9", "k0", "k1", "gp", "sp", "fp", "ra",
};

// Every register name has two bytes.
constexpr uint32_t PairKey(std::string_view name) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(name[0])) << 8) | static_cast<unsigned char>(name[1]);
}

// The register of a two-byte key, in a table indexed by a small hash of the
// key: each slot holds the key of its register above the register's number,
// so that a lookup compares the key in the slot it reads. A free slot holds
// a key no text has. The hash keeps the names apart, which
// registers_keywords.cpp checks.
constexpr size_t kSlots = 128;
constexpr size_t Slot(uint32_t key) { return ((key * 0x9E3779B1u) >> 20) & (kSlots - 1); }
constexpr uint32_t kFreeSlot = ~0u;
constexpr uint32_t SlotEntry(uint32_t key, uint32_t number) { return (key << 8) | number; }

inline constexpr std::array<uint32_t, kSlots> kTable = [] {
    std::array<uint32_t, kSlots> table{};
    table.fill(kFreeSlot);
    for (uint32_t i = 0; i < kNames.size(); ++i) {
        const size_t slot = Slot(PairKey(kNames[i]));
        // A second name in one slot marks the slot as shared (0), which
        // registers_keywords.cpp refuses.
        table[slot] = table[slot] == kFreeSlot ? SlotEntry(PairKey(kNames[i]), i) : 0;
    }
    return table;
}();
}  // namespace register_slots

// Register number of the text, or -1. Inline: the reader asks it for
// nearly every operand.
inline int32_t RegisterNumber(std::string_view text) {
    if (text.size() != 2) return -1;
    const uint32_t key = register_slots::PairKey(text);
    const uint32_t entry = register_slots::kTable[register_slots::Slot(key)];
    if ((entry >> 8) != key) return -1;
    return static_cast<int32_t>(entry & 0xFF);
}
// Register number of the text, or -1 after marking the register error of the
// current position (build kind, the given line). Counts the operand in regIndex.
int32_t FindRegister(std::string_view text, errStruct& err, int32_t line);
// The same for a register operand already read: `number` is the register it
// names, or -1. Inline: the operand rules count every register by it.
inline int32_t CountRegister(int32_t number, errStruct& err, int32_t line) {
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
// Register number or -1; counts a match in regIndex and marks nothing.
int32_t ProbeRegister(std::string_view text, errStruct& err);
inline int32_t ProbeRegister(int32_t number, errStruct& err) {
    if (number >= 0) ++err.regIndex;
    return number;
}
// Keyword index of the line's first word, or kNoKeyword.
int32_t FindKeyword(std::string_view line);

}  // namespace vexa
