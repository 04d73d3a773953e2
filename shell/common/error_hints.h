// Notes that name the likely cause of a build error from what its line shows:
// a tab, a byte-order mark, names that other MIPS assemblers use, a lower-case
// mnemonic, or a decimal-looking number read as hexadecimal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "assembler/file_access.h"
#include "driver/error_reporter.h"

namespace vexa {

// The note texts (without location or line end) for an error whose console
// messages are `messages`, raised on `line`; `firstLine` is true for the first
// line of its file.
std::vector<std::string> ErrorHints(const std::vector<std::string>& messages, std::string_view line, bool firstLine);

// The hints for a build error, from its line read again from its file (or
// from the text that `files` holds for it, such as the standard input); none
// when the error has no line or the file cannot be read. The error stands
// without them, so nothing here fails.
std::vector<std::string> ErrorLineHints(const Diagnostic& error, const FileAccess* files = nullptr) noexcept;

}  // namespace vexa
