// The instruction table: every mnemonic with its kind, code, operand syntax
// letter and encoding letter, in a fixed order whose indexes are identities.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "build/err_struct.h"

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

// The syntax letter of operand-less rows.
constexpr char kNoOperands = '\xD1';

constexpr size_t kInstructionCount = 111;
extern const std::array<InstructionDef, kInstructionCount> InstructionTable;

constexpr uint32_t kEndMarkerIndex = 110;
constexpr uint32_t kFirstDelayedLoad = 53;
constexpr uint32_t kLastDelayedLoad = 58;

// Row index of the line's mnemonic (the text before the first space), or 110.
// Resets the working record for the new line first.
uint32_t FindMnemonic(std::string_view line, errStruct& err);
// Bytes before the first space, or the whole length.
size_t MnemonicLength(std::string_view line);
// True when one of the delayed-load rows has this code.
bool FindDelayedLoad(uint32_t code);

}  // namespace vexa
