// The exclusive file lock: a second holder waits for the first, a file
// replaced while a holder waited is the one locked in the end, and a file
// that cannot be opened says why.
#include "files/file_lock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "support/test_support.h"

namespace vexa::test {
namespace {

ino_t InodeOf(NativeFile fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? info.st_ino : 0;
}

TEST(FileLock, ASecondHolderWaitsAndEndsWithTheFileThatReplacedTheLockedOne) {
    ScratchDir dir;
    const std::string path = dir.Write("target.bin", "OLD");
    std::string reason;
    FileLock first;
    ASSERT_TRUE(first.LockPath(path, reason)) << reason;

    std::atomic<bool> granted = false;
    FileLock second;
    bool secondOk = false;
    std::thread waiter([&] {
        std::string why;
        secondOk = second.LockPath(path, why);
        granted = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(granted) << "the lock was granted twice";

    // The first holder replaces the file under its name, then lets go.
    const std::string fresh = dir.Write("fresh.bin", "NEW");
    std::filesystem::rename(fresh, path);
    struct stat now {};
    ASSERT_EQ(::stat(path.c_str(), &now), 0);
    first.Unlock();
    waiter.join();
    ASSERT_TRUE(secondOk);
    EXPECT_EQ(InodeOf(second.File()), now.st_ino);
}

TEST(FileLock, AFileThatCannotBeOpenedIsNotLockedAndSaysWhy) {
    ScratchDir dir;
    FileLock lock;
    std::string reason;
    EXPECT_FALSE(lock.LockPath(dir.File("missing.bin"), reason, "missing.bin"));
    EXPECT_EQ(reason, "missing.bin: No such file or directory");
    EXPECT_FALSE(lock.Held());
}

}  // namespace
}  // namespace vexa::test
