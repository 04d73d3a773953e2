// The code a build writes: its words in emission order, least significant
// byte first, as the output writer writes them (a new image takes the bytes
// over without a copy), and, when asked for, the store line of each word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "assembler/byte_buffer.h"

namespace vexa {

struct CodeWords {
    ByteBuffer bytes;
    uint32_t count = 0;
    // For listings and editors: the store line of each word, or empty.
    std::vector<uint32_t> lines;

    uint32_t Word(size_t i) const {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.Data() + 4 * i);
        return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
               (static_cast<uint32_t>(b[3]) << 24);
    }
};

}  // namespace vexa
