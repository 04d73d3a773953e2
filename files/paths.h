// Path helpers. Paths follow the Windows rules: '\' and '/' separate, and a
// drive letter with its root ("C:\", "C:/") or a UNC name ("\\server")
// starts an absolute path; any other ':' is an ordinary character of a name.
// On POSIX a leading '/' is absolute too, and a path is opened with every
// '\' turned into '/'.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct stat;

namespace vexa {

// Up to and including the last separator; empty when there is none.
std::string DirectoryOf(std::string_view path);
// After the last separator; the whole path when there is none.
std::string FileNameOf(std::string_view path);
bool IsAbsolutePath(std::string_view path);
// Removes leading spaces (not tabs); false when nothing is left.
bool StripLeadingSpaces(std::string& line);
// The path as the platform opens it.
std::string NativePath(std::string_view path);

// What the same-file checks compare: the device and inode of an existing
// file; for a file that does not exist yet, those of its directory and its
// name there.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    std::string name;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of an existing file, links followed; nothing when there is none.
std::optional<FileIdentity> IdentityOf(std::string_view path);
// The identity of a file from its status.
FileIdentity IdentityFrom(const struct stat& info, std::string name = {});

// Input files. Only a regular file (or a link to one) is read; a directory,
// a FIFO or a device is refused at once, without waiting for a writer. On
// failure `reason`, when given, receives "PATH: what the system said".

// The file's bytes, at most `limit` of them; false when it cannot be read.
// `identity`, when given, receives the identity of the file that was read.
bool ReadWholeFile(std::string_view path, std::string& bytes, std::string* reason = nullptr,
                   uint64_t limit = UINT64_MAX, FileIdentity* identity = nullptr);
// CR LF becomes LF; a CR not followed by LF stays.
void ConvertLineEnds(std::string& text);
// Reads a text file with CR LF turned into LF; false when it cannot be read.
bool ReadTextFile(std::string_view path, std::string& text, std::string* reason = nullptr,
                  FileIdentity* identity = nullptr);
// The name that messages give the standard input.
inline constexpr std::string_view kStandardInputName = "<stdin>";
// Everything the standard input holds, as bytes; false when it cannot be read.
bool ReadStandardInput(std::string& bytes, std::string* reason = nullptr);
// Up to `count` bytes from `offset` on (fewer where the file ends first),
// and the file's size; false when it cannot be read.
bool ReadFileAt(std::string_view path, uint64_t offset, size_t count, std::string& bytes, uint64_t& size,
                std::string* reason = nullptr);
// The size of a file that could be read; false when it cannot be.
bool MeasureFile(std::string_view path, uint64_t& size, std::string* reason = nullptr);

// "PATH: " and the system's text for an error number.
std::string SystemReason(std::string_view path, int error);

}  // namespace vexa
