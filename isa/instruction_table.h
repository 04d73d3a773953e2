// The instruction table: every mnemonic with its kind, code, operand syntax
// letter and encoding letter, in a fixed order whose indexes are identities.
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

// The syntax letter of operand-less rows.
constexpr char kNoOperands = '\xD1';

constexpr size_t kInstructionCount = 111;
extern const std::array<InstructionDef, kInstructionCount> InstructionTable;

// The end marker, which FindMnemonic also returns for "not found".
constexpr uint32_t kEndMarkerIndex = kRowZERO;
// The loads whose destination the load-delay check follows.
constexpr uint32_t kFirstDelayedLoad = kRowLB;
constexpr uint32_t kLastDelayedLoad = kRowLWR;

// Row index of the line's mnemonic (the text before the first space), or
// kEndMarkerIndex.
uint32_t FindMnemonic(std::string_view line);
// The same for a line whose first space (or end) a reader has found already:
// `length` bytes come before it, and eight bytes from `text` can be read.
uint32_t FindMnemonicOfLength(const char* text, size_t length);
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
bool FindDelayedLoad(uint32_t code);
// The rows the load-delay check follows as loads and stores: syntax 6, LREG and LRET.
constexpr bool IsLoadStoreRow(const InstructionDef& row) {
    return row.syntax == '6' || row.kind == kPseudoLREG || row.kind == kPseudoLRET;
}
// A row whose word loads its first register field with a delay.
inline bool LoadsWithDelay(const InstructionDef& row) { return IsLoadStoreRow(row) && FindDelayedLoad(row.code); }

}  // namespace vexa
