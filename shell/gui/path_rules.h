// The paths the dialog keeps: which dropped files are inputs, the length
// limit, and the conversion between Qt file names and byte paths.
#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

namespace vexa::gui {

// Longest path the dialog keeps, in bytes.
inline constexpr size_t kMaxPathBytes = 259;

// True when the text after the last dot of the path is, upper-cased, one of
// VEXA, PRJ, PKT, TXT or ASM. A dot at the very start does not count, and an
// extension of fewer than 3 characters never matches.
bool IsInputFileName(std::string_view path);

// The bytes the file system uses for a file name, and back.
std::string ToBytePath(const QString& fileName);
QString FromBytePath(std::string_view path);

// The absolute form of a file name in the current directory, as bytes.
std::string PathInCurrentDirectory(const QString& fileName);

}  // namespace vexa::gui
