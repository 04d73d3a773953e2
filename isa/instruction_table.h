// The instruction table: every mnemonic with its kind, code, operand shape
// and encoding letter, in a fixed order whose indexes are identities.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace vexa {

struct InstructionDef {
    std::string_view name;
    uint32_t kind;
    uint32_t code;
    char syntax;
    char encoding;
};

// Kinds below 6; 6 and above number a pseudo-instruction.
enum InstructionKind : uint32_t {
    kNoOperation = 0,
    kPrimaryOpcode = 1,
    kSpecialFunction = 2,
    kRegImmBranch = 3,
    kCoprocessorMove = 4,
    kCop0Function = 5,
    kFirstPseudoKind = 6,
};

// Pseudo-instruction numbers.
enum PseudoKind : uint32_t {
    kPseudoLI = 6, kPseudoLA = 7, kPseudoLZR = 8, kPseudoLONE = 9, kPseudoINC = 10, kPseudoINCU = 11,
    kPseudoDEC = 12, kPseudoDECU = 13, kPseudoCOPY = 14, kPseudoSUBI = 15, kPseudoMULD = 16, kPseudoDIVD = 17,
    kPseudoNEG = 18, kPseudoNEGU = 19, kPseudoNOT = 20, kPseudoGETB = 21, kPseudoGETW = 22, kPseudoFINV = 23,
    kPseudoLMAX = 24, kPseudoSREG = 25, kPseudoLREG = 26, kPseudoSRET = 27, kPseudoLRET = 28, kPseudoRET = 29,
    kPseudoSZX = 30, kPseudoSPU = 31, kPseudoSPD = 32, kPseudoSPSU = 33, kPseudoSPSD = 34, kPseudoCALR = 35,
    kPseudoBRZ = 36, kPseudoSKIP = 37,
};

// The rows by name; the table's order.
enum Row : uint32_t {
    kRowBEQ = 0, kRowBNE = 1, kRowBLEZ = 2, kRowBGTZ = 3, kRowADDI = 4, kRowADDIU = 5, kRowSLTI = 6,
    kRowSLTIU = 7, kRowANDI = 8, kRowORI = 9, kRowXORI = 10, kRowLUI = 11, kRowADD = 12, kRowADDU = 13,
    kRowJ = 14, kRowJAL = 15, kRowLA = 16, kRowSUBI = 17, kRowSUBIU = 18, kRowLI = 19, kRowLZR = 20,
    kRowLONE = 21, kRowINC = 22, kRowINCU = 23, kRowDEC = 24, kRowDECU = 25, kRowCOPY = 26, kRowMULD = 27,
    kRowDIVD = 28, kRowNEG = 29, kRowNEGU = 30, kRowNOT = 31, kRowGETB = 32, kRowGETW = 33, kRowFINV = 34,
    kRowLMAX = 35, kRowSREG = 36, kRowLREG = 37, kRowSRET = 38, kRowLRET = 39, kRowRET = 40, kRowSZB = 41,
    kRowSZH = 42, kRowSZW = 43, kRowSPU = 44, kRowSPD = 45, kRowSPSU = 46, kRowSPSD = 47, kRowCALR = 48,
    kRowBEQZ = 49, kRowBNEZ = 50, kRowSKIP = 51, kRowSKIR = 52, kRowLB = 53, kRowLH = 54, kRowLW = 55,
    kRowLBU = 56, kRowLHU = 57, kRowLWR = 58, kRowLWL = 59, kRowSB = 60, kRowSH = 61, kRowSWL = 62, kRowSW = 63,
    kRowSWR = 64, kRowSLL = 65, kRowSRL = 66, kRowSRA = 67, kRowSLLV = 68, kRowSRLV = 69, kRowSRAV = 70,
    kRowAND = 71, kRowOR = 72, kRowXOR = 73, kRowNOR = 74, kRowSLT = 75, kRowSLTU = 76, kRowNOOP = 77,
    kRowSUB = 78, kRowSUBU = 79, kRowJR = 80, kRowJALR = 81, kRowBLTZ = 82, kRowBGEZ = 83, kRowBLTZAL = 84,
    kRowBGEZAL = 85, kRowMFHI = 86, kRowMTHI = 87, kRowMFLO = 88, kRowMTLO = 89, kRowMULT = 90, kRowMULTU = 91,
    kRowDIV = 92, kRowDIVU = 93, kRowCOP2 = 94, kRowMFC2 = 95, kRowCFC2 = 96, kRowMTC2 = 97, kRowCTC2 = 98,
    kRowLWC2 = 99, kRowSWC2 = 100, kRowMFC0 = 101, kRowMTC0 = 102, kRowSYSCALL = 103, kRowBREAK = 104,
    kRowTLBR = 105, kRowTLBWI = 106, kRowTLBWR = 107, kRowTLBP = 108, kRowRFE = 109, kRowZERO = 110,
};

