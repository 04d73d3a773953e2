// One parsed instruction: the row, its operand fields and, while a value
// waits for a symbol, the operand's text.
#pragma once

#include <cstdint>
#include <string_view>

namespace vexa {

struct InstructionRecord {
    uint32_t index = 0;
    uint32_t regcount = 0;
    int32_t op1 = 0;
    int32_t op2 = 0;
    int32_t op3 = 0;
    bool pending = false;
    uint8_t fixup = 0;  // how a pending record is completed (operand_rules.h)
    // The operand text to resolve later; a view into the text that the
    // module keeps of its line, which lives as long as the record.
    std::string_view symbol;

    void Reset() { *this = InstructionRecord{}; }
};

}  // namespace vexa
