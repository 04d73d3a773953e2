// The code buffer: set to a size without clearing, grown with zero bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "assembler/byte_buffer.h"

namespace vexa::test {
namespace {

TEST(ByteBuffer, GrowsWithZeroBytesAndKeepsWhatWasWritten) {
    ByteBuffer b;
    b.SetUnwritten(4, 16);
    std::memcpy(b.Data(), "ABCD", 4);
    b.Resize(8);  // within the room
    EXPECT_EQ(b.View(), std::string("ABCD\0\0\0\0", 8));
    b.Resize(40);  // beyond it
    EXPECT_EQ(b.View(), std::string("ABCD", 4) + std::string(36, '\0'));
    b.Resize(2);
    b.Resize(5);  // the bytes given up by the shrink come back as zeros
    EXPECT_EQ(b.View(), std::string("AB\0\0\0", 5));
    b.Clear();
    EXPECT_TRUE(b.Empty());
    b.Resize(3);
    EXPECT_EQ(b.View(), std::string(3, '\0'));
}

}  // namespace
}  // namespace vexa::test
