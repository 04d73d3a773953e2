#include "shell/cli/build_advice.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

#include "assembler/build_result.h"
#include "files/paths.h"
#include "shell/cli/build_outputs.h"
#include "shell/common/diagnostic_line.h"
#include "shell/common/error_hints.h"

namespace vexa::cli {
namespace {

void PrintToStderr(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(NativePath(path).c_str(), &info) == 0;
}

void PrintNotes(const Diagnostic& error, const AdviceOptions& options) noexcept try {
    std::vector<std::string> notes = ErrorLineHints(error);
    const bool outputMissing = std::find(error.ids.begin(), error.ids.end(), "file-3") != error.ids.end();
    if (outputMissing && options.insert && !Exists(options.outputPath)) {
        notes.push_back("there is no file " + options.outputPath + " to insert into; --new writes a new file");
    }
    for (std::string& note : notes) {
        PrintToStderr(GnuDiagnosticLine(MessageDiagnostic(error.file, error.line, std::move(note)), "note"));
    }
} catch (const std::exception&) {
    // The notes are advice: the error stands without them.
}

}  // namespace

void InstallAdvice(BuildServices& services, const AdviceOptions& options) {
    services.onBuildWarning = [](const Diagnostic& warning) {
        std::string text = GnuDiagnosticLine(warning, "warning");
        for (const DiagnosticNote& note : warning.notes) text += GnuNoteLine(note);
        PrintToStderr(text);
    };
    services.onBuildError = [previous = std::move(services.onBuildError), options](const Diagnostic& error) {
        if (previous) previous(error);
        PrintNotes(error, options);
    };
}

}  // namespace vexa::cli