// Operand shapes: how the operands of a row are read (its `syntax`). Beside
// each, the operands as written: r a register, i16 a 16-bit immediate, u5,
// u20 and u25 unsigned numbers of so many bits, o(b) an offset and a base
// register, @ a branch target (a label, a number of words or an @ address),
// j a jump target. A pseudo-instruction reads its operands by its own rule.
constexpr char kNoOperands = '\xD1';      // none
constexpr char kShapeR = '0';              // r
constexpr char kShapeRR = '1';             // r, r
constexpr char kShapeRRR = '2';            // r, r, r
constexpr char kShapeRI16 = '3';           // r, i16
constexpr char kShapeRRU5 = '4';           // r, r, u5
constexpr char kShapeRRI16 = '5';          // r, r, i16
constexpr char kShapeLoadStore = '6';      // r, o(b)
constexpr char kShapeJump = '7';           // j
constexpr char kShapeU20 = '8';            // u20
constexpr char kShapeU25 = '9';            // u25
constexpr char kShapeRRBranch = 'A';       // r, r, @
constexpr char kShapeRBranch = 'B';        // r, @
constexpr char kShapePseudo = 'D';         // its own rule

constexpr size_t kInstructionCount = 111;
// Constant data the compiler sees: tables built from it are built when the
// program is compiled.
// name, kind, code, operand shape, encoding letter
inline constexpr std::array<InstructionDef, kInstructionCount> InstructionTable = {{
    // Branches and immediates
    {"BEQ", kPrimaryOpcode, 0x4, kShapeRRBranch, 'J'},
    {"BNE", kPrimaryOpcode, 0x5, kShapeRRBranch, 'J'},
    {"BLEZ", kPrimaryOpcode, 0x6, kShapeRBranch, '4'},
    {"BGTZ", kPrimaryOpcode, 0x7, kShapeRBranch, '4'},
    {"ADDI", kPrimaryOpcode, 0x8, kShapeRRI16, '1'},
    {"ADDIU", kPrimaryOpcode, 0x9, kShapeRRI16, '1'},
    {"SLTI", kPrimaryOpcode, 0xA, kShapeRRI16, '1'},
    {"SLTIU", kPrimaryOpcode, 0xB, kShapeRRI16, '1'},
    {"ANDI", kPrimaryOpcode, 0xC, kShapeRRI16, '1'},
    {"ORI", kPrimaryOpcode, 0xD, kShapeRRI16, '1'},
    {"XORI", kPrimaryOpcode, 0xE, kShapeRRI16, '1'},
    {"LUI", kPrimaryOpcode, 0xF, kShapeRI16, 'D'},
    {"ADD", kSpecialFunction, 0x20, kShapeRRR, '0'},
    {"ADDU", kSpecialFunction, 0x21, kShapeRRR, '2'},
    {"J", kPrimaryOpcode, 0x2, kShapeJump, '9'},
    {"JAL", kPrimaryOpcode, 0x3, kShapeJump, '9'},
    // Pseudo-instructions
    {"LA", kPseudoLA, 0x9, kShapePseudo, '1'},
    {"SUBI", kPseudoSUBI, 0x8, kShapePseudo, '1'},
    {"SUBIU", kPseudoSUBI, 0x9, kShapePseudo, '1'},
    {"LI", kPseudoLI, 0xD, kShapePseudo, '1'},
    {"LZR", kPseudoLZR, 0x21, kShapePseudo, '2'},
    {"LONE", kPseudoLONE, 0xD, kShapePseudo, '1'},
    {"INC", kPseudoINC, 0x8, kShapePseudo, '1'},
    {"INCU", kPseudoINCU, 0x9, kShapePseudo, '1'},
    {"DEC", kPseudoDEC, 0x8, kShapePseudo, '1'},
    {"DECU", kPseudoDECU, 0x9, kShapePseudo, '1'},
    {"COPY", kPseudoCOPY, 0x21, kShapePseudo, '2'},
    {"MULD", kPseudoMULD, 0x0, kShapePseudo, 'F'},
    {"DIVD", kPseudoDIVD, 0x2, kShapePseudo, 'F'},
    {"NEG", kPseudoNEG, 0x22, kShapePseudo, '0'},
    {"NEGU", kPseudoNEGU, 0x23, kShapePseudo, '0'},
    {"NOT", kPseudoNOT, 0x27, kShapePseudo, '0'},
    {"GETB", kPseudoGETB, 0xC, kShapePseudo, '1'},
    {"GETW", kPseudoGETW, 0xC, kShapePseudo, '1'},
    {"FINV", kPseudoFINV, 0xE, kShapePseudo, '1'},
    {"LMAX", kPseudoLMAX, 0x9, kShapePseudo, '1'},
    {"SREG", kPseudoSREG, 0x2B, kShapePseudo, 'C'},
    {"LREG", kPseudoLREG, 0x23, kShapePseudo, 'C'},
    {"SRET", kPseudoSRET, 0x2B, kShapePseudo, 'C'},
    {"LRET", kPseudoLRET, 0x23, kShapePseudo, 'C'},
    {"RET", kPseudoRET, 0x8, kShapePseudo, 'B'},
    {"SZB", kPseudoSZX, 0x28, kShapeLoadStore, 'C'},
    {"SZH", kPseudoSZX, 0x29, kShapeLoadStore, 'C'},
    {"SZW", kPseudoSZX, 0x2B, kShapeLoadStore, 'C'},
    {"SPU", kPseudoSPU, 0x9, kShapePseudo, '1'},
    {"SPD", kPseudoSPD, 0x9, kShapePseudo, '1'},
    {"SPSU", kPseudoSPSU, 0x9, kShapePseudo, '1'},
    {"SPSD", kPseudoSPSD, 0x9, kShapePseudo, '1'},
    {"CALR", kPseudoCALR, 0x9, kShapePseudo, 'A'},
    {"BEQZ", kPseudoBRZ, 0x4, kShapePseudo, 'J'},
    {"BNEZ", kPseudoBRZ, 0x5, kShapePseudo, 'J'},
    {"SKIP", kPseudoSKIP, 0x1, kShapePseudo, '3'},
    {"SKIR", kPseudoSKIP, 0x11, kShapePseudo, '3'},
    // Loads (LB to LWR are the delayed loads) and stores
    {"LB", kPrimaryOpcode, 0x20, kShapeLoadStore, 'C'},
    {"LH", kPrimaryOpcode, 0x21, kShapeLoadStore, 'C'},
    {"LW", kPrimaryOpcode, 0x23, kShapeLoadStore, 'C'},
    {"LBU", kPrimaryOpcode, 0x24, kShapeLoadStore, 'C'},
    {"LHU", kPrimaryOpcode, 0x25, kShapeLoadStore, 'C'},
    {"LWR", kPrimaryOpcode, 0x26, kShapeLoadStore, 'C'},
    {"LWL", kPrimaryOpcode, 0x22, kShapeLoadStore, 'C'},
    {"SB", kPrimaryOpcode, 0x28, kShapeLoadStore, 'C'},
    {"SH", kPrimaryOpcode, 0x29, kShapeLoadStore, 'C'},
    {"SWL", kPrimaryOpcode, 0x2A, kShapeLoadStore, 'C'},
    {"SW", kPrimaryOpcode, 0x2B, kShapeLoadStore, 'C'},
    {"SWR", kPrimaryOpcode, 0x2E, kShapeLoadStore, 'C'},
    // Shifts and register arithmetic
    {"SLL", kSpecialFunction, 0x0, kShapeRRU5, 'F'},
    {"SRL", kSpecialFunction, 0x2, kShapeRRU5, 'F'},
    {"SRA", kSpecialFunction, 0x3, kShapeRRU5, 'F'},
    {"SLLV", kSpecialFunction, 0x4, kShapeRRR, 'I'},
    {"SRLV", kSpecialFunction, 0x6, kShapeRRR, 'I'},
    {"SRAV", kSpecialFunction, 0x7, kShapeRRR, 'I'},
    {"AND", kSpecialFunction, 0x24, kShapeRRR, '2'},
    {"OR", kSpecialFunction, 0x25, kShapeRRR, '0'},
    {"XOR", kSpecialFunction, 0x26, kShapeRRR, '0'},
    {"NOR", kSpecialFunction, 0x27, kShapeRRR, '0'},
    {"SLT", kSpecialFunction, 0x2A, kShapeRRR, '2'},
    {"SLTU", kSpecialFunction, 0x2B, kShapeRRR, '0'},
    {"NOOP", kNoOperation, 0x0, kNoOperands, 'K'},
    {"SUB", kSpecialFunction, 0x22, kShapeRRR, '0'},
    {"SUBU", kSpecialFunction, 0x23, kShapeRRR, '0'},
    // Register jumps and branches on one register
    {"JR", kSpecialFunction, 0x8, kShapeR, 'B'},
    {"JALR", kSpecialFunction, 0x9, kShapeRR, 'A'},
    {"BLTZ", kRegImmBranch, 0x0, kShapeRBranch, '3'},
    {"BGEZ", kRegImmBranch, 0x1, kShapeRBranch, '3'},
    {"BLTZAL", kRegImmBranch, 0x10, kShapeRBranch, '3'},
    {"BGEZAL", kRegImmBranch, 0x11, kShapeRBranch, '3'},
    // HI and LO, multiply and divide
    {"MFHI", kSpecialFunction, 0x10, kShapeR, 'E'},
    {"MTHI", kSpecialFunction, 0x11, kShapeR, 'B'},
    {"MFLO", kSpecialFunction, 0x12, kShapeR, 'E'},
    {"MTLO", kSpecialFunction, 0x13, kShapeR, 'B'},
    {"MULT", kSpecialFunction, 0x18, kShapeRR, '8'},
    {"MULTU", kSpecialFunction, 0x19, kShapeRR, '8'},
    {"DIV", kSpecialFunction, 0x1A, kShapeRR, '8'},
    {"DIVU", kSpecialFunction, 0x1B, kShapeRR, '8'},
    // Geometry coprocessor
    {"COP2", kPrimaryOpcode, 0x12, kShapeU25, '7'},
    {"MFC2", kCoprocessorMove, 0x240, kShapeRR, '6'},
    {"CFC2", kCoprocessorMove, 0x242, kShapeRR, '6'},
    {"MTC2", kCoprocessorMove, 0x244, kShapeRR, '6'},
    {"CTC2", kCoprocessorMove, 0x246, kShapeRR, '6'},
    {"LWC2", kPrimaryOpcode, 0x32, kShapeLoadStore, 'C'},
    {"SWC2", kPrimaryOpcode, 0x3A, kShapeLoadStore, 'C'},
    // System coprocessor, traps
    {"MFC0", kCoprocessorMove, 0x200, kShapeRR, '6'},
    {"MTC0", kCoprocessorMove, 0x204, kShapeRR, '6'},
    {"SYSCALL", kSpecialFunction, 0xC, kShapeU20, '5'},
    {"BREAK", kSpecialFunction, 0xD, kShapeU20, '5'},
    {"TLBR", kCop0Function, 0x1, kNoOperands, 'G'},
    {"TLBWI", kCop0Function, 0x2, kNoOperands, 'G'},
    {"TLBWR", kCop0Function, 0x6, kNoOperands, 'G'},
    {"TLBP", kCop0Function, 0x8, kNoOperands, 'G'},
    {"RFE", kCop0Function, 0x10, kNoOperands, 'G'},
    // End marker
    {"ZERO", kNoOperation, 0x0, kNoOperands, 'K'},
}};

