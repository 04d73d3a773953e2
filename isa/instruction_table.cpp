// The instruction table as data, and the mnemonic lookups over it.
#include "isa/instruction_table.h"

#include <bit>
#include <cstring>

#include "isa/byte_flags.h"
#include "isa/mnemonic_index.h"

namespace vexa {

using mnemonic_index::kLongestName;

// The rows that other code names must stay where their names say.
static_assert(InstructionTable[kRowLUI].name == "LUI" && InstructionTable[kRowZERO].name == "ZERO");
static_assert(InstructionTable[kRowLB].name == "LB" && InstructionTable[kRowLWR].name == "LWR");
static_assert(InstructionTable[kRowLWL].name == "LWL" && InstructionTable[kRowNOOP].name == "NOOP");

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
            if (length == kLongestName && line.size() > kLongestName && line[kLongestName] != ' ') {
                return kEndMarkerIndex;
            }
            return mnemonic_index::FindInChunk(line.data(), length);
        }
    }
    uint64_t key = 0;
    size_t length = 0;
    for (; length < line.size() && line[length] != ' '; ++length) {
        if (length == kLongestName) return kEndMarkerIndex;
        key = (key << 8) | static_cast<unsigned char>(line[length]);
    }
    if (length == 0) return kEndMarkerIndex;
    return mnemonic_index::kMnemonicIndex.Find(key);
}

}  // namespace vexa
