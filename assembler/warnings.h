// Warnings: what a build accepts but is almost surely not what was meant, such
// as a name that reads as a number or a load of another width than its
// variable. They change nothing in the build; the driver hands them on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

struct BuildResult;
class WorkPool;
struct KnownVariables;

struct BuildWarning {
    int32_t line = -1;  // store line, or -1 for the build as a whole
    std::string text;
};

// A label whose name ends like a half, named by a line before its definition.
BuildWarning LabelNamedBeforeItIsDefined(std::string_view name, int32_t line);

// The warnings of the loaded modules, in store order. `complete` says that
// every pass has run, so that the symbols hold their final values; after a
// failed pass only what the statements and records already show is checked.
// With `complete`, what the code pass found (BuildResult::moduleWarnings) is
// taken instead of searching the modules again.
std::vector<BuildWarning> FindWarnings(const BuildResult& a, WorkPool* pool, bool complete);

// The search of the modules one at a time: the code pass runs it for each
// module on the thread that writes the module's code, once the symbols are
// final. Different modules may be searched at the same time.
class ModuleWarnings {
public:
    ModuleWarnings(const BuildResult& a, bool complete);
    ~ModuleWarnings();
    ModuleWarnings(const ModuleWarnings&) = delete;
    ModuleWarnings& operator=(const ModuleWarnings&) = delete;

    void Search(size_t module);
    // What the modules gave, then the warnings of the build as a whole, in
    // store order.
    std::vector<BuildWarning> Collect() const;

private:
    const BuildResult& a_;
    const bool complete_;
    std::unique_ptr<const KnownVariables> known_;
    std::vector<std::vector<BuildWarning>> found_;
};

}  // namespace vexa
