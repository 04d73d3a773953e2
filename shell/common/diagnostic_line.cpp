/*
 * Formats a diagnostic as one line of text; a note takes the same path with its own severity.
 */
#include "shell/common/diagnostic_line.h"

#include <cstdint>

#include "files/paths.h"

namespace vexa {

std::string GnuDiagnosticLine(const Diagnostic& diagnostic, std::string_view severity) {
    // The file as it was opened, which the tools that read these lines can open too.
    std::string text = NativePath(diagnostic.file);
    if (diagnostic.line >= 0) {
        text += ':';
        text += std::to_string(static_cast<int64_t>(diagnostic.line) + 1);
        if (diagnostic.column > 0) {
            text += ':';
            text += std::to_string(diagnostic.column);
        }
    }
    text += ": ";
    text += severity;
    text += ": ";
    for (size_t i = 0; i < diagnostic.messages.size(); ++i) {
        if (i != 0) text += "; ";
        text += diagnostic.messages[i];
    }
    text += '\n';
    return text;
}

std::string GnuNoteLine(const DiagnosticNote& note) {
    Diagnostic line = MessageDiagnostic(note.file, note.line, note.message);
    line.column = note.column;
    return GnuDiagnosticLine(line, "note");
}

}  // namespace vexa
