// A diagnostic as one line in the form that editors and build tools read.
#pragma once

#include <string>
#include <string_view>

#include "driver/error_reporter.h"

namespace vexa {

// "FILE:LINE:COLUMN: error: MESSAGE; MESSAGE" with a line end; ":LINE" only
// when the error has a line, ":COLUMN" only when it has a column. Warnings
// and notes name their own severity.
std::string GnuDiagnosticLine(const Diagnostic& diagnostic, std::string_view severity = "error");
// "FILE:LINE:COLUMN: note: MESSAGE" for a note of a diagnostic, the same way.
std::string GnuNoteLine(const DiagnosticNote& note);

}  // namespace vexa
