// An exclusive lock on a file, held by its owner and released with it. Other
// processes that ask for the same lock wait until it is released, so that
// read-modify-write cycles of one file queue instead of overwriting each
// other's changes. The lock is advisory: it binds only those who take it.
// On POSIX it is a flock on the file. On Windows, where a file that is open
// cannot be renamed over, it is a named mutex of the file's final path,
// which no open file needs (and, for Lock, LockFileEx on the file as well),
// so that a file locked by its path can still be replaced; the lock then
// belongs to the thread that took it.
#pragma once

#include <string>
#include <string_view>

namespace vexa {

#ifdef _WIN32
using NativeFile = void*;  // a HANDLE
inline void* const kNoFile = reinterpret_cast<void*>(-1);  // INVALID_HANDLE_VALUE
#else
using NativeFile = int;    // a file descriptor
inline constexpr int kNoFile = -1;
#endif

class FileLock {
public:
    FileLock() = default;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // Locks a file that the caller keeps open for as long as the lock is
    // held, waiting for other holders. False with "PATH: what the system
    // said" in `reason` (`path` only names the file in the message).
    bool Lock(NativeFile file, std::string_view path, std::string& reason);
    // Locks the file at `path`, which must exist. A file that was replaced
    // under its name while the lock was awaited is let go and the new file
    // locked, so that the lock always belongs to the file the path names
    // when it is granted. `shownAs`, when given, names the file in the
    // reason instead of `path`.
    bool LockPath(std::string_view path, std::string& reason, std::string_view shownAs = {});

    bool Held() const { return held_; }
    // The file the lock is on, or the invalid value (also for a lock taken
    // by its path on Windows, which keeps no file open).
    NativeFile File() const { return file_; }
    void Unlock();

private:
    NativeFile file_ = kNoFile;
    bool held_ = false;
    bool owned_ = false;  // opened by LockPath: closed with the lock
#ifdef _WIN32
    void* mutex_ = nullptr;  // the named mutex of the file's path
#endif
};

}  // namespace vexa
