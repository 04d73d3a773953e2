// One parsed instruction: the row, its operand fields and, while a value
// waits for a symbol, the operand as it was read.
#pragma once

#include <cstdint>
#include "isa/operand.h"

namespace vexa {

struct InstructionRecord {
    uint32_t index = 0;
    uint32_t regcount = 0;
    int32_t op1 = 0;
    int32_t op2 = 0;
    int32_t op3 = 0;
    bool pending = false;
    uint8_t fixup = 0;  // how a pending record is completed (operand_rules.h)
    // The operand to resolve later; its token is a view into the text that
    // the module keeps of its line, which lives as long as the record.
    Operand operand;

    void Reset() { *this = InstructionRecord{}; }
};

}  // namespace vexa
