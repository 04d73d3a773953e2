// PS-X EXE output around the output writer: a new EXE is the new image behind
// a header made from the build; an insert into an EXE takes its file index
// from the header, refuses what lies below the load address, and grows the
// loaded area (and the file) for code and variables past its end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/psx_exe.h"

namespace vexa {

class Assembler;

struct ExeOptions {
    bool enabled = false;
    // New EXE: the label pc0 points to; empty for the code start.
    std::string entryLabel;
    // New EXE: the initial stack pointer.
    uint32_t stack = kPsxExeDefaultStack;
    // Receives each warning: the store line it is about (-1 for none) and
    // its text.
    std::function<void(int32_t line, const std::string& text)> warn;
};

// The whole file of a new EXE: the header, the image, zero bytes up to whole
// pages. Raises when the code start is not set, the entry label is no label,
// or the loaded area does not fit in RAM.
std::string WrapNewExe(Assembler& a, const ExeOptions& options, std::string_view image);

// The EXE an insert goes into, as it was before the insert.
struct ExeTarget {
    PsxExeHeader header;
    uint64_t fileSize = 0;
};

// Before the layout is checked: checks the header against the file, takes the
// file index from it when the source gives none (and warns when the source's
// differs), and refuses code, variables and patches below the load address.
ExeTarget BeginExeInsert(Assembler& a, const ExeOptions& options, std::string_view outputPath,
                         std::string_view fileStart, uint64_t fileSize);

// Byte runs (file offset, bytes) to write after everything else when the data
// ends past the loaded area (`dataEnd` is the end offset of the last byte
// written): zero bytes up to whole pages, and the new t_size. None otherwise.
std::vector<std::pair<uint64_t, std::string>> ExeGrowth(Assembler& a, const ExeTarget& target, uint64_t dataEnd);

}  // namespace vexa
