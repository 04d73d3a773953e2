// Path helpers. Paths follow the Windows rules (backslash separator, a colon
// makes a path absolute); on POSIX '/' separates too and a leading '/' is
// absolute, and a path is opened with every '\' turned into '/'.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// Input files. Only a regular file (or a link to one) is read; a directory,
// a FIFO or a device is refused at once, without waiting for a writer. On
// failure `reason`, when given, receives "PATH: what the system said".

// The file's bytes, at most `limit` of them; false when it cannot be read.
bool ReadWholeFile(std::string_view path, std::string& bytes, std::string* reason = nullptr,
                   uint64_t limit = UINT64_MAX);
// Reads a text file with CR LF turned into LF; false when it cannot be read.
bool ReadTextFile(std::string_view path, std::string& text, std::string* reason = nullptr);
// The size of a file that could be read; false when it cannot be.
bool MeasureFile(std::string_view path, uint64_t& size, std::string* reason = nullptr);

// "PATH: " and the system's text for an error number.
std::string SystemReason(std::string_view path, int error);

}  // namespace vexa
