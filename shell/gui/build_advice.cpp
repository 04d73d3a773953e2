// What "Show warnings" prints, collected from the build worker.
#include "shell/gui/build_advice.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "files/paths.h"
#include "shell/common/diagnostic_line.h"
#include "shell/common/error_hints.h"

namespace vexa::gui {

// Both callbacks keep `this`, so this object must stay in place for as long as the services may
// call them. The warning callback is replaced, while the error callback wraps the one set before.
BuildAdvice::BuildAdvice(BuildServices& services) {
    services.onBuildWarning = [this](const Diagnostic& warning) {
        AddLine(GnuDiagnosticLine(warning, "warning"));
        for (const DiagnosticNote& note : warning.notes) AddLine(GnuNoteLine(note));
    };
    // The earlier callback is moved into the new one before the assignment replaces it; it may be
    // empty, hence the test before the call.
    services.onBuildError = [this, previous = std::move(services.onBuildError),
                             &state = services.state](const Diagnostic& error) {
        if (previous) previous(error);
        AddError(error, state);
    };
}

// The lines are those of the command line's standard error, ended for the
// console.
void BuildAdvice::AddLine(std::string line) {
    // Puts the CR before the final LF, so "a\n" becomes "a\r\n". The line must not be empty, or
    // size() - 1 would wrap around.
    line.insert(line.size() - 1, 1, '\r');
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
}

// The error, with its place, is what its notes are about.
void BuildAdvice::AddError(const Diagnostic& error, const BuildState& state) {
    AddLine(GnuDiagnosticLine(error));
    if (!error.reason.empty()) AddLine("vexa-gui: " + error.reason + "\n");
    for (const DiagnosticNote& note : error.notes) AddLine(GnuNoteLine(note));
    for (std::string& hint : ErrorLineHints(error)) {
        AddLine(GnuDiagnosticLine(MessageDiagnostic(error.file, error.line, std::move(hint)), "note"));
    }
    // The message is compared whole, so this text must match the reported one letter for letter.
    const bool outputMissing = std::find(error.messages.begin(), error.messages.end(), "Output file is not exist") !=
                               error.messages.end();
    if (!outputMissing || !state.insertCode) return;
    std::error_code unknown;
    // The note is given only when the file is known to be absent; if the check itself fails,
    // `unknown` is set and nothing is claimed.
    if (!std::filesystem::exists(NativePath(state.outputPath), unknown) && !unknown) {
        const std::string note =
            "there is no file " + state.outputPath + " to insert into; with Insert code off a new file is written";
        // Line -1 leaves the line number out, since the note concerns the output file and not a
        // source line.
        AddLine(GnuDiagnosticLine(MessageDiagnostic(error.file, -1, note), "note"));
    }
}

void BuildAdvice::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

// Returns a copy made under the lock, so the caller can read it while more lines arrive.
std::vector<std::string> BuildAdvice::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

}  // namespace vexa::gui
