// Path helpers and whole-file reads.
#include "files/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

namespace vexa {
namespace {
// Windows itself takes '/' as well as '\\'.
constexpr bool IsSeparator(char c) { return c == '\\' || c == '/'; }

constexpr bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

size_t LastSeparator(std::string_view path) {
    for (size_t i = path.size(); i > 0; --i) {
        if (IsSeparator(path[i - 1])) return i - 1;
    }
    return std::string_view::npos;
}
}  // namespace

std::string DirectoryOf(std::string_view path) {
    size_t last = LastSeparator(path);
    return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}

std::string FileNameOf(std::string_view path) {
    size_t last = LastSeparator(path);
    return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

bool IsAbsolutePath(std::string_view path) {
    // A drive letter with its root, or a UNC name; any other ':' is part of a name.
    if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' && IsSeparator(path[2])) return true;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return true;
#ifndef _WIN32
    if (path.starts_with('/')) return true;
#endif
    return false;
}

bool StripLeadingSpaces(std::string& line) {
    size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) {
        line.clear();
        return false;
    }
    line.erase(0, start);
    return true;
}

std::string NativePath(std::string_view path) {
    std::string native(path);
#ifndef _WIN32
    for (char& c : native) {
        if (c == '\\') c = '/';
    }
#endif
    return native;
}

std::string SystemReason(std::string_view path, int error) {
    return std::string(path) + ": " + std::generic_category().message(error);
}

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

void ConvertLineEnds(std::string& text) {
    size_t out = text.find('\r');
    if (out == std::string::npos) return;
    for (size_t i = out; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        text[out++] = text[i];
    }
    text.resize(out);
}

bool ReadTextFile(std::string_view path, std::string& text, std::string* reason, FileIdentity* identity) {
    if (!ReadWholeFile(path, text, reason, UINT64_MAX, identity)) return false;
    ConvertLineEnds(text);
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
