// One line per bit layout, keyed by the encoding letter of the row.
#include "isa/word_encoder.h"

#include "isa/instruction_table.h"

namespace vexa {
namespace {
constexpr uint32_t R(int32_t x) { return static_cast<uint32_t>(x) & 0x1Fu; }
constexpr uint32_t U(int32_t x) { return static_cast<uint32_t>(x); }
}  // namespace

uint32_t PackWord(const InstructionRecord& r) {
    if (r.index >= kInstructionCount) return 0;
    const InstructionDef& row = InstructionTable[r.index];
    const uint32_t c = row.code;
    switch (row.encoding) {
        case '0':
        case '2': return (R(r.op2) << 21) | (R(r.op3) << 16) | (R(r.op1) << 11) | (c & 0x3F);
        case '1':
        case 'C': return (c << 26) | (R(r.op2) << 21) | (R(r.op1) << 16) | (U(r.op3) & 0xFFFF);
        case '3': return (1u << 26) | (R(r.op1) << 21) | ((c & 0x1F) << 16) | (U(r.op3) & 0xFFFF);
        case '4': return (c << 26) | (R(r.op1) << 21) | (U(r.op3) & 0xFFFF);
        case '5': return ((U(r.op3) & 0xFFFFF) << 6) | (c & 0x3F);
        case '6': return (c << 21) | (R(r.op1) << 16) | (R(r.op2) << 11);
        case '7': return (c << 26) | (1u << 25) | (U(r.op3) & 0x1FFFFFF);
        case '8': return (R(r.op1) << 21) | (R(r.op2) << 16) | (c & 0x3F);
        case '9': return (c << 26) | (U(r.op3) & 0x3FFFFFF);
        case 'A': return (R(r.op2) << 21) | (R(r.op1) << 11) | (c & 0x3F);
        case 'B': return (R(r.op1) << 21) | (c & 0x3F);
        case 'D': return (c << 26) | (R(r.op1) << 16) | (U(r.op3) & 0xFFFF);
        case 'E': return (R(r.op1) << 11) | (c & 0x3F);
        case 'F': return (R(r.op2) << 16) | (R(r.op1) << 11) | (R(r.op3) << 6) | (c & 0x3F);
        case 'G': return 0x42000000u | (c & 0x3F);
        case 'I': return (R(r.op3) << 21) | (R(r.op2) << 16) | (R(r.op1) << 11) | (c & 0x3F);
        case 'J': return (c << 26) | (R(r.op1) << 21) | (R(r.op2) << 16) | (U(r.op3) & 0xFFFF);
        case 'K': return 0;
        default: return 0;
    }
}

void CheckImmediate16(const OperandEnv& env, int32_t value) {
    if (value < -0x10000 || value > 0xFFFF) env.Raise(&errStruct::valueError, 4);
}

void CheckUpperBound(const OperandEnv& env, int32_t value, int32_t maximum) {
    if (value > maximum) env.Raise(&errStruct::valueError, 4);
}

void CheckJumpTarget(const OperandEnv& env, int32_t value) {
    if ((U(value) & 0x0FFFFFFFu) > 0x3FFFFFFu) env.Raise(&errStruct::valueError, 4);
}

}  // namespace vexa
