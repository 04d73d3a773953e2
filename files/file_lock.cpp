// Exclusive file locks: flock on POSIX, LockFileEx on Windows.
#include "files/file_lock.h"

#include <cerrno>
#include <utility>

#include "files/paths.h"

#ifdef _WIN32
#include "files/windows_files.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vexa {
namespace {

#ifdef _WIN32
// The lock covers one byte far past any end of file: Windows locks are
// enforced on reads and writes, and this byte is never read or written,
// while every process that locks the file asks for the same one.
constexpr DWORD kLockOffsetLow = 0xFFFFFFFFu;
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFFu;

OVERLAPPED LockPlace() {
    OVERLAPPED place{};
    place.Offset = kLockOffsetLow;
    place.OffsetHigh = kLockOffsetHigh;
    return place;
}

bool TakeLock(HANDLE file) {
    OVERLAPPED place = LockPlace();
    return ::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &place) != 0;
}

void DropLock(HANDLE file) {
    OVERLAPPED place = LockPlace();
    ::UnlockFileEx(file, 0, 1, 0, &place);
}

void CloseFile(HANDLE file) { ::CloseHandle(file); }

HANDLE OpenForLock(std::string_view path, std::string_view name, std::string& reason) {
    const HANDLE file = OpenShared(path, GENERIC_READ, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) reason = SystemReason(name, ErrnoOfLastError());
    return file;
}

// The file the path names now is the one that was locked.
bool StillNamed(HANDLE file, std::string_view path) {
    const std::optional<FileIdentity> now = IdentityOf(path);
    const std::optional<FileIdentity> locked = IdentityOfHandle(file);
    return now && locked && *now == *locked;
}
#else
bool TakeLock(int fd) {
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

void DropLock(int fd) { ::flock(fd, LOCK_UN); }

void CloseFile(int fd) { ::close(fd); }

int OpenForLock(std::string_view path, std::string_view name, std::string& reason) {
    // O_NONBLOCK: a FIFO does not wait for a writer here.
    const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) reason = SystemReason(name, errno);
    return fd;
}

bool StillNamed(int fd, std::string_view path) {
    struct stat now {};
    struct stat locked {};
    return ::stat(NativePath(path).c_str(), &now) == 0 && ::fstat(fd, &locked) == 0 && now.st_dev == locked.st_dev &&
           now.st_ino == locked.st_ino;
}
#endif

int LockError() {
#ifdef _WIN32
    return ErrnoOfLastError();
#else
    return errno;
#endif
}

}  // namespace

FileLock::FileLock(FileLock&& other) noexcept
    : file_(std::exchange(other.file_, kNoFile)),
      held_(std::exchange(other.held_, false)),
      owned_(std::exchange(other.owned_, false)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        Unlock();
        file_ = std::exchange(other.file_, kNoFile);
        held_ = std::exchange(other.held_, false);
        owned_ = std::exchange(other.owned_, false);
    }
    return *this;
}

FileLock::~FileLock() { Unlock(); }

void FileLock::Unlock() {
    if (held_) DropLock(file_);
    if (owned_) CloseFile(file_);
    file_ = kNoFile;
    held_ = false;
    owned_ = false;
}

bool FileLock::Lock(NativeFile file, std::string_view path, std::string& reason) {
    Unlock();
    if (!TakeLock(file)) {
        reason = SystemReason(path, LockError());
        return false;
    }
    file_ = file;
    held_ = true;
    return true;
}

bool FileLock::LockPath(std::string_view path, std::string& reason, std::string_view shownAs) {
    Unlock();
    const std::string_view name = shownAs.empty() ? path : shownAs;
    while (true) {
        const NativeFile file = OpenForLock(path, name, reason);
        if (file == kNoFile) return false;
        if (!TakeLock(file)) {
            reason = SystemReason(name, LockError());
            CloseFile(file);
            return false;
        }
        if (StillNamed(file, path)) {
            file_ = file;
            held_ = true;
            owned_ = true;
            return true;
        }
        // Replaced while we waited: the lock of the old file guards nothing.
        DropLock(file);
        CloseFile(file);
    }
}

}  // namespace vexa
