// Reading input files on Windows: wide-character names, handles, and the
// identity of a file from its volume and file index.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "files/paths.h"
#include "files/windows_files.h"

namespace vexa {

// Turns slashes into backslashes and decodes the text as strict UTF-8, falling back to the
// system's ANSI code page. An empty path, or one that neither page decodes, gives an empty string.
std::wstring WidePath(std::string_view path) {
    std::string text(path);
    for (char& c : text) {
        if (c == '/') c = '\\';
    }
    // MultiByteToWideChar fails on zero input bytes, so an empty path has to leave before the
    // conversion.
    if (text.empty()) return {};
    UINT page = CP_UTF8;
    int length = ::MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
    // A lone byte 0xE9, for example, is not valid UTF-8: the strict call gives 0 and the ANSI page
    // takes over.
    if (length <= 0) {
        page = CP_ACP;
        length = ::MultiByteToWideChar(page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    }
    std::wstring wide(static_cast<size_t>(std::max(length, 0)), L'\0');
    if (length > 0) {
        ::MultiByteToWideChar(page, page == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0, text.data(),
                              static_cast<int>(text.size()), wide.data(), length);
    }
    return wide;
}

// Linear search of the table; a code that is not listed becomes EIO, so callers always get a
// number other than zero.
int ErrnoOf(DWORD error) {
    struct Mapping {
        DWORD error;
        int number;
    };
    static constexpr Mapping kMappings[] = {
        {ERROR_FILE_NOT_FOUND, ENOENT},     {ERROR_PATH_NOT_FOUND, ENOENT},     {ERROR_INVALID_DRIVE, ENOENT},
        {ERROR_BAD_NETPATH, ENOENT},        {ERROR_BAD_NET_NAME, ENOENT},       {ERROR_INVALID_NAME, ENOENT},
        {ERROR_ACCESS_DENIED, EACCES},      {ERROR_SHARING_VIOLATION, EACCES},  {ERROR_LOCK_VIOLATION, EACCES},
        {ERROR_WRITE_PROTECT, EROFS},       {ERROR_DISK_FULL, ENOSPC},          {ERROR_HANDLE_DISK_FULL, ENOSPC},
        {ERROR_FILE_EXISTS, EEXIST},        {ERROR_ALREADY_EXISTS, EEXIST},     {ERROR_DIRECTORY, ENOTDIR},
        {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG}, {ERROR_BROKEN_PIPE, EPIPE}, {ERROR_NO_DATA, EPIPE},
        {ERROR_INVALID_HANDLE, EBADF},      {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},  {ERROR_OUTOFMEMORY, ENOMEM},
        {ERROR_NOT_SAME_DEVICE, EXDEV},     {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},   {ERROR_INVALID_PARAMETER, EINVAL},
    };
    for (const Mapping& mapping : kMappings) {
        if (mapping.error == error) return mapping.number;
    }
    return EIO;
}

// The index joins two halves: high 1 and low 2 give 0x100000002. The name stays empty, and the
// handle stays the caller's to close.
std::optional<FileIdentity> IdentityOfHandle(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info)) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber, (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow, {}};
}

