// The analysis through the build driver: a check build (passes without
// output) with a file system that serves the open buffers.
#include <algorithm>

#include "assembler/assembler.h"
#include "files/paths.h"
#include "files/project_list.h"
#include "files/source_loader.h"
#include "shell/cli/error_hints.h"
#include "shell/common/application.h"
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

// The disk, with the open documents in place of their files.
class BufferFiles final : public FileAccess {
public:
    explicit BufferFiles(const DocumentStore& documents) {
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
    // The text of a source as this build reads it, for the notes.
    std::string TextOf(const std::string& path) const {
        if (const std::string* text = SourceText(path)) return *text;
        std::string text;
        ReadTextFile(path, text);
        return text;
    }

private:
    DiskFileAccess disk_;
    std::map<std::string, std::string> texts_;
};

std::string LineOf(const std::string& text, int32_t line) {
    size_t start = 0;
    for (int32_t i = 0; i < line; ++i) {
        start = text.find('\n', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    const size_t end = text.find('\n', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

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

    void PassesDone(const Assembler& a, const PrjManager&, BuildMode, const std::string&) override {
        auto names = std::make_shared<std::map<std::string, NameFacts>>();
        for (const auto& [name, symbol] : a.symbolTable.Ordered()) {
            NameFacts n;
            n.kind = static_cast<NameKind>(symbol.kind);
            n.value = symbol.kind == kLabel ? static_cast<int32_t>(a.codeStart + 4u * static_cast<uint32_t>(symbol.value))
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
        std::vector<std::string> paths;
        for (const SourceModule& m : a.modules) {
            paths.push_back(NormalPath(m.path));
            facts_.names[paths.back()] = names;
        }
        for (size_t i = 0; i < a.codeWordCount && i < a.wordLines.size(); ++i) {
            const uint32_t storeLine = a.wordLines[i];
            size_t module = 0;
            while (module + 1 < a.modules.size() && storeLine >= a.modules[module + 1].firstLine) ++module;
            if (module >= a.modules.size()) break;
            LineCode& code = facts_.code[paths[module]][storeLine - a.modules[module].firstLine];
            if (code.words.empty()) code.address = a.codeStart + 4u * static_cast<uint32_t>(i);
            code.words.push_back(a.CodeWord(i));
        }
    }
    void OutputWritten() override {}

private:
    BuildFacts& facts_;
};

class DriverAnalysis final : public Analysis {
public:
    BuildFacts Analyse(const std::string& inputPath, const DocumentStore& documents) override {
        BuildFacts facts;
        facts.inputPath = NormalPath(inputPath);
        facts.mode = ModeOf(inputPath);
        BufferFiles files(documents);
        NullConsole console;
        SilentHost host;
        Application app(console, host);
        FactsObserver observer(facts);
        BuildServices& services = app.Driver().Services();
        services.files = &files;
        services.observer = &observer;
        services.state.writeOutput = false;
        const auto add = [&](const Diagnostic& d, Severity severity) {
            FileDiagnostic out{NormalPath(d.file), d.line, severity, Joined(d.messages), {}};
            if (severity == Severity::Error && d.line >= 0) {
                out.notes = cli::ErrorHints(d.messages, LineOf(files.TextOf(d.file), d.line), d.line == 0);
            }
            facts.diagnostics.push_back(std::move(out));
        };
        services.onBuildError = [&](const Diagnostic& d) { add(d, Severity::Error); };
        services.onBuildWarning = [&](const Diagnostic& d) { add(d, Severity::Warning); };
        app.Driver().BuildOnThisThread(inputPath, {}, true);
        facts.passed = app.Driver().LastOutcome() == BuildOutcome::Succeeded;
        facts.modules = ModulesOf(inputPath, facts.mode);
        return facts;
    }

private:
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

std::unique_ptr<Analysis> MakeDriverAnalysis() { return std::make_unique<DriverAnalysis>(); }

}  // namespace vexa::lsp
