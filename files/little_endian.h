// Numbers as the R3000A keeps them in memory: least significant byte first.
#pragma once

#include <cstdint>
#include <string>

namespace vexa {

// Appends the low `count` bytes of `value`.
inline void AppendLittleEndian(std::string& out, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The 32-bit number whose four bytes start at `bytes`.
inline uint32_t ReadLittleEndian32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

}  // namespace vexa