// The end marker, which FindMnemonic also returns for "not found".
constexpr uint32_t kEndMarkerIndex = kRowZERO;
// The loads whose destination the load-delay check follows.
constexpr uint32_t kFirstDelayedLoad = kRowLB;
constexpr uint32_t kLastDelayedLoad = kRowLWR;

// Row index of the line's mnemonic (the text before the first space), or
// kEndMarkerIndex.
uint32_t FindMnemonic(std::string_view line);
// FindMnemonicOfLength (isa/mnemonic_index.h) is the same for a line whose
// first space a reader has found already.
// Bytes before the first space, or the whole length.
inline size_t MnemonicLength(std::string_view line) {
    size_t length = 0;
    while (length < line.size() && line[length] != ' ') ++length;
    return length;
}
// The line after its mnemonic and the space that follows it.
inline std::string_view OperandsAfterMnemonic(std::string_view line) {
    line.remove_prefix(std::min(line.size(), MnemonicLength(line) + 1));
    return line;
}
// True for the opcodes of the stores (SB to SWR, SWC2).
constexpr bool IsStoreCode(uint32_t code) { return (code >= 0x28 && code <= 0x2E) || code == 0x3A; }
// True when one of the delayed-load rows has this code.
constexpr bool FindDelayedLoad(uint32_t code) {
    // The codes of the delayed-load rows as bits of one mask; every opcode
    // is below 64.
    constexpr uint64_t kCodes = [] {
        uint64_t mask = 0;
        for (uint32_t i = kFirstDelayedLoad; i <= kLastDelayedLoad; ++i) {
            mask |= uint64_t{1} << InstructionTable[i].code;
        }
        return mask;
    }();
    static_assert([] {
        for (uint32_t i = kFirstDelayedLoad; i <= kLastDelayedLoad; ++i) {
            if (InstructionTable[i].code >= 64) return false;
        }
        return true;
    }());
    return code < 64 && ((kCodes >> code) & 1u) != 0;
}
// The rows the load-delay check follows as loads and stores: the loads and
// stores, LREG and LRET.
constexpr bool IsLoadStoreRow(const InstructionDef& row) {
    return row.syntax == kShapeLoadStore || row.kind == kPseudoLREG || row.kind == kPseudoLRET;
}
// A row whose word loads its first register field with a delay.
constexpr bool LoadsWithDelay(const InstructionDef& row) { return IsLoadStoreRow(row) && FindDelayedLoad(row.code); }

// A row whose last operand is a branch target: the native branches, BEQZ,
// BNEZ, SKIP and SKIR.
constexpr bool IsBranchRow(const InstructionDef& row) {
    return row.syntax == kShapeRRBranch || row.syntax == kShapeRBranch ||
           (row.syntax == kShapePseudo && (row.kind == kPseudoBRZ || row.kind == kPseudoSKIP));
}

// A word that jumps or branches, and so has a delay slot: J, JAL, JR, JALR,
// the branches and the coprocessor branches.
constexpr bool IsJumpOrBranchWord(uint32_t word) {
    const uint32_t op = word >> 26;
    if (op == 0) return (word & 0x3F) == 0x08 || (word & 0x3F) == 0x09;
    if (op >= 0x10 && op <= 0x13) return ((word >> 21) & 0x1F) == 0x08;
    return op >= 0x01 && op <= 0x07;
}

// ADDIU sp, sp, V (or a pseudo-instruction made of it): the stack pointer
// moved by V (its low 16 bits).
constexpr bool IsStackStepWord(uint32_t word) { return (word >> 16) == 0x27BD; }

}  // namespace vexa
