// Turns a caught error record into console lines: the module header of
// project and packet builds, the messages, the "Show error file" path, and the
// clean-up after a build error.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "assembler/file_access.h"
#include "assembler/warnings.h"
#include "driver/build_state.h"
#include "driver/console.h"
#include "files/output_writer.h"
#include "isa/err_struct.h"

namespace vexa {

struct BuildResult;
class WorkPool;
class PrjManager;

// A note of a diagnostic: its text and the place it is about (the file, the
// line within it, -1 for none, and its columns from 1 with the end
// exclusive, 0 for none).
struct DiagnosticNote {
    std::string file;
    int32_t line = -1;
    int32_t column = 0;
    int32_t endColumn = 0;
    std::string message;
};

// One build error or warning as an editor would show it: the file, the line
// within it (-1 for none) and the message texts without line ends; and, when
// the system refused a file, its reason, which is not part of the console
// text. The id names the first message for tools ("constant-1"); the
// columns, from 1 with the end exclusive (0 for none), the offending token.
struct Diagnostic {
    std::string file;
    int32_t line = -1;
    std::vector<std::string> messages;
    std::string reason;
    std::string id;
    int32_t column = 0;
    int32_t endColumn = 0;
    std::vector<DiagnosticNote> notes;
    // The id of each message, and the instruction or directive of the line
    // as the build read it (StatementLine), for the notes on its cause.
    std::vector<std::string> ids;
    std::string statement;
};

// A diagnostic of one message, with no id, reason, columns or notes.
inline Diagnostic MessageDiagnostic(std::string file, int32_t line, std::string message) {
    Diagnostic d;
    d.file = std::move(file);
    d.line = line;
    d.messages.push_back(std::move(message));
    return d;
}

// Told about every build that passed all its passes: called before the output
// is written (the symbols, code words and module ranges are final then), and
// again when the output has been written.
// It may also name other files that are written together with the image
// (a symbol file, a listing): all of them or none are replaced.
class BuildObserver {
public:
    virtual ~BuildObserver() = default;
    virtual void PassesDone(const BuildResult& build, const PrjManager& projectList, BuildMode mode,
                            const std::string& sourcePath) = 0;
    virtual void OutputWritten() = 0;
    // The other files, and with `contents` what they hold as of the last
    // PassesDone (the paths alone are asked for before the first module of
    // a packet and for every module but the last, for the checks).
    virtual std::vector<ExtraOutput> ExtraOutputs(bool /*contents*/) const { return {}; }
};

// Everything a build works with, owned by the application object. Each
// build makes its own values (BuildResult) and drops them at its end.
struct BuildServices {
    PrjManager& projectList;
    BuildState& state;
    Console& console;
    BuildHost& host;
    // Called for every reported build error, when set.
    std::function<void(const Diagnostic&)> onBuildError;
    // Called for every warning of a build, when set; the warnings are looked
    // for only then.
    std::function<void(const Diagnostic&)> onBuildWarning;
    // Told about each successful build or packet module, when set.
    BuildObserver* observer = nullptr;
    // The file system the build sees, when not the disk itself.
    const FileAccess* files = nullptr;
};

// Reports an error record; `build`, when given, is what the failed build had
// made, for the line's statement and the notes on its names.
void ReportError(BuildServices& s, errStruct record, const BuildResult* build = nullptr);
// Hands the warnings of the build's sources to onBuildWarning, each with its
// file and the line within it; `complete` after a build's last pass.
void ReportWarnings(BuildServices& s, const BuildResult& build, WorkPool* pool, bool complete);
// Hands one warning of the build to onBuildWarning, when set, the same way.
void ReportWarning(BuildServices& s, BuildWarning warning);
// An exception of another type: its text as it is, then the warning beep.
void ReportUnexpected(BuildServices& s, std::string_view text);

}  // namespace vexa
