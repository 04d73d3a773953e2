// Loading sources: each file's text is read whole, cut into statements and
// its lines of registers and numbers encoded, once; then the text goes. A
// project's modules are read side by side and taken in list order, so that
// the first fault in store order is the one reported.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assembler/file_access.h"

namespace vexa {

class BuildRun;
struct BuildResult;

constexpr uint32_t kLinesPerSource = 1500;

// Loads one source file as the only module; returns lineCount.
uint32_t LoadSource(BuildRun& run, std::string_view path);
// Loads the files as the modules of one build, in order; `name` of the
// working record names the module of a load error. Returns lineCount.
uint32_t LoadModules(BuildRun& run, const std::vector<std::string>& paths);
// The first and last store line of each loaded module.
struct ModuleLines {
    int32_t firstLine;
    int32_t lastLine;
};
ModuleLines LinesOfModule(const BuildResult& a, size_t module);

// The file system as the assembler sees it.
class DiskFileAccess final : public FileAccess {
public:
    bool IsAbsolute(std::string_view path) const override;
    std::optional<uint64_t> SizeOf(const std::string& path, std::string& reason) const override;
};

}  // namespace vexa
