// Reading module lists and loading a project's modules into one line store.
#include "files/project_list.h"

#include "assembler/build_run.h"
#include "files/source_loader.h"
#include "files/paths.h"

namespace vexa {

// Reads a list file into module entries, loads those modules into one line store and maps store
// lines back to their module. LoadProjectSources runs the steps in order: Read fills the entries,
// LoadModules fills the store from their paths, and the resulting line ranges go back into the
// entries for FindModuleByLine to search. Failures are thrown as a pointer to the manager's own
// error field, so the manager must outlive the handler that catches it.
void PrjManager::Fail(int code) {
    error.errorCode = code;
    throw &error;
}

uint32_t PrjManager::Read(std::string_view path) {
    Clear();
    listPath.assign(path);
    const std::string directory = DirectoryOf(path);
    std::string text;
    error.reason.clear();
    if (!ReadTextFile(path, text, &error.reason)) Fail(1);
    if (text.empty()) Fail(2);
    size_t start = 0;
    uint32_t n = 0;
    // The <= matters when the text ends in LF: for "a\n" one more pass at start == 2 sees an empty
    // line and skips it, and start then moves past the end.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!StripLeadingSpaces(line) || line.front() == ';') continue;
        // Blank and comment lines do not count towards the limit. The 51st path empties the list
        // before failing, so no half-read entries remain.
        if (++n > fileLimit) {
            Clear();
            Fail(3);
        }
        if (!IsAbsolutePath(line)) line = directory + line;
        if (line.size() > kPathLimit) {
            Clear();
            Fail(4);
        }
        // The range 0 to -1 holds no line, so the entry matches nothing until SetLineRange gives
        // it a real one.
        entries.push_back({std::move(line), 0, -1});
    }
    entryCount = static_cast<uint32_t>(entries.size());
    if (entryCount == 0) Fail(2);
    return entryCount;
}

void PrjManager::SetLineRange(uint32_t i, int32_t firstLine, int32_t lastLine) {
    entries[i].firstLine = firstLine;
    entries[i].lastLine = lastLine;
}

std::string PrjManager::FindModuleByLine(int32_t& line) const {
    for (const ProjectEntry& entry : entries) {
        if (entry.firstLine <= line && line <= entry.lastLine) {
            line -= entry.firstLine;
            return entry.path;
        }
    }
    return listPath;
}

void PrjManager::Clear() {
    entries.clear();
    entryCount = 0;
}

// Cuts one component off the end per pass, each followed by the separator that stood before it:
// "C:\a\b.txt" gives "b.txt\a\C:".
std::string ReversedPathText(std::string_view path) {
    std::string result;
    std::string_view rest = path;
    while (true) {
        size_t last = rest.find_last_of("\\/");
        if (last == std::string_view::npos) {
            result += rest;
            return result;
        }
        result += rest.substr(last + 1);
        result += rest[last];
        rest = rest.substr(0, last);
    }
}

uint32_t LoadProjectSources(BuildRun& run, PrjManager& list, std::string_view projectPath) {
    const uint32_t modules = list.Read(projectPath);
    std::vector<std::string> paths;
    paths.reserve(modules);
    for (uint32_t i = 0; i < modules; ++i) paths.push_back(list.EntryPath(i));
    const uint32_t lines = LoadModules(run, paths);
    for (uint32_t i = 0; i < modules; ++i) {
        const ModuleLines range = LinesOfModule(run.result, i);
        list.SetLineRange(i, range.firstLine, range.lastLine);
    }
    return lines;
}

std::string ListErrorMessage(int errorCode, bool packet) {
    const char* list = packet ? "paket" : "project";
    switch (errorCode) {
        case 1: return std::string("Cant open ") + list + " file\r\n";
        case 2: return std::string("Empty ") + list + " file\r\n";
        case 3: return std::string("Files limit in ") + list + " is exceeded\r\n";
        case 4: return std::string("Path in ") + list + " file is too long\r\n";
        default: return {};
    }
}

}  // namespace vexa
