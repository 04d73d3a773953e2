// Symbol file, listing and stderr diagnostics of vexa build.
#include "shell/cli/build_outputs.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

#include "assembler/build_result.h"
#include "files/output_writer.h"
#include "files/paths.h"
#include "files/project_list.h"
#include "isa/hex_text.h"
#include "shell/common/error_hints.h"

namespace vexa::cli {
namespace {

std::string Hex(uint32_t value, bool upper) { return FormatHexWord(value, upper); }

}  // namespace

std::vector<std::string> SourceLines(const FileAccess* files, const std::string& path) {
    std::vector<std::string> lines;
    std::string text;
    if (const std::string* given = files ? files->SourceText(path) : nullptr) {
        text = *given;
    } else if (!ReadTextFile(path, text)) {
        return lines;
    }
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

bool ParseDiagnosticsFormat(std::string_view name, DiagnosticsFormat& format) {
    if (name == "none") {
        format = DiagnosticsFormat::None;
    } else if (name == "gnu") {
        format = DiagnosticsFormat::Gnu;
    } else if (name == "sarif") {
        format = DiagnosticsFormat::Sarif;
    } else {
        return false;
    }
    return true;
}

void BuildOutputs::Install(BuildServices& services) {
    services_ = &services;
    if (!options_.symbolPath.empty() || !options_.listingPath.empty() || !options_.depfilePath.empty()) {
        services.observer = this;
    }
    if (options_.diagnostics == DiagnosticsFormat::Sarif) {
        services.onBuildError = [this](const Diagnostic& diagnostic) {
            // The notes on the likely cause, as related places on the error's line.
            Diagnostic withHints = diagnostic;
            if (options_.warnings) {
                for (std::string& hint : ErrorLineHints(diagnostic)) {
                    withHints.notes.push_back({diagnostic.file, diagnostic.line, 0, 0, std::move(hint)});
                }
            }
            sarif_.Add(withHints, "error");
        };
        if (options_.warnings) {
            services.onBuildWarning = [this](const Diagnostic& diagnostic) { sarif_.Add(diagnostic, "warning"); };
        }
        return;
    }
    const bool gnu = options_.diagnostics == DiagnosticsFormat::Gnu;
    services.onBuildError = [gnu](const Diagnostic& diagnostic) {
        std::string text;
        if (gnu) {
            text = GnuDiagnosticLine(diagnostic);
            for (const DiagnosticNote& note : diagnostic.notes) text += GnuNoteLine(note);
        }
        if (!diagnostic.reason.empty()) text += "vexa: " + diagnostic.reason + "\n";
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    };
}

void BuildOutputs::FinishDiagnostics() const {
    if (options_.diagnostics != DiagnosticsFormat::Sarif) return;
    const std::string text = sarif_.Text(VEXA_VERSION);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void BuildOutputs::PassesDone(const BuildResult& a, const PrjManager& projectList, BuildMode mode,
                              const std::string& sourcePath) {
    pending_ = {};
    havePending_ = true;

    for (const auto& [name, symbol] : a.symbolTable.Ordered()) {
        if (symbol.kind == kLabel) {
            pending_.symbols.push_back({LabelAddress(a.layout.codeStart, symbol.value), std::string(name)});
        } else if (symbol.kind == kVariable) {
            pending_.symbols.push_back({static_cast<uint32_t>(symbol.value), std::string(name)});
        }
    }

    if (mode != BuildMode::Single) pending_.reads.push_back(projectList.listPath);
    // The file system the build read through, when not the disk itself.
    const FileAccess* files = services_ ? services_->files : nullptr;
    for (const SourceModule& module : a.modules) {
        if (!files || !files->SourceText(module.path)) pending_.reads.push_back(module.path);
    }
    for (std::string& path : IncludedFilesRead(a)) pending_.reads.push_back(std::move(path));

    std::map<std::string, std::vector<std::string>> sources;
    const uint32_t count = std::min<uint32_t>(a.code.count, static_cast<uint32_t>(a.code.lines.size()));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t storeLine = a.code.lines[i];
        ListingRow row;
        row.address = LabelAddress(a.layout.codeStart, static_cast<int32_t>(i));
        row.words.push_back(a.code.Word(i));
        if (i + 1 < count && a.code.lines[i + 1] == storeLine) row.words.push_back(a.code.Word(++i));

        int32_t line = static_cast<int32_t>(storeLine);
        const std::string path = mode == BuildMode::Project ? projectList.FindModuleByLine(line) : sourcePath;
        auto found = sources.find(path);
        if (found == sources.end()) found = sources.emplace(path, SourceLines(files, path)).first;
        const std::vector<std::string>& lines = found->second;
        if (line >= 0 && static_cast<size_t>(line) < lines.size()) row.source = lines[static_cast<size_t>(line)];
        row.location = FileNameOf(path) + ":" + std::to_string(static_cast<int64_t>(line) + 1);
        pending_.rows.push_back(std::move(row));
    }
}

void BuildOutputs::OutputWritten() {
    if (!havePending_) return;
    for (SymbolRow& symbol : pending_.symbols) written_.symbols.push_back(std::move(symbol));
    for (ListingRow& row : pending_.rows) written_.rows.push_back(std::move(row));
    for (std::string& path : pending_.reads) written_.reads.push_back(std::move(path));
    pending_ = {};
    havePending_ = false;
}

// Includes pending results, so the text can be made before OutputWritten is called. Sorting works
// on a copy, by numeric address and then by name, and leaves the stored order alone.
std::string BuildOutputs::SymbolText() const {
    std::vector<SymbolRow> symbols = written_.symbols;
    symbols.insert(symbols.end(), pending_.symbols.begin(), pending_.symbols.end());
    std::stable_sort(symbols.begin(), symbols.end(), [](const SymbolRow& x, const SymbolRow& y) {
        return std::tie(x.address, x.name) < std::tie(y.address, y.name);
    });
    std::string text;
    for (const SymbolRow& symbol : symbols) text += Hex(symbol.address, true) + " " + symbol.name + "\n";
    return text;
}

std::string BuildOutputs::ListingText() const {
    std::vector<const ListingRow*> rows;
    for (const ListingRow& row : written_.rows) rows.push_back(&row);
    for (const ListingRow& row : pending_.rows) rows.push_back(&row);
    // The longest location sets the column where source text begins, so all rows must be collected
    // before the first is printed.
    size_t width = 0;
    for (const ListingRow* row : rows) width = std::max(width, row->location.size());
    std::string text;
    for (const ListingRow* pointer : rows) {
        const ListingRow& row = *pointer;
        text += Hex(row.address, true);
        text += "  ";
        text += Hex(row.words[0], false);
        text += ' ';
        // Eight blanks stand in for a missing second word, the width of one hex word, to keep the
        // columns aligned.
        text += row.words.size() > 1 ? Hex(row.words[1], false) : std::string(8, ' ');
        text += "  ";
        text += row.location;
        if (!row.source.empty()) {
            // With a width of 10, a location of 7 characters is followed by 5 spaces.
            text.append(width - row.location.size() + 2, ' ');
            text += row.source;
        }
        text += '\n';
    }
    return text;
}

namespace {

// A file name as Make reads it in a rule: spaces and '#' escaped with '\',
// with the backslashes before them doubled, and '$' as "$$".
std::string MakeEscaped(std::string_view name) {
    std::string text;
    size_t backslashes = 0;
    for (char c : name) {
        if (c == ' ' || c == '\t' || c == '#') {
            text.append(backslashes + 1, '\\');
        } else if (c == '$') {
            text += '$';
        }
        backslashes = c == '\\' ? backslashes + 1 : 0;
        text += c;
    }
    return text;
}

}  // namespace

std::string BuildOutputs::DepfileText() const {
    std::vector<std::string> reads;
    for (const Collected* build : {&written_, &pending_}) {
        for (const std::string& path : build->reads) {
            std::string name = NativePath(path);
            if (std::find(reads.begin(), reads.end(), name) == reads.end()) reads.push_back(std::move(name));
        }
    }
    std::string text = MakeEscaped(NativePath(options_.depfileTarget)) + ":";
    for (const std::string& name : reads) {
        text += ' ';
        text += MakeEscaped(name);
    }
    text += '\n';
    for (const std::string& name : reads) {
        text += '\n';
        text += MakeEscaped(name);
        text += ":\n";
    }
    return text;
}

std::vector<ExtraOutput> BuildOutputs::ExtraOutputs(bool contents) const {
    std::vector<ExtraOutput> files;
    if (!options_.symbolPath.empty()) files.push_back({options_.symbolPath, contents ? SymbolText() : std::string()});
    if (!options_.listingPath.empty()) files.push_back({options_.listingPath, contents ? ListingText() : std::string()});
    if (!options_.depfilePath.empty()) files.push_back({options_.depfilePath, contents ? DepfileText() : std::string()});
    return files;
}

}  // namespace vexa::cli
