// The instruction table as data, and the mnemonic lookups over it.
#include "isa/instruction_table.h"

#include <bit>
#include <cstring>

#include "isa/byte_flags.h"

namespace vexa {

// The rows that other code names must stay where their names say.
static_assert(InstructionTable[kRowLUI].name == "LUI" && InstructionTable[kRowZERO].name == "ZERO");
static_assert(InstructionTable[kRowLB].name == "LB" && InstructionTable[kRowLWR].name == "LWR");
static_assert(InstructionTable[kRowLWL].name == "LWL" && InstructionTable[kRowNOOP].name == "NOOP");

namespace {

// Every mnemonic has at most 8 bytes, so a name packs into one integer.
constexpr size_t kLongestName = 8;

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
constexpr MnemonicIndex kMnemonicIndex;

// The row of the name of `length` bytes (1 to 8) at `text`, read as one
// integer from eight readable bytes; little-endian hosts only. The first byte
// of the text is the lowest of the integer and the highest of the key.
uint32_t FindInChunk(const char* text, size_t length) {
    uint64_t chunk = 0;
    std::memcpy(&chunk, text, sizeof chunk);
    return kMnemonicIndex.Find(__builtin_bswap64(chunk) >> (8 * (kLongestName - length)));
}

}  // namespace

uint32_t FindMnemonic(std::string_view line) {
    // The key of the text before the first space; a name that is longer than
    // any mnemonic, or that holds a zero byte, is none. A key packs the bytes
    // of a name one below the other, and no mnemonic holds a zero byte: a
    // name with a zero byte after its first byte has the key of no mnemonic,
    // so only a zero first byte (which the key would drop: "\0ADD" packs as
    // "ADD") needs to be looked for.
    if (!line.empty() && line.front() == '\0') return kEndMarkerIndex;
    if constexpr (std::endian::native == std::endian::little) {
        // A line of eight bytes or more is read as one integer, searched at
        // once for its first space.
        static_assert(kLongestName == sizeof(uint64_t), "a name must fill one integer at most");
        if (line.size() >= kLongestName) {
            uint64_t chunk = 0;
            std::memcpy(&chunk, line.data(), sizeof chunk);
            const uint64_t spaces = ByteFlags(chunk, ' ');
            const size_t length = spaces != 0 ? static_cast<size_t>(std::countr_zero(spaces)) / 8 : kLongestName;
            if (length == 0) return kEndMarkerIndex;
            if (length == kLongestName && line.size() > kLongestName && line[kLongestName] != ' ') return kEndMarkerIndex;
            return FindInChunk(line.data(), length);
        }
    }
    uint64_t key = 0;
    size_t length = 0;
    for (; length < line.size() && line[length] != ' '; ++length) {
        if (length == kLongestName) return kEndMarkerIndex;
        key = (key << 8) | static_cast<unsigned char>(line[length]);
    }
    if (length == 0) return kEndMarkerIndex;
    return kMnemonicIndex.Find(key);
}

uint32_t FindMnemonicOfLength(const char* text, size_t length) {
    // As FindMnemonic, once the first space is found.
    if (length == 0 || length > kLongestName || text[0] == '\0') return kEndMarkerIndex;
    if constexpr (std::endian::native == std::endian::little) return FindInChunk(text, length);
    return FindMnemonic({text, length});
}

}  // namespace vexa
