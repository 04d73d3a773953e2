// Reading input files on POSIX: open, fstat and read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "files/paths.h"

namespace vexa {

namespace {

// Opens an input without blocking: O_NONBLOCK keeps a FIFO from waiting for
// a writer, and anything but a regular file is closed again at once.
int OpenInput(std::string_view path, struct stat& info, std::string* reason) {
    const std::string native = NativePath(path);
    const int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (reason) *reason = SystemReason(path, errno);
        return -1;
    }
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        if (reason) *reason = SystemReason(path, error);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        if (reason) {
            *reason = S_ISDIR(info.st_mode) ? SystemReason(path, EISDIR) : std::string(path) + ": not a regular file";
        }
        return -1;
    }
    return fd;
}

}  // namespace

FileIdentity IdentityFrom(const struct stat& info, std::string name) {
    return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino), std::move(name)};
}

std::optional<FileIdentity> IdentityOf(std::string_view path) {
    struct stat info {};
    if (::stat(NativePath(path).c_str(), &info) != 0) return std::nullopt;
    return IdentityFrom(info);
}

bool ReadWholeFile(std::string_view path, std::string& bytes, std::string* reason, uint64_t limit,
                   FileIdentity* identity) {
    struct stat info {};
    const int fd = OpenInput(path, info, reason);
    if (fd < 0) return false;
    if (identity) *identity = IdentityFrom(info);
    // The size is only a hint: the file is read to its end, straight into
    // the result, with room for one byte more than the hint. A read shorter
    // than asked that brings the file to exactly its size has reached its
    // end; otherwise (a file that is growing or shrinking, or one that tells
    // no size, as in /proc) reading goes on until a read gives nothing.
    const uint64_t hint = std::min<uint64_t>(static_cast<uint64_t>(info.st_size), limit);
    bytes.resize(static_cast<size_t>(std::min<uint64_t>(hint + 1, limit)));
    size_t got = 0;
    while (got < limit) {
        if (got == bytes.size()) bytes.resize(static_cast<size_t>(std::min<uint64_t>(2 * bytes.size() + 4096, limit)));
        const size_t asked = bytes.size() - got;
        const ssize_t n = ::read(fd, bytes.data() + got, asked);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (reason) *reason = SystemReason(path, errno);
            ::close(fd);
            bytes.clear();
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
        if (static_cast<size_t>(n) < asked && got == static_cast<uint64_t>(info.st_size)) break;
    }
    bytes.resize(got);
    ::close(fd);
    return true;
}

bool ReadStandardInput(std::string& bytes, std::string* reason) {
    bytes.clear();
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (reason) *reason = SystemReason(kStandardInputName, errno);
            bytes.clear();
            return false;
        }
        if (n == 0) return true;
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

bool ReadFileAt(std::string_view path, uint64_t offset, size_t count, std::string& bytes, uint64_t& size,
                std::string* reason) {
    struct stat info {};
    const int fd = OpenInput(path, info, reason);
    if (fd < 0) return false;
    size = static_cast<uint64_t>(info.st_size);
    bytes.assign(offset < size ? static_cast<size_t>(std::min<uint64_t>(count, size - offset)) : 0, '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (reason) *reason = SystemReason(path, errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    ::close(fd);
    return true;
}

bool MeasureFile(std::string_view path, uint64_t& size, std::string* reason) {
    struct stat info {};
    const int fd = OpenInput(path, info, reason);
    if (fd < 0) return false;
    ::close(fd);
    size = static_cast<uint64_t>(info.st_size);
    return true;
}

}  // namespace vexa
