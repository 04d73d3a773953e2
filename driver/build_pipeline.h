// The way of every build from the loaded sources to the output file: the
// passes, the observer's look at the result, the writer, the reset.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "assembler/records.h"
#include "files/output_writer.h"

namespace vexa {

class Assembler;

// What becomes of the build's state once its output is written.
enum class AfterBuild {
    Reset,  // freed, ready for the next build
    Keep,   // left as it is, for a process that ends with this build
};

// The passes over the loaded modules, then `afterPasses` when given, then
// `write`; then the assembler is reset for the next build, or kept.
OutputCounts PassesAndOutput(Assembler& a, bool insert, std::vector<UserInfoRecord>& userInfo,
                             const std::function<void()>& afterPasses, const std::function<OutputCounts()>& write,
                             AfterBuild after = AfterBuild::Reset);

// The whole single-source build: load, passes, output. `extras`, when given,
// names the other files written together with the image.
OutputCounts BuildSource(Assembler& a, std::string_view inputPath, std::string_view outputPath, bool insert,
                         std::vector<UserInfoRecord>& userInfo, const std::function<void()>& afterPasses = {},
                         const std::function<std::vector<ExtraOutput>()>& extras = {},
                         const ExeOptions& exe = {}, AfterBuild after = AfterBuild::Reset,
                         const DiscOptions& disc = {});

}  // namespace vexa