// Sharing read, write and delete lets others write, rename or delete the file while this handle is
// open. The caller closes the handle.
HANDLE OpenShared(std::string_view path, DWORD access, DWORD disposition, DWORD flags) {
    return ::CreateFileW(WidePath(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, disposition, flags, nullptr);
}

// Asks only for the attributes, so a file whose contents may not be read can still be identified.
std::optional<FileIdentity> IdentityOf(std::string_view path) {
    // Directories open only with backup semantics.
    const HANDLE file = OpenShared(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<FileIdentity> identity = IdentityOfHandle(file);
    ::CloseHandle(file);
    return identity;
}

namespace {

// An open input: only a file on a disk is read; a directory, a pipe or a
// device is refused at once.
struct Input {
    HANDLE file = INVALID_HANDLE_VALUE;
    uint64_t size = 0;
    // Closes the handle on every way out of the readers, including the refusals in OpenInput after
    // a successful open.
    ~Input() {
        if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    }
};

bool OpenInput(std::string_view path, Input& input, std::string* reason) {
    const DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
    // Checked before opening, because CreateFileW refuses a directory with an access error that
    // would hide the real reason. When the attributes cannot be had, the open below reports why.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (reason) *reason = SystemReason(path, EISDIR);
        return false;
    }
    input.file = OpenShared(path, GENERIC_READ, OPEN_EXISTING);
    if (input.file == INVALID_HANDLE_VALUE) {
        if (reason) *reason = SystemReason(path, ErrnoOfLastError());
        return false;
    }
    LARGE_INTEGER size{};
    if (::GetFileType(input.file) != FILE_TYPE_DISK || !::GetFileSizeEx(input.file, &size)) {
        if (reason) *reason = std::string(path) + ": not a regular file";
        return false;
    }
    input.size = static_cast<uint64_t>(size.QuadPart);
    return true;
}

// Reads up to `count` bytes from `offset` on; false on a failed read.
bool ReadAt(HANDLE file, uint64_t offset, size_t count, std::string& bytes) {
    // Sized for the whole request first, then cut to what arrived; a count of 0 skips the loop and
    // succeeds with no bytes.
    bytes.assign(count, '\0');
    size_t got = 0;
    while (got < count) {
        OVERLAPPED place{};
        // The position goes with each request in two halves: 0x100000010 becomes Offset 0x10 and
        // OffsetHigh 1.
        place.Offset = static_cast<DWORD>(offset + got);
        place.OffsetHigh = static_cast<DWORD>((offset + got) >> 32);
        DWORD n = 0;
        // ReadFile counts in a DWORD, so a request is capped at 1 GiB and a larger count takes
        // several rounds.
        const DWORD asked = static_cast<DWORD>(std::min<size_t>(count - got, 1u << 30));
        if (!::ReadFile(file, bytes.data() + got, asked, &n, &place)) {
            // With a position given, reading at the end of the file fails with this code instead
            // of giving zero bytes. It is an end, not an error, and what was read so far is kept.
            if (::GetLastError() == ERROR_HANDLE_EOF) break;
            return false;
        }
        if (n == 0) break;
        got += n;
    }
    bytes.resize(got);
    return true;
}

}  // namespace

bool ReadWholeFile(std::string_view path, std::string& bytes, std::string* reason, uint64_t limit,
                   FileIdentity* identity) {
    Input input;
    if (!OpenInput(path, input, reason)) return false;
    // Taken from the open handle, so it describes the file being read even if the path is given to
    // another one meanwhile. If the query fails, `identity` is left untouched.
    if (identity) {
        if (std::optional<FileIdentity> id = IdentityOfHandle(input.file)) *identity = *id;
    }
    // The size is only a hint; the file is read to its end or the limit.
    std::string chunk;
    bytes.clear();
    uint64_t offset = 0;
    // A file of 100 bytes is asked for 4096 and gives 100; the next round gives nothing and ends
    // the loop. With a limit of 10 the first round asks for 10 and the loop stops there, still
    // returning true.
    size_t step = static_cast<size_t>(std::min<uint64_t>(std::max<uint64_t>(input.size + 1, 4096), limit));
    while (offset < limit) {
        if (!ReadAt(input.file, offset, static_cast<size_t>(std::min<uint64_t>(step, limit - offset)), chunk)) {
            if (reason) *reason = SystemReason(path, ErrnoOfLastError());
            bytes.clear();
            return false;
        }
        if (chunk.empty()) break;
        bytes += chunk;
        offset += chunk.size();
        step = 1 << 20;
    }
    return true;
}

bool ReadFileAt(std::string_view path, uint64_t offset, size_t count, std::string& bytes, uint64_t& size,
                std::string* reason) {
    Input input;
    if (!OpenInput(path, input, reason)) return false;
    size = input.size;
    // With size 100, offset 90 and count 20 this is 10. An offset at or past the end wants nothing
    // and succeeds empty; testing it first keeps the subtraction from wrapping.
    const size_t wanted = offset < size ? static_cast<size_t>(std::min<uint64_t>(count, size - offset)) : 0;
    if (!ReadAt(input.file, offset, wanted, bytes)) {
        if (reason) *reason = SystemReason(path, ErrnoOfLastError());
        return false;
    }
    return true;
}

bool ReadStandardInput(std::string& bytes, std::string* reason) {
    bytes.clear();
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    // GetStdHandle gives null when the process has no standard input, and the invalid value when
    // the call itself fails.
    if (input == INVALID_HANDLE_VALUE || input == nullptr) {
        if (reason) *reason = SystemReason(kStandardInputName, EBADF);
        return false;
    }
    char buffer[65536];
    while (true) {
        DWORD n = 0;
        if (!::ReadFile(input, buffer, sizeof buffer, &n, nullptr)) {
            // Kept at once, since later calls may overwrite the thread's last error.
            const DWORD error = ::GetLastError();
            if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return true;  // the writer is done
            if (reason) *reason = SystemReason(kStandardInputName, ErrnoOf(error));
            bytes.clear();
            return false;
        }
        if (n == 0) return true;
        bytes.append(buffer, n);
    }
}

// Opens the file as the readers do, so what they refuse is refused here too; `size` is set only on
// success.
bool MeasureFile(std::string_view path, uint64_t& size, std::string* reason) {
    Input input;
    if (!OpenInput(path, input, reason)) return false;
    size = input.size;
    return true;
}

}  // namespace vexa
