// The output writer: the code words and the variables image into a new file,
// or, when inserting, the patches, the code and the variables into an
// existing file at their offsets. Everything that can fail is checked before
// the first byte is written.
#pragma once

#include <cstdint>
#include <string_view>

#include "files/exe_output.h"

namespace vexa {

class Assembler;

struct OutputCounts {
    uint32_t codeBytes = 0;
    uint32_t variableBytes = 0;
    bool variablesSeparate = false;
};

// With `exe.enabled` the output is a PS-X EXE (files/exe_output.h).
OutputCounts WriteOutput(Assembler& a, std::string_view outputPath, bool insert, const ExeOptions& exe = {});
void OpenPacketOutput(Assembler& a, std::string_view outputPath);
// `outputPath` names the packet output in warnings.
OutputCounts WritePacketModule(Assembler& a, std::string_view outputPath = {}, const ExeOptions& exe = {});
void ClosePacketOutput(Assembler& a);

OutputCounts ComputeByteCounts(const Assembler& a);
OutputCounts CheckInsertLayout(Assembler& a);

}  // namespace vexa
