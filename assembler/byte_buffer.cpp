/*
 * Sizes one owned block of bytes: a request within the capacity changes just the size, while a
 * larger one takes a new block.
 */
#include "assembler/byte_buffer.h"

#include <algorithm>
#include <cstring>

namespace vexa {

void ByteBuffer::SetUnwritten(size_t size, size_t capacity) {
    capacity = std::max(size, capacity);
    if (capacity > capacity_) {
        // The old bytes are dropped, not copied, since the caller writes the whole content.
        bytes_ = std::make_unique_for_overwrite<char[]>(capacity);
        capacity_ = capacity;
    }
    size_ = size;
}

void ByteBuffer::Resize(size_t size) {
    if (size > capacity_) {
        std::unique_ptr<char[]> grown = std::make_unique_for_overwrite<char[]>(size);
        if (size_ != 0) std::memcpy(grown.get(), bytes_.get(), size_);
        bytes_ = std::move(grown);
        capacity_ = size;
    }
    if (size > size_) std::memset(bytes_.get() + size_, 0, size - size_);
    size_ = size;
}

void ByteBuffer::Clear() {
    bytes_.reset();
    size_ = 0;
    capacity_ = 0;
}

}  // namespace vexa
