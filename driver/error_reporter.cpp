/*
 * Carries caught error records, warnings and unexpected exception texts to the console and to the
 * callbacks of BuildServices. For a build error the location comes first, since that step prints
 * the module header and can turn the store line into a line within its module. The messages and
 * the diagnostic are then made from the changed record, and the notes from the record with its
 * store line put back. The project list is cleared only after that, because looking up a line's
 * module needs it. Warnings go to their callback alone and print nothing.
 */
#include "driver/error_reporter.h"

#include "driver/error_notes.h"

#include "assembler/build_result.h"
#include "assembler/warnings.h"
#include "files/source_loader.h"
#include "files/output_writer.h"
#include "files/project_list.h"

namespace vexa {
namespace {

// Windows Explorer takes a file to select in this form; the error file path is stored with the
// prefix already joined to it.
constexpr std::string_view kSelect = "/select,";

// An output that cannot be opened or written, or that is an input or
// another output: an error of the whole build, shown without a module.
bool IsOutputError(const errStruct& r) { return r.fileError == 3 || (r.fileError >= 12 && r.fileError <= 14); }

// When this holds, ReportLocation prints no header, leaves the error file path alone and
// attributes the error to the input path. A layoutError of 1 counts in project mode only, so in a
// packet build it still gets its module's header.
bool SuppressesHeader(const errStruct& r, BuildMode mode) {
    if (IsOutputError(r)) return true;
    if (r.directiveError == 9 || r.directiveError == 10 || r.directiveError == 11) return true;
    if (mode == BuildMode::Project && (r.layoutError == 1 || r.layoutError == 2)) return true;
    if (mode == BuildMode::Packet && r.layoutError == 2) return true;
    return false;
}

// Prints the module header where one applies and records the error file.
// Returns the file the error belongs to.
std::string ReportLocation(BuildServices& s, errStruct& r) {
    BuildState& state = s.state;
    // Tested before the build mode, so that in a single build too an output error does not make
    // the input the error file. The record's own name wins over the main output path.
    if (IsOutputError(r)) return r.name.empty() ? state.outputPath : r.name;
    if (state.buildMode == BuildMode::Single) {
        if (r.fileError != 1) state.SetErrorFilePath(std::string(kSelect) + state.inputPath);
        return state.inputPath;
    }
    if (SuppressesHeader(r, state.buildMode)) return state.inputPath;

    std::string module;
    if (state.buildMode == BuildMode::Packet) {
        module = state.currentModulePath;
    } else if (r.line >= 0) {
        // The lookup rewrites r.line from a store line to a line within the module, which is the
        // number the messages then show.
        module = s.projectList.FindModuleByLine(r.line);
        state.currentModulePath = module;
    } else if (r.fileError == 1 || r.fileError == 2 || r.stringsLimit == 1) {
        module = r.name;
        state.currentModulePath = module;
    } else {
        // An error of the whole project, outside any module: name the list.
        module = state.inputPath;
    }
    s.console.WriteFileLocation(module);
    if (r.fileError != 1) state.SetErrorFilePath(std::string(kSelect) + module);
    return module;
}

void CleanUpBuild(BuildServices& s) {
    if (s.state.showUserInfo) s.state.userInfoRecords.clear();
    s.projectList.Clear();
}

// With skipLineMessage the first text is left out, as the diagnostic carries the line in a field
// of its own. One CR LF is cut from each text, and a text without it stays whole.
std::vector<std::string> WithoutLineEnds(const std::vector<std::string>& lines, bool skipLineMessage) {
    std::vector<std::string> texts;
    for (size_t i = skipLineMessage ? 1 : 0; i < lines.size(); ++i) {
        std::string text = lines[i];
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
        texts.push_back(std::move(text));
    }
    return texts;
}

// The file of a store line, which becomes the line within that file.
std::string FileOfStoreLine(BuildServices& s, int32_t& line) {
    // Only the project lookup below changes the line; in the other modes it is already the line
    // within the one file.
    if (s.state.buildMode == BuildMode::Packet) return s.state.currentModulePath;
    if (s.state.buildMode == BuildMode::Project) return s.projectList.FindModuleByLine(line);
    return s.state.inputPath;
}

}  // namespace

void ReportError(BuildServices& s, errStruct record, const BuildResult* build) {
    if (record.kind == kBuildError) {
        // Kept because ReportLocation may rewrite record.line, while StatementLine and the notes
        // need the store line.
        const int32_t storeLine = record.line;
        const std::string file = ReportLocation(s, record);
        const std::vector<std::string> lines = FormatErrorMessages(record);
        for (const std::string& line : lines) s.console.Print(line);
        if (s.onBuildError) {
            // These problems concern a file or a module as a whole, so the diagnostic gets no line
            // even if the record holds one.
            const bool fileProblem = (record.fileError >= 1 && record.fileError <= 3) || record.stringsLimit == 1;
            const bool lineMessage = record.line >= 0 && !fileProblem;
            Diagnostic diagnostic;
            diagnostic.file = file;
            diagnostic.line = lineMessage ? record.line : -1;
            diagnostic.messages = WithoutLineEnds(lines, lineMessage);
            diagnostic.reason = record.reason;
            diagnostic.id = MessageId(record);
            diagnostic.ids = MessageIds(record);
            // The first text was left out of the messages above, so its id goes too; ids[i] then
            // still names messages[i].
            if (lineMessage && !diagnostic.ids.empty()) diagnostic.ids.erase(diagnostic.ids.begin());
            if (lineMessage) {
                diagnostic.column = record.column;
                diagnostic.endColumn = record.endColumn;
                // Without a build result the notes see an empty table: an undefined name is still
                // reported as such, but without suggestions.
                const SymbolTable none;
                diagnostic.statement = build ? StatementLine(*build, storeLine) : std::string();
                // Put back only now, after diagnostic.line has taken the line within the file.
                record.line = storeLine;
                diagnostic.notes = ErrorNotes(diagnostic, record, build ? build->symbolTable : none,
                                              [&](int32_t& line) { return FileOfStoreLine(s, line); });
            }
            s.onBuildError(diagnostic);
        }
        CleanUpBuild(s);
    } else {
        for (const std::string& line : FormatErrorMessages(record)) s.console.Print(line);
    }
    s.host.Sound(Beep::Warning);
}

void ReportWarnings(BuildServices& s, const BuildResult& build, WorkPool* pool, bool complete) {
    if (!s.onBuildWarning) return;
    for (BuildWarning& w : FindWarnings(build, pool, complete)) ReportWarning(s, std::move(w));
}

void ReportWarning(BuildServices& s, BuildWarning warning) {
    if (!s.onBuildWarning) return;
    int32_t line = warning.place.line;
    // A project's warning without a line belongs to no module and is given the input path.
    // Otherwise the call rewrites line, so it has to come before the diagnostic is made.
    std::string file = line >= 0 || s.state.buildMode != BuildMode::Project ? FileOfStoreLine(s, line) : s.state.inputPath;
    Diagnostic diagnostic = MessageDiagnostic(std::move(file), line, std::move(warning.text));
    diagnostic.id = "warning";
    if (line >= 0) {
        diagnostic.column = warning.place.column;
        diagnostic.endColumn = warning.place.endColumn;
    }
    if (warning.related.line >= 0) {
        // Looked up separately from the warning's own line, because in a project the two places
        // can lie in different modules.
        int32_t relatedLine = warning.related.line;
        std::string relatedFile = FileOfStoreLine(s, relatedLine);
        diagnostic.notes.push_back({std::move(relatedFile), relatedLine, warning.related.column,
                                    warning.related.endColumn, std::move(warning.relatedText)});
    }
    s.onBuildWarning(diagnostic);
}

void ReportUnexpected(BuildServices& s, std::string_view text) {
    s.console.Print(text);
    s.host.Sound(Beep::Warning);
}

}  // namespace vexa
