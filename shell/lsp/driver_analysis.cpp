// The analysis through the build driver: a check build (passes without
// output) with a file system that serves the open buffers.
#include <algorithm>
#include <mutex>

#include "assembler/build_result.h"
#include "files/paths.h"
#include "files/project_list.h"
#include "files/source_loader.h"
#include "shell/common/application.h"
#include "shell/common/error_hints.h"
#include "shell/lsp/analysis.h"
#include "shell/lsp/file_uri.h"

namespace vexa::lsp {
namespace {

class SilentHost final : public BuildHost {
public:
    void SetBuildControlsEnabled(bool) override {}
    void Sound(Beep) override {}
};

class NullConsole final : public Console {
public:
    void Print(std::string_view) override {}
    void ClearText() override {}
    void MoveCaretToEnd() override {}
};

// The modules of earlier builds as they were read, by path, each with the
// text it was read from: a module whose text is the same again is copied
// instead of being cut into statements and encoded again.
class ReadModules {
public:
    bool Copy(const std::string& path, std::string_view text, bool keepWordLines, SourceModule& module) const {
        std::shared_ptr<const Kept> kept;
        {
            std::lock_guard lock(mutex_);
            const auto found = kept_.find(path);
            if (found == kept_.end()) return false;
            kept = found->second;
        }
        if (kept->keepWordLines != keepWordLines || kept->text != text) return false;
        std::string loaderPath = std::move(module.path);
        module = kept->module;
        module.path = std::move(loaderPath);
        return true;
    }
    void Keep(const std::string& path, const SourceModule& module, std::string_view text, bool keepWordLines) {
        auto kept = std::make_shared<const Kept>(Kept{std::string(text), keepWordLines, module});
        std::lock_guard lock(mutex_);
        kept_[path] = std::move(kept);
    }

private:
    struct Kept {
        std::string text;
        bool keepWordLines;
        SourceModule module;
    };
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const Kept>> kept_;
};

// The disk, with the open documents in place of their files and the
// modules read before.
class BufferFiles final : public FileAccess {
public:
    BufferFiles(const DocumentStore& documents, ReadModules& readModules) : readModules_(readModules) {
        for (const Document* d : documents.All()) texts_.emplace(d->path, d->SourceText());
    }
    bool IsAbsolute(std::string_view path) const override { return disk_.IsAbsolute(path); }
    std::optional<uint64_t> SizeOf(const std::string& path, std::string& reason) const override {
        return disk_.SizeOf(path, reason);
    }
    const std::string* SourceText(const std::string& path) const override {
        const auto found = texts_.find(NormalPath(path));
        return found == texts_.end() ? nullptr : &found->second;
    }
    // The file is read again, but cut into statements only when its text changed.
    bool CopyReadModule(const std::string& path, bool keepWordLines, SourceModule& module) const override {
        std::string read;
        const std::string* text = SourceText(path);
        if (!text) {
            if (!ReadTextFile(path, read)) return false;
            text = &read;
        }
        return readModules_.Copy(NormalPath(path), *text, keepWordLines, module);
    }
    void ModuleRead(const SourceModule& module, std::string_view text, bool keepWordLines) const override {
        readModules_.Keep(NormalPath(module.path), module, text, keepWordLines);
    }

private:
    DiskFileAccess disk_;
    std::map<std::string, std::string> texts_;
    ReadModules& readModules_;
};

std::string Joined(const std::vector<std::string>& messages) {
    std::string text;
    for (const std::string& m : messages) {
        if (!text.empty()) text += "; ";
        text += m;
    }
    return text;
}

// Collects what each module's passes leave, before the (skipped) output.
class FactsObserver final : public BuildObserver {
public:
    explicit FactsObserver(BuildFacts& facts) : facts_(facts) {}

