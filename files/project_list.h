// Project and packet lists: one module path per line, ';' comments, paths
// relative to the list's directory, at most 50 modules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

class BuildRun;

// The list's own exception type, thrown as a pointer to the list's field.
struct errPrjManager {
    int errorCode = 0;  // 1 cannot open, 2 empty, 3 too many entries, 4 an entry path too long
    std::string reason;  // why the list could not be opened, as errStruct::reason
};

struct ProjectEntry {
    std::string path;
    int32_t firstLine = 0;
    int32_t lastLine = -1;
};

class PrjManager {
public:
    static constexpr uint32_t fileLimit = 50;
    static constexpr size_t kPathLimit = 259;

    uint32_t Read(std::string_view listPath);
    std::string EntryPath(uint32_t i) const { return entries[i].path; }
    void SetLineRange(uint32_t i, int32_t firstLine, int32_t lastLine);
    // Path of the module holding the store line; the line becomes relative to
    // it. A line in no module gives the list's own path and stays as it is.
    std::string FindModuleByLine(int32_t& line) const;
    void Clear();

    uint32_t entryCount = 0;
    errPrjManager error;
    std::vector<ProjectEntry> entries;
    std::string listPath;

private:
    [[noreturn]] void Fail(int code);
};

// The path's components in reverse order, the file name first.
std::string ReversedPathText(std::string_view path);

// Loads every module of a project list into the line store; returns lineCount.
uint32_t LoadProjectSources(BuildRun& run, PrjManager& list, std::string_view projectPath);

// The message of a list error for a project (false) or packet (true) build,
// with its CR LF; empty for an unknown code.
std::string ListErrorMessage(int errorCode, bool packet);

}  // namespace vexa
