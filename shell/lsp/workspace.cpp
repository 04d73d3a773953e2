/*
 * Keeps build analyses and module scans in step with edited sources. Changed drops a module's scan
 * and marks its build in dirty_; Refresh analyses the marked builds and stores the results in
 * facts_, which the lookups read. Until Refresh has run, a lookup gives the previous facts, or
 * null for a build not analysed yet. InputOf ties a module to its build and remembers the answer
 * until ListsChanged, while Scan and DefinitionsIn work from the text and need no analysis.
 */
#include "shell/lsp/workspace.h"

#include <algorithm>
#include <filesystem>

#include "driver/build_driver.h"
#include "files/paths.h"
#include "files/project_list.h"
#include "shell/lsp/file_uri.h"

namespace vexa::lsp {
namespace {

// The parent of "/" is "/" itself, so a climb needs its own stop there; a path without a slash
// gives an empty string.
std::string ParentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsWithin(const std::string& path, const std::string& root) {
    if (root.empty()) return false;
    if (root == "/") return true;
    // The slash after the root keeps "/work/ab" out of "/work/a".
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

// The lists in a folder that name the module, by file name.
std::optional<std::string> ListNamingIn(const std::string& folder, const std::string& modulePath) {
    std::vector<std::string> lists;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if ((HasExtension(name, "PRJ") || HasExtension(name, "PKT")) && it->is_regular_file(error)) {
            lists.push_back(it->path().string());
        }
    }
    // Directory order is unspecified; sorting makes the same list win each time when two name the
    // module.
    std::sort(lists.begin(), lists.end());
    for (const std::string& list : lists) {
        PrjManager manager;
        try {
            manager.Read(list);
        } catch (errPrjManager*) {
            continue;
        }
        for (const ProjectEntry& entry : manager.entries) {
            // Only the entry is normalised here, so modulePath must already be in normal form to
            // match.
            if (NormalPath(entry.path) == modulePath) return NormalPath(list);
        }
    }
    return std::nullopt;
}

}  // namespace

std::string_view ScannedModule::Line(uint32_t line) const {
    if (line >= lineStarts_.size()) return {};
    const size_t start = lineStarts_[line];
    const size_t end = line + 1 < lineStarts_.size() ? lineStarts_[line + 1] - 1 : text.size();
    return std::string_view(text).substr(start, end - start);
}

void Workspace::Changed(const std::string& modulePath) {
    scans_.erase(modulePath);
    if (HasExtension(modulePath, "PRJ") || HasExtension(modulePath, "PKT")) ListsChanged();
    dirty_.insert(InputOf(modulePath));
}

void Workspace::ListsChanged() {
    // An edited list can move modules between builds, so the remembered answers go as a whole and
    // the builds made from lists are marked.
    inputOf_.clear();
    for (const auto& [input, facts] : facts_) {
        if (facts.mode != BuildMode::Single) dirty_.insert(input);
    }
}

std::vector<std::string> Workspace::Refresh() {
    // dirty_ is a set, so two changed modules of one project cause a single analysis. The copy is
    // taken before the clear because it is also the result.
    std::vector<std::string> built(dirty_.begin(), dirty_.end());
    dirty_.clear();
    for (const std::string& input : built) {
        facts_[input] = analysis_->Analyse(input, documents_, placesWanted_.count(input) > 0);
    }
    return built;
}

std::string Workspace::InputOf(const std::string& modulePath) {
    if (HasExtension(modulePath, "PRJ") || HasExtension(modulePath, "PKT")) return modulePath;
    const auto known = inputOf_.find(modulePath);
    if (known != inputOf_.end()) return known->second;
    std::string input = modulePath;
    std::string folder = ParentOf(modulePath);
    while (!folder.empty()) {
        if (const std::optional<std::string> list = ListNamingIn(folder, modulePath)) {
            input = *list;
            break;
        }
        // Tested after the search, so the module's own folder is looked at even outside the root.
        // With root "/w", a module in "/w/a" tries "/w/a", then "/w", then stops; the nearest list
        // wins.
        if (!IsWithin(folder, root_) || folder == root_) break;
        folder = ParentOf(folder);
    }
    inputOf_[modulePath] = input;
    return input;
}

const BuildFacts* Workspace::FactsOf(const std::string& modulePath) { return FactsOfInput(InputOf(modulePath)); }

const BuildFacts* Workspace::FactsWithPlaces(const std::string& modulePath) {
    const std::string input = InputOf(modulePath);
    // Noted before the lookup, so a build without facts yet keeps its places once Refresh analyses
    // it.
    placesWanted_.insert(input);
    const auto found = facts_.find(input);
    if (found == facts_.end()) return nullptr;
    if (!found->second.withPlaces) found->second = analysis_->Analyse(input, documents_, true);
    return &found->second;
}

const BuildFacts* Workspace::FactsOfInput(const std::string& inputPath) const {
    const auto found = facts_.find(inputPath);
    return found == facts_.end() ? nullptr : &found->second;
}

std::vector<const BuildFacts*> Workspace::AllFacts() const {
    std::vector<const BuildFacts*> all;
    for (const auto& [input, facts] : facts_) all.push_back(&facts);
    return all;
}

std::shared_ptr<const ScannedModule> Workspace::Scan(const std::string& modulePath) {
    const Document* open = documents_.FindByPath(modulePath);
    std::string text;
    if (open) {
        text = open->SourceText();
    } else if (!ReadTextFile(modulePath, text)) {
        scans_.erase(modulePath);
        return nullptr;
    }
    const auto cached = scans_.find(modulePath);
    // The text is read on each call and compared whole; a match saves the scan, not the read.
    if (cached != scans_.end() && cached->second->text == text) return cached->second;
    auto scan = std::make_shared<ScannedModule>();
    scan->path = modulePath;
    scan->text = std::move(text);
    scan->tokens = ScanSource(scan->text);
    scan->lineStarts_.push_back(0);
    for (size_t i = 0; i < scan->text.size(); ++i) {
        if (scan->text[i] == '\n') scan->lineStarts_.push_back(i + 1);
    }
    // Replaces the map's pointer and leaves the old scan alone, so callers still holding it keep
    // valid text and tokens.
    scans_[modulePath] = scan;
    return scan;
}

std::vector<std::string> Workspace::ScopeOf(const std::string& modulePath) {
    const BuildFacts* facts = FactsOf(modulePath);
    // The last analysis may be missing or not include this module; it then sees just its own
    // names, as it does in a packet build.
    if (facts && facts->mode == BuildMode::Project &&
        std::find(facts->modules.begin(), facts->modules.end(), modulePath) != facts->modules.end()) {
        return facts->modules;
    }
    return {modulePath};
}

std::map<std::string, NameDefinition> Workspace::DefinitionsIn(const std::vector<std::string>& scope) {
    std::map<std::string, NameDefinition> definitions;
    for (const std::string& path : scope) {
        const std::shared_ptr<const ScannedModule> scan = Scan(path);
        if (!scan) continue;
        for (const SourceToken& token : scan->tokens) {
            if (!token.definition || token.kind != TokenKind::Name) continue;
            // emplace keeps an existing entry, so the order of the scope decides which definition
            // of a repeated name counts.
            definitions.emplace(std::string(TokenText(scan->Line(token.line), token)), NameDefinition{path, token});
        }
    }
    return definitions;
}

}  // namespace vexa::lsp
