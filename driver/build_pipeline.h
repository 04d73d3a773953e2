// The way of every build from the loaded sources to the output file: the
// passes, the observer's look at the result, the writer.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "assembler/records.h"
#include "files/output_writer.h"

namespace vexa {

class BuildRun;

// The passes over the loaded modules, then `afterPasses` when given, then
// `write`.
OutputCounts PassesAndOutput(BuildRun& run, bool insert, const std::function<void()>& afterPasses,
                             const std::function<OutputCounts()>& write);

// The whole single-source build: load, passes, output. `extras`, when given,
// names the other files written together with the image.
OutputCounts BuildSource(BuildRun& run, std::string_view inputPath, std::string_view outputPath, bool insert,
                         const std::function<void()>& afterPasses = {},
                         const std::function<std::vector<ExtraOutput>()>& extras = {},
                         const ExeOptions& exe = {}, const DiscOptions& disc = {});

}  // namespace vexa
