// Path helpers. Paths follow the Windows rules (backslash separator, a colon
// makes a path absolute); on POSIX '/' separates too and a leading '/' is
// absolute, and a path is opened with every '\' turned into '/'.
#pragma once

#include <fstream>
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
// Size of an open stream; the read position goes back to the start.
uint64_t StreamSize(std::istream& stream);
// The path as the platform opens it.
std::string NativePath(std::string_view path);
// Whole file as bytes; false when it cannot be opened or read.
bool ReadWholeFile(std::string_view path, std::string& bytes);
// Reads a text file with CR LF turned into LF; false when it cannot be opened.
bool ReadTextFile(std::string_view path, std::string& text);
// Writes the bytes beside the target and renames them over it, so that the
// target is either its old contents or all of the new; false on failure.
bool ReplaceFile(std::string_view path, std::string_view bytes);

}  // namespace vexa
