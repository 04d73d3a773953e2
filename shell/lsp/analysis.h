// The analysis of a build for the editor: what `vexa build` of a source or of
// its project or packet list says (its errors and warnings, in the same
// words and places) and what it leaves (the symbols with their values, the
// address and words of every instruction line), with the open buffers read
// in place of the files on disk and no output written. The editor features
// see builds only through this interface.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/build_state.h"
#include "shell/lsp/document_store.h"
#include "shell/lsp/source_scan.h"

namespace vexa::lsp {

enum class Severity { Error = 1, Warning = 2 };

// A place in a file: the line (-1 for none) and the byte columns of the
// token, from 1 with the end exclusive (0 for none: the whole statement).
struct FilePlace {
    std::string path;  // NormalPath
    int32_t line = -1;
    int32_t column = 0;
    int32_t endColumn = 0;
};

struct FileNote {
    FilePlace place;
    std::string message;
};

struct FileDiagnostic {
    FilePlace place;  // the list's own path for an error of the list
    Severity severity = Severity::Error;
    std::string id;  // "constant-1", as the command line's SARIF log names it; may be empty
    std::string message;  // the messages joined by "; ", as the command line prints them
    // The command line's notes: what the error is about, with their own
    // places, and the likely cause, at the error's place.
    std::vector<FileNote> notes;
};

struct LineCode {
    uint32_t address = 0;
    std::vector<uint32_t> words;
};

// The code words of one module in emission order, with the line each
// comes from; the words follow each other from `firstAddress`.
struct ModuleCode {
    uint32_t firstAddress = 0;
    std::vector<uint32_t> words;
    std::vector<uint32_t> lines;  // line in the module, never decreasing
    // The words of a line, or none.
    std::optional<LineCode> CodeOf(uint32_t line) const;
    // Calls visit(line, address) for the first word of each line from
    // `first` to `last`.
    template <typename Visit>
    void ForEachLine(uint32_t first, uint32_t last, Visit visit) const {
        auto it = std::lower_bound(lines.begin(), lines.end(), first);
        for (; it != lines.end() && *it <= last; ++it) {
            if (it == lines.begin() || *(it - 1) != *it) visit(*it, AddressOf(static_cast<size_t>(it - lines.begin())));
        }
    }
    uint32_t AddressOf(size_t word) const { return firstAddress + 4u * static_cast<uint32_t>(word); }
};

struct NameFacts {
    NameKind kind = NameKind::Constant;
    int32_t value = 0;  // a constant's value; a label's or variable's address
    uint32_t size = 0;  // of a variable, in bytes
};

// A name's definition or a reference to it, as the build read it, on a line
// of one module, with the name's columns (from 1, the end exclusive).
struct NameOccurrence {
    int32_t line = 0;
    int32_t column = 0;
    int32_t endColumn = 0;
    std::string name;
    bool definition = false;
};

// Where a symbol table's names are defined and used: for each module path,
// the occurrences by line and column.
using NameOccurrences = std::map<std::string, std::vector<NameOccurrence>>;

// The result of one build of a module and the modules built with it.
struct BuildFacts {
    std::string inputPath;  // NormalPath of the source or list built
    BuildMode mode = BuildMode::Single;
    std::vector<std::string> modules;  // NormalPath of each module, in list order
    std::vector<FileDiagnostic> diagnostics;
    bool passed = false;  // every pass of every module passed
    // Symbols by module path (a project's modules share one table, which
    // every one of them names); the code of each line by module and line.
    std::map<std::string, std::shared_ptr<const std::map<std::string, NameFacts>>> names;
    std::map<std::string, ModuleCode> code;
    // The places of the names of each module's symbol table, by module path
    // (shared as `names` is), when asked for (`withPlaces`); none for a
    // module whose passes did not end.
    bool withPlaces = false;
    std::map<std::string, std::shared_ptr<const NameOccurrences>> places;
};

class Analysis {
public:
    virtual ~Analysis() = default;
    // A build of `inputPath` (a source, or a .prj or .pkt list) with the
    // documents' texts in place of their files; with the places of the
    // names when asked, which costs a build some time.
    virtual BuildFacts Analyse(const std::string& inputPath, const DocumentStore& documents, bool withPlaces) = 0;
};

// The analysis by the build driver, as vexa build runs it.
std::unique_ptr<Analysis> MakeDriverAnalysis();

}  // namespace vexa::lsp
