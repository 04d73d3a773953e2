// Eight bytes of text read as one little-endian integer, searched for a byte
// all at once: the high bit of every byte that equals the one sought. The
// lowest flag is exact (borrows only ever flag bytes above a true match), and
// an integer without the byte has no flag.
#pragma once

#include <cstdint>

namespace vexa {

inline constexpr uint64_t kEveryByteOne = 0x0101010101010101u;

// The zero bytes of `x`.
constexpr uint64_t ZeroByteFlags(uint64_t x) { return (x - kEveryByteOne) & ~x & (kEveryByteOne * 0x80); }

// The bytes of `chunk` that equal `c`.
constexpr uint64_t ByteFlags(uint64_t chunk, char c) {
    return ZeroByteFlags(chunk ^ (kEveryByteOne * static_cast<unsigned char>(c)));
}

}  // namespace vexa
