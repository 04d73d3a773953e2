// The fixed order of the passes over the line store, and the whole
// single-source build from the source file to the output file.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "assembler/records.h"
#include "files/output_writer.h"

namespace vexa {

class Assembler;

void RunPasses(Assembler& a, uint32_t bound, bool insert, std::vector<UserInfoRecord>& userInfo);

// `afterPasses`, when given, runs between the passes and the writer and gives
// the other files to write together with the image.
OutputCounts BuildSource(Assembler& a, std::string_view inputPath, std::string_view outputPath, bool insert,
                         std::vector<UserInfoRecord>& userInfo,
                         const std::function<std::vector<ExtraOutput>()>& afterPasses = {});

}  // namespace vexa
