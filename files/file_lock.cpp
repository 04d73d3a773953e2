// Exclusive file locks: flock on POSIX; a named mutex of the file's final
// path, with LockFileEx on a locked handle, on Windows.
#include "files/file_lock.h"

#include <cerrno>
#include <utility>

#include "files/paths.h"

#ifdef _WIN32
#include <cstdio>
#include <vector>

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
// LockFileEx covers one byte far past any end of file: Windows locks are
// enforced on reads and writes, and this byte is never read or written.
OVERLAPPED LockPlace() {
    OVERLAPPED place{};
    place.Offset = 0xFFFFFFFFu;
    place.OffsetHigh = 0x7FFFFFFFu;
    return place;
}

// "vexa-file-lock-" and a hash of the file's whole path in lower case: the
// same name for every spelling of the path, short enough for any path.
std::wstring MutexName(std::wstring path, const wchar_t* space) {
    // The final path of a handle starts with \\?\ (or \\?\UNC\ for \\server).
    if (path.starts_with(L"\\\\?\\UNC\\")) {
        path = L"\\\\" + path.substr(8);
    } else if (path.starts_with(L"\\\\?\\")) {
        path = path.substr(4);
    }
    if (!path.empty()) ::CharLowerBuffW(path.data(), static_cast<DWORD>(path.size()));
    uint64_t hash = 14695981039346656037ull;
    for (wchar_t unit : path) hash = (hash ^ static_cast<uint64_t>(unit)) * 1099511628211ull;
    wchar_t name[64];
    std::swprintf(name, 64, L"%lsvexa-file-lock-%016llx", space, static_cast<unsigned long long>(hash));
    return name;
}

// The mutex of the file at a whole path, in the namespace of every session
// where the system allows it, else in this session's.
HANDLE MutexOf(const std::wstring& path) {
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, MutexName(path, L"Global\\").c_str());
    return mutex ? mutex : ::CreateMutexW(nullptr, FALSE, MutexName(path, L"Local\\").c_str());
}

std::wstring FinalPath(HANDLE file) {
    std::vector<wchar_t> path(32768);
    const DWORD length = ::GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), 0);
    return length > 0 && length < path.size() ? std::wstring(path.data(), length) : std::wstring();
}

// The path made whole without opening the file: waiting for the lock keeps
// no handle on the file, which its holder must stay free to replace.
std::wstring FullPath(std::string_view path) {
    const std::wstring wide = WidePath(path);
    std::vector<wchar_t> full(32768);
    const DWORD length = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    return length > 0 && length < full.size() ? std::wstring(full.data(), length) : wide;
}

// Waits for the mutex; an owner that ended without releasing it leaves it
// to the next.
bool TakeMutex(HANDLE& mutex) {
    if (!mutex) return false;
    const DWORD waited = ::WaitForSingleObject(mutex, INFINITE);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return true;
    ::CloseHandle(mutex);
    mutex = nullptr;
    return false;
}

void DropMutex(HANDLE& mutex) {
    if (!mutex) return;
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
    mutex = nullptr;
}
#else
bool TakeLock(int fd) {
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

// The file the path names now is the one that was locked.
bool StillNamed(int fd, std::string_view path) {
    struct stat now {};
    struct stat locked {};
    return ::stat(NativePath(path).c_str(), &now) == 0 && ::fstat(fd, &locked) == 0 && now.st_dev == locked.st_dev &&
           now.st_ino == locked.st_ino;
}
#endif

int LastError() {
#ifdef _WIN32
    return ErrnoOfLastError();
#else
    return errno;
#endif
}

}  // namespace

FileLock::FileLock(FileLock&& other) noexcept { *this = std::move(other); }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        Unlock();
        file_ = std::exchange(other.file_, kNoFile);
        held_ = std::exchange(other.held_, false);
        owned_ = std::exchange(other.owned_, false);
#ifdef _WIN32
        mutex_ = std::exchange(other.mutex_, nullptr);
#endif
    }
    return *this;
}

FileLock::~FileLock() { Unlock(); }

#ifdef _WIN32

void FileLock::Unlock() {
    if (held_ && file_ != kNoFile) {
        OVERLAPPED place = LockPlace();
        ::UnlockFileEx(file_, 0, 1, 0, &place);
    }
    DropMutex(mutex_);
    file_ = kNoFile;
    held_ = false;
    owned_ = false;
}

bool FileLock::Lock(NativeFile file, std::string_view path, std::string& reason) {
    Unlock();
    OVERLAPPED place = LockPlace();
    mutex_ = MutexOf(FinalPath(file));
    if (!TakeMutex(mutex_) || !::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &place)) {
        reason = SystemReason(path, LastError());
        DropMutex(mutex_);
        return false;
    }
    file_ = file;
    held_ = true;
    return true;
}

bool FileLock::LockPath(std::string_view path, std::string& reason, std::string_view shownAs) {
    Unlock();
    const std::string_view name = shownAs.empty() ? path : shownAs;
    if (::GetFileAttributesW(WidePath(path).c_str()) == INVALID_FILE_ATTRIBUTES) {
        reason = SystemReason(name, LastError());
        return false;
    }
    mutex_ = MutexOf(FullPath(path));
    if (!TakeMutex(mutex_)) {
        reason = SystemReason(name, LastError());
        return false;
    }
    held_ = true;
    return true;
}

#else

void FileLock::Unlock() {
    if (held_) ::flock(file_, LOCK_UN);
    if (owned_) ::close(file_);
    file_ = kNoFile;
    held_ = false;
    owned_ = false;
}

bool FileLock::Lock(NativeFile file, std::string_view path, std::string& reason) {
    Unlock();
    if (!TakeLock(file)) {
        reason = SystemReason(path, LastError());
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
        // O_NONBLOCK: a FIFO does not wait for a writer here.
        const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            reason = SystemReason(name, errno);
            return false;
        }
        if (!TakeLock(fd)) {
            reason = SystemReason(name, errno);
            ::close(fd);
            return false;
        }
        if (StillNamed(fd, path)) {
            file_ = fd;
            held_ = true;
            owned_ = true;
            return true;
        }
        // Replaced while we waited: the lock of the old file guards nothing.
        ::flock(fd, LOCK_UN);
        ::close(fd);
    }
}

#endif

}  // namespace vexa
