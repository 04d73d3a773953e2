// Text from a file (a region text, a volume name, a path on a disc) made safe
// to print on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace vexa::cli {

// Printable ASCII stays as it is, a backslash becomes "\\" and every other
// byte (control characters, DEL, bytes from 0x80 on) "\xNN", so that no
// byte of the file can start a line or a terminal escape.
std::string PrintableText(std::string_view text);

}  // namespace vexa::cli
