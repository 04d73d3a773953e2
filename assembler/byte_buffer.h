// Bytes whose size is set without clearing them first. The code pass writes
// every byte of the code itself, each module's words on the thread that
// encodes them, so the pages of the code are first touched side by side
// instead of all being cleared beforehand by one thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace vexa {

class ByteBuffer {
public:
    // `size` bytes that the caller writes, with room for `capacity`.
    void SetUnwritten(size_t size, size_t capacity);
    // Shrinks, or grows with zero bytes.
    void Resize(size_t size);
    void Clear();

    char* Data() { return bytes_.get(); }
    const char* Data() const { return bytes_.get(); }
    size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    std::string_view View() const { return {bytes_.get(), size_}; }

private:
    std::unique_ptr<char[]> bytes_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace vexa
