// The server's view of the sources: the open documents, which build each
// module belongs to (its project or packet list, or itself), the last
// analysis of every build, and the names each module can see.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shell/lsp/analysis.h"
#include "shell/lsp/document_store.h"
#include "shell/lsp/source_scan.h"

namespace vexa::lsp {

// A scanned module: its text as the build reads it and its tokens.
struct ScannedModule {
    std::string path;
    std::string text;
    std::vector<SourceToken> tokens;
    std::string_view Line(uint32_t line) const;

private:
    friend class Workspace;
    std::vector<size_t> lineStarts_;
};

struct NameDefinition {
    std::string path;
    SourceToken token;
};

class Workspace {
public:
    explicit Workspace(std::unique_ptr<Analysis> analysis) : analysis_(std::move(analysis)) {}

    void SetRoot(std::string normalPath) { root_ = std::move(normalPath); }
    DocumentStore& Documents() { return documents_; }
    const DocumentStore& Documents() const { return documents_; }

    // The module's build must be analysed again before it is asked about.
    void Changed(const std::string& modulePath);
    // A list may have changed on disk: which build a module belongs to is
    // looked for again.
    void ListsChanged();
    // Analyses the builds marked as changed; returns them.
    std::vector<std::string> Refresh();

    // The source or list whose build the module is part of.
    std::string InputOf(const std::string& modulePath);
    const BuildFacts* FactsOf(const std::string& modulePath);
    // As FactsOf, with the places of the names: the build is analysed again
    // when its last analysis did not keep them, and keeps them from then on.
    const BuildFacts* FactsWithPlaces(const std::string& modulePath);
    const BuildFacts* FactsOfInput(const std::string& inputPath) const;
    // Every build analysed so far.
    std::vector<const BuildFacts*> AllFacts() const;

    // The module's text and tokens, from its buffer or from the disk;
    // nothing when it cannot be read.
    std::shared_ptr<const ScannedModule> Scan(const std::string& modulePath);
    // The modules whose names this module sees: a project's modules, or the
    // module alone.
    std::vector<std::string> ScopeOf(const std::string& modulePath);
    // The names defined in the scope, each with its first definition.
    std::map<std::string, NameDefinition> DefinitionsIn(const std::vector<std::string>& scope);

private:
    std::unique_ptr<Analysis> analysis_;
    DocumentStore documents_;
    std::string root_;
    std::map<std::string, std::string> inputOf_;
    std::set<std::string> dirty_;
    std::map<std::string, BuildFacts> facts_;
    // The builds asked about their names' places.
    std::set<std::string> placesWanted_;
    // Scans of modules by path, kept while their text is unchanged.
    std::map<std::string, std::shared_ptr<const ScannedModule>> scans_;
};

}  // namespace vexa::lsp
