// Numbers as the R3000A keeps them in memory: least significant byte first.
#pragma once

#include <cstdint>
#include <string>

namespace vexa {

// Appends the low `count` bytes of `value`.
inline void AppendLittleEndian(std::string& out, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace vexa
