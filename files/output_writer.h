// The output writer: the code words and the variables image into a new file,
// or, when inserting, the patches, the code and the variables into an
// existing file at their offsets. Everything that can fail is checked before
// the first byte is written, and every file is replaced all-or-nothing
// (files/atomic_output.h). No output may be one of the build's inputs or
// another of its outputs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/disc_output.h"
#include "files/exe_output.h"

namespace vexa {

class BuildRun;
struct BuildResult;

struct OutputCounts {
    uint32_t codeBytes = 0;
    uint32_t variableBytes = 0;
    bool variablesSeparate = false;
};

// A file written together with the image, such as a symbol file.
struct ExtraOutput {
    std::string path;
    std::string bytes;
    // False: not written this time, only kept apart from the inputs (the
    // modules of a packet before its last).
    bool write = true;
};

// What a write must know besides the assembler: the files the build read
// (the source, or the list and its modules; the included and patch files
// come from the assembler) and the other files it writes. The extra files
// are put in place before the image, so the image is replaced last.
// With `exe.enabled` the image is a PS-X EXE (files/exe_output.h); with
// `disc.enabled` the output is a CD image and the build goes into one of its
// files (files/disc_output.h), always as an insert.
struct OutputPlan {
    std::vector<std::string> inputPaths;
    std::vector<ExtraOutput> extras;
    ExeOptions exe{};
    DiscOptions disc{};
};

// The included and patch files that the build reads, by path as opened.
std::vector<std::string> IncludedFilesRead(const BuildResult& a);

OutputCounts WriteOutput(BuildRun& run, std::string_view outputPath, bool insert, const OutputPlan& plan = {});
// Checks that the packet's output can be written and is none of the inputs
// of the plan, and starts the shared-variables state. Each module then
// replaces the file on its own, so a failing module leaves the file as the
// modules before it wrote it.
void OpenPacketOutput(BuildRun& run, std::string_view outputPath, const OutputPlan& plan = {});
OutputCounts WritePacketModule(BuildRun& run, std::string_view outputPath, const OutputPlan& plan = {});

OutputCounts ComputeByteCounts(const BuildResult& a);
// Checks an insert's layout where offset 0 of the file stands for
// `fileIndex` (the layout's, or the one of the EXE it goes into).
OutputCounts CheckInsertLayout(BuildRun& run, uint32_t fileIndex);

// For a check of the sources that writes nothing (an editor's): a packet
// starts its shared-variables state as OpenPacketOutput does, and each build
// or module ends with the checks of its layout that writing it makes, and
// hands the shared area on to the next module as writing it does.
void StartPacketCheck(BuildRun& run);
OutputCounts CheckOutputLayout(BuildRun& run, bool insert);

}  // namespace vexa
