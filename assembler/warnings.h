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

#include "isa/symbols.h"

namespace vexa {

struct BuildResult;
class WorkPool;
struct KnownVariables;

struct BuildWarning {
    // The store line (-1 for the build as a whole) and the columns of the
    // token the warning is about, from 1 with the end exclusive (0 for none).
    SourcePlace place;
    std::string text;
    // What it relates to, when anything does (line -1 for nothing), and the
    // note that says what is there.
    SourcePlace related;
    std::string relatedText;
};

// A label whose name ends like a half, named by a line before its definition:
// at the definition, with the first line that names it.
BuildWarning LabelNamedBeforeItIsDefined(std::string_view name, SourcePlace definition, SourcePlace firstUse);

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