    void PassesDone(const BuildResult& a, const PrjManager&, BuildMode, const std::string&) override {
        auto names = std::make_shared<std::map<std::string, NameFacts>>();
        for (const auto& [name, symbol] : a.symbolTable.Ordered()) {
            NameFacts n;
            n.kind = static_cast<NameKind>(symbol.kind);
            n.value = symbol.kind == kLabel ? static_cast<int32_t>(LabelAddress(a.layout.codeStart, symbol.value))
                                            : symbol.value;
            (*names)[std::string(name)] = n;
        }
        for (const VariableRecord& v : a.variables) {
            const auto found = names->find(std::string(v.name));
            if (found != names->end() && found->second.kind == NameKind::Variable) found->second.size = v.size;
        }
        for (const VariableRecord& v : a.includedFiles) {
            const auto found = names->find(std::string(v.name));
            if (found != names->end()) found->second.size = v.size;
        }
        const std::shared_ptr<const NameOccurrences> places = facts_.withPlaces ? PlacesOf(a) : nullptr;
        // A module's words end where the next module's begin.
        const size_t words = std::min<size_t>(a.code.count, a.code.lines.size());
        for (size_t m = 0; m < a.modules.size(); ++m) {
            const SourceModule& module = a.modules[m];
            const std::string path = NormalPath(module.path);
            facts_.names[path] = names;
            if (places) facts_.places[path] = places;
            ModuleCode& code = facts_.code[path];
            code = {};
            const size_t first = std::min<size_t>(module.firstWord, words);
            const size_t end = m + 1 < a.modules.size() ? std::min<size_t>(a.modules[m + 1].firstWord, words) : words;
            code.firstAddress = a.layout.codeStart + 4u * static_cast<uint32_t>(first);
            if (end <= first) continue;
            code.words.resize(end - first);
            code.lines.resize(end - first);
            for (size_t i = first; i < end; ++i) {
                code.words[i - first] = a.code.Word(i);
                code.lines[i - first] = a.code.lines[i] - module.firstLine;
            }
        }
    }
    void OutputWritten() override {}

private:
    // The definition and references of every name, each in the file and
    // line of its module.
    static std::shared_ptr<const NameOccurrences> PlacesOf(const BuildResult& a) {
        auto places = std::make_shared<NameOccurrences>();
        std::vector<std::string> paths;
        for (const SourceModule& module : a.modules) paths.push_back(NormalPath(module.path));
        const auto add = [&](std::string_view name, int32_t storeLine, int32_t column, int32_t endColumn, bool definition) {
            if (storeLine < 0 || column <= 0 || endColumn <= column) return;
            // The last module that starts at or before the store line.
            auto module = std::upper_bound(a.modules.begin(), a.modules.end(), static_cast<uint32_t>(storeLine),
                                           [](uint32_t line, const SourceModule& m) { return line < m.firstLine; });
            if (module == a.modules.begin()) return;
            --module;
            const size_t m = static_cast<size_t>(module - a.modules.begin());
            (*places)[paths[m]].push_back({storeLine - static_cast<int32_t>(module->firstLine), column, endColumn,
                                           std::string(name), definition});
        };
        for (const auto& [name, symbol] : a.symbolTable.Ordered()) {
            const SourcePlace at = a.symbolTable.DefinitionOf(name);
            add(name, at.line, at.column, at.endColumn, true);
        }
        for (const SymbolUse& use : SymbolUses(a)) add(use.name, use.line, use.column, use.endColumn, false);
        for (auto& [path, occurrences] : *places) {
            std::sort(occurrences.begin(), occurrences.end(), [](const NameOccurrence& x, const NameOccurrence& y) {
                return std::pair(x.line, x.column) < std::pair(y.line, y.column);
            });
        }
        return places;
    }

    BuildFacts& facts_;
};

class DriverAnalysis final : public Analysis {
public:
    BuildFacts Analyse(const std::string& inputPath, const DocumentStore& documents, bool withPlaces) override {
        BuildFacts facts;
        facts.withPlaces = withPlaces;
        facts.inputPath = NormalPath(inputPath);
        facts.mode = ModeOf(inputPath);
        BufferFiles files(documents, readModules_);
        FactsObserver observer(facts);
        const auto add = [&](const Diagnostic& d, Severity severity) {
            FileDiagnostic out;
            out.place = {NormalPath(d.file), d.line, d.column, d.endColumn};
            out.severity = severity;
            out.id = d.id;
            out.message = Joined(d.messages);
            for (const DiagnosticNote& note : d.notes) {
                out.notes.push_back({{NormalPath(note.file), note.line, note.column, note.endColumn}, note.message});
            }
            if (severity == Severity::Error) {
                for (std::string& hint : ErrorLineHints(d)) out.notes.push_back({out.place, std::move(hint)});
            }
            facts.diagnostics.push_back(std::move(out));
        };
        // One application for every analysis, as a window keeps one: each
        // build makes its own values; the modules whose text is unchanged
        // are copied from the earlier reads (ReadModules).
        BuildServices& services = app_.Driver().Services();
        services.files = &files;
        services.observer = &observer;
        services.state.writeOutput = false;
        services.onBuildError = [&](const Diagnostic& d) { add(d, Severity::Error); };
        services.onBuildWarning = [&](const Diagnostic& d) { add(d, Severity::Warning); };
        app_.Driver().BuildOnThisThread(inputPath, {}, true);
        facts.passed = app_.Driver().LastOutcome() == BuildOutcome::Succeeded;
        services.files = nullptr;
        services.observer = nullptr;
        services.onBuildError = nullptr;
        services.onBuildWarning = nullptr;
        facts.modules = ModulesOf(inputPath, facts.mode);
        return facts;
    }

private:
    NullConsole console_;
    SilentHost host_;
    Application app_{console_, host_};
    ReadModules readModules_;

    static std::vector<std::string> ModulesOf(const std::string& inputPath, BuildMode mode) {
        if (mode == BuildMode::Single) return {NormalPath(inputPath)};
        std::vector<std::string> modules;
        PrjManager list;
        try {
            list.Read(inputPath);
        } catch (errPrjManager*) {
            return modules;
        }
        for (const ProjectEntry& entry : list.entries) modules.push_back(NormalPath(entry.path));
        return modules;
    }
};

}  // namespace

std::optional<LineCode> ModuleCode::CodeOf(uint32_t line) const {
    const auto first = std::lower_bound(lines.begin(), lines.end(), line);
    if (first == lines.end() || *first != line) return std::nullopt;
    LineCode code;
    code.address = AddressOf(static_cast<size_t>(first - lines.begin()));
    for (auto it = first; it != lines.end() && *it == line; ++it) code.words.push_back(words[static_cast<size_t>(it - lines.begin())]);
    return code;
}

std::unique_ptr<Analysis> MakeDriverAnalysis() { return std::make_unique<DriverAnalysis>(); }

}  // namespace vexa::lsp
