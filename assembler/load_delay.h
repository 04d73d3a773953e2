// The load-delay check: after a load, the next instruction word may neither
// read nor overwrite the loaded register.
#pragma once

#include <cstdint>

#include "isa/err_struct.h"
#include "isa/instruction_record.h"

namespace vexa {

struct LoadDelay {
    int32_t loadedRegister = 0;
    int32_t nextLoadedRegister = 0;

    // Marks instructionError 3 in the record when the instruction names the
    // register that the one before it loads.
    void Check(const InstructionRecord& record, errStruct& err);
};

// The register that the word of this record loads with a delay; 0 for none.
int32_t LoadedBy(const InstructionRecord& record);

}  // namespace vexa
