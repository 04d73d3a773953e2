// The output writer: the code words and the variables image into a new file,
// or, when inserting, the patches, the code and the variables into an
// existing file at their offsets. Everything that can fail is checked before
// the first byte is written.
#pragma once

#include <cstdint>
#include <string_view>

namespace vexa {

class Assembler;

struct OutputCounts {
    uint32_t codeBytes = 0;
    uint32_t variableBytes = 0;
    bool variablesSeparate = false;
};

OutputCounts WriteOutput(Assembler& a, std::string_view outputPath, bool insert);
void OpenPacketOutput(Assembler& a, std::string_view outputPath);
OutputCounts WritePacketModule(Assembler& a);
void ClosePacketOutput(Assembler& a);

OutputCounts ComputeByteCounts(const Assembler& a);
OutputCounts CheckInsertLayout(Assembler& a);

}  // namespace vexa
