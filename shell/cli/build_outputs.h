// The extra outputs of vexa build for editors, emulators and Make: a symbol
// file, a listing of the code words beside their source lines, a Make rule
// of the files read, and errors (with the system's reasons for files it
// refused) on stderr.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/error_reporter.h"
#include "driver/sarif_log.h"
#include "shell/common/diagnostic_line.h"

namespace vexa::cli {

// How errors go to stderr: not at all (the system's reasons alone), as GNU
// lines with their notes, or as one SARIF 2.1.0 log of the whole build.
enum class DiagnosticsFormat { None, Gnu, Sarif };

// The formats that --diagnostics accepts; false for an unknown name.
bool ParseDiagnosticsFormat(std::string_view name, DiagnosticsFormat& format);

// The lines of a source file as the line store holds them: split at LF.
// Empty when the file cannot be read. A source that the front end handed
// over through `files` is taken from there.
std::vector<std::string> SourceLines(const FileAccess* files, const std::string& path);

// Collects the symbols and code words of every build that wrote its output
// (each module of a packet adds its own), and hands the files asked for to
// the driver, which writes them together with the image.
class BuildOutputs : public BuildObserver {
public:
    struct Options {
        std::string symbolPath;   // empty: no symbol file
        std::string listingPath;  // empty: no listing
        std::string depfilePath;  // empty: no Make rule
        std::string depfileTarget;  // the target of the rule: the image
        DiagnosticsFormat diagnostics = DiagnosticsFormat::Gnu;
        bool warnings = true;  // the build's warnings go into a SARIF log
    };

    BuildOutputs() = default;
    explicit BuildOutputs(Options options) : options_(std::move(options)) {}

    // Hooks this object into the services for what the options ask for, and
    // prints the reason of every error that has one on stderr (in a SARIF
    // log, the reason is a property of its result).
    // The object must outlive every build run with them.
    void Install(BuildServices& services);
    // Writes the SARIF log of the builds so far on stderr, when asked for.
    void FinishDiagnostics() const;

    void PassesDone(const BuildResult& build, const PrjManager& projectList, BuildMode mode,
                    const std::string& sourcePath) override;
    void OutputWritten() override;
    // The symbol file and the listing that the options name, with every
    // build written so far and the one about to be written.
    std::vector<ExtraOutput> ExtraOutputs(bool contents) const override;

    // "AAAAAAAA name" per label and variable, by address and then by name.
    std::string SymbolText() const;
    // One line per code word, or per pair of words of a two-word form:
    // address, the word(s), FILE:LINE padded to the widest one, the source line.
    std::string ListingText() const;
    // A Make rule: the target, then every file the builds read (the list,
    // the modules, the included and patch files), as opened, each once; then
    // an empty rule for each of them, so that a file that is gone does not
    // stop make.
    std::string DepfileText() const;

private:
    struct SymbolRow {
        uint32_t address = 0;
        std::string name;
    };
    struct ListingRow {
        uint32_t address = 0;
        std::vector<uint32_t> words;  // one, or the two of a two-word form
        std::string location;         // module file name ':' line within it
        std::string source;           // the line as written in the file
    };
    struct Collected {
        std::vector<SymbolRow> symbols;
        std::vector<ListingRow> rows;
        std::vector<std::string> reads;  // the files the build read
    };

    Options options_;
    const BuildServices* services_ = nullptr;
    SarifLog sarif_;
    Collected pending_;  // the build whose output is not written yet
    bool havePending_ = false;
    Collected written_;  // every build whose output was written
};

}  // namespace vexa::cli
