// PS-X EXE output around the output writer: a new EXE is the new image behind
// a header made from the build; an insert into an EXE takes its file index
// from the header, refuses what lies below the load address, and grows the
// loaded area (and the file) for code and variables past its end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/psx_exe.h"

namespace vexa {

class BuildRun;

struct ExeOptions {
    bool enabled = false;
    // New EXE: the label pc0 points to; empty for the code start.
    std::string entryLabel;
    // New EXE: the initial stack pointer.
    uint32_t stack = kPsxExeDefaultStack;
};

// The whole file of a new EXE: the header, the image, zero bytes up to whole
// pages. Raises when the code start is not set, the entry label is no label,
// or the loaded area does not fit in RAM.
std::string WrapNewExe(BuildRun& run, const ExeOptions& options, std::string_view image);

// The EXE an insert goes into, as it was before the insert.
struct ExeTarget {
    PsxExeHeader header;
    uint64_t fileSize = 0;
    // The RAM address that offset 0 of the file stands for, by its header.
    uint32_t FileIndex() const { return PsxExeFileIndex(header.tAddr); }
};

// Before the layout is checked: checks the header against the file, takes the
// file index from it (refusing a source whose file index differs) for the
// insert to use in place of the layout's, and
// refuses code, variables and patches below the load address.
ExeTarget BeginExeInsert(BuildRun& run, std::string_view outputPath,
                         std::string_view fileStart, uint64_t fileSize);

// Raises when the `size` bytes of code or variables at file offset `offset`
// lie in the header's BSS, which the loader clears after loading them.
void CheckExeBss(BuildRun& run, const ExeTarget& target, uint64_t offset, uint64_t size);

// Byte runs (file offset, bytes) to write after everything else when the code
// or the variables end past the loaded area (`dataEnd` is the end offset of
// their last byte; patches never grow it): zero bytes up to whole pages, and
// the new t_size. None otherwise.
std::vector<std::pair<uint64_t, std::string>> ExeGrowth(BuildRun& run, const ExeTarget& target, uint64_t dataEnd);

}  // namespace vexa
