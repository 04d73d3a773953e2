// The check of a file that a build takes bytes from (binc, ptcf): where it
// is, that it opens, and that its size is 1 to 0x1FFFFF bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vexa {

class BuildRun;
struct BuildResult;

// The messages of one kind of file: cannot open, empty, too large.
struct FileCheckCodes {
    int32_t missing;
    int32_t empty;
    int32_t tooLarge;
};
constexpr FileCheckCodes kIncludedFileCodes{7, 8, 9};
constexpr FileCheckCodes kPatchFileCodes{4, 5, 6};

constexpr uint64_t kLargestIncludedFile = 0x1FFFFF;

// The path made absolute against the base directory; raises the fileError of
// `codes` with `line` when the file cannot be taken. Returns its size.
uint32_t CheckIncludedFile(BuildRun& run, std::string& path, const FileCheckCodes& codes, int32_t line);

}  // namespace vexa
