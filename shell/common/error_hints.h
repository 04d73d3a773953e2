// Notes that name the likely cause of a build error from what its line shows:
// a tab, a byte-order mark, names that other MIPS assemblers use, a lower-case
// mnemonic, or a decimal-looking number read as hexadecimal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "driver/error_reporter.h"

namespace vexa {

// The note texts (without location or line end) for an error whose messages
// have the ids `ids` (Diagnostic::ids), raised on `line`; `firstLine` is true
// for the first line of its file.
std::vector<std::string> ErrorHints(const std::vector<std::string>& ids, std::string_view line, bool firstLine);

// The hints for a build error, from its statement as the build read it; none
// when the error has no line or its line no statement. The error stands
// without them, so nothing here fails.
std::vector<std::string> ErrorLineHints(const Diagnostic& error) noexcept;

}  // namespace vexa
