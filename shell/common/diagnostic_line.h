// A diagnostic as one line in the form that editors and build tools read.
#pragma once

#include <string>
#include <string_view>

#include "driver/error_reporter.h"

namespace vexa {

// "FILE:LINE: error: MESSAGE; MESSAGE" with a line end; ":LINE" only when the
// error has a line. Warnings and notes name their own severity.
std::string GnuDiagnosticLine(const Diagnostic& diagnostic, std::string_view severity = "error");

}  // namespace vexa
