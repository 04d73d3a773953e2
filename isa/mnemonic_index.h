// The mnemonic index: a lookup of a mnemonic's row by its name in one read
// of a table that is built when the program is compiled. Inline, for the
// statement reader looks up the first word of nearly every line.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "isa/instruction_table.h"

namespace vexa {
namespace mnemonic_index {

// Every mnemonic has at most 8 bytes, so a name packs into one integer.
inline constexpr size_t kLongestName = 8;

constexpr uint64_t NameKey(std::string_view name) {
    uint64_t key = 0;
    for (char c : name) key = (key << 8) | static_cast<unsigned char>(c);
    return key;
}

// A hash of the rows below the end marker in which every name has a slot of
// its own (the multiplier was chosen for it, and the constructor checks it):
// a lookup reads one slot. A free slot holds key 0, which no name has (every
// name has a first byte, and it is never zero).
class MnemonicIndex {
public:
    constexpr MnemonicIndex() {
        for (uint32_t i = 0; i < kEndMarkerIndex; ++i) {
            const uint64_t key = NameKey(InstructionTable[i].name);
            const size_t slot = Slot(key);
            // Not a constant expression, so the index cannot be built when
            // two names share a slot.
            if (keys_[slot] != 0) throw "two mnemonics share a slot";
            keys_[slot] = key;
            rows_[slot] = static_cast<uint8_t>(i);
        }
    }
    constexpr uint32_t Find(uint64_t key) const {
        const size_t slot = Slot(key);
        return keys_[slot] == key ? rows_[slot] : kEndMarkerIndex;
    }

private:
    static constexpr size_t kSlots = 512;
    static constexpr size_t Slot(uint64_t key) { return static_cast<size_t>((key * 0xB7E9DB147ACE97A5ull) >> 55); }
    std::array<uint64_t, kSlots> keys_{};
    std::array<uint8_t, kSlots> rows_{};
};

// Built when the program is compiled: a lookup needs no first-use guard.
inline constexpr MnemonicIndex kMnemonicIndex;

// The row of the name of `length` bytes (1 to 8) at `text`, read as one
// integer from eight readable bytes; little-endian hosts only. The first byte
// of the text is the lowest of the integer and the highest of the key.
inline uint32_t FindInChunk(const char* text, size_t length) {
    uint64_t chunk = 0;
    std::memcpy(&chunk, text, sizeof chunk);
    return kMnemonicIndex.Find(__builtin_bswap64(chunk) >> (8 * (kLongestName - length)));
}

}  // namespace mnemonic_index

// The row of the line's mnemonic, as FindMnemonic finds it, for a line whose
// first space (or end) a reader has found already: `length` bytes come before
// it, and eight bytes from `text` can be read.
inline uint32_t FindMnemonicOfLength(const char* text, size_t length) {
    // As FindMnemonic, once the first space is found.
    if (length == 0 || length > mnemonic_index::kLongestName || text[0] == '\0') return kEndMarkerIndex;
    if constexpr (std::endian::native == std::endian::little) return mnemonic_index::FindInChunk(text, length);
    return FindMnemonic({text, length});
}

}  // namespace vexa
