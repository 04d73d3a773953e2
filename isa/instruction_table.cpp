// The instruction table as data, and the mnemonic lookups over it.
#include "isa/instruction_table.h"


namespace vexa {

constexpr char N = kNoOperands;

// name, kind, code, syntax letter, encoding letter
const std::array<InstructionDef, kInstructionCount> InstructionTable = {{
    // Branches and immediates
    {"BEQ", 1, 0x4, 'A', 'J'},
    {"BNE", 1, 0x5, 'A', 'J'},
    {"BLEZ", 1, 0x6, 'B', '4'},
    {"BGTZ", 1, 0x7, 'B', '4'},
    {"ADDI", 1, 0x8, '5', '1'},
    {"ADDIU", 1, 0x9, '5', '1'},
    {"SLTI", 1, 0xA, '5', '1'},
    {"SLTIU", 1, 0xB, '5', '1'},
    {"ANDI", 1, 0xC, '5', '1'},
    {"ORI", 1, 0xD, '5', '1'},
    {"XORI", 1, 0xE, '5', '1'},
    {"LUI", 1, 0xF, '3', 'D'},
    {"ADD", 2, 0x20, '2', '0'},
    {"ADDU", 2, 0x21, '2', '2'},
    {"J", 1, 0x2, '7', '9'},
    {"JAL", 1, 0x3, '7', '9'},
    // Pseudo-instructions
    {"LA", 7, 0x9, 'D', '1'},
    {"SUBI", 15, 0x8, 'D', '1'},
    {"SUBIU", 15, 0x9, 'D', '1'},
    {"LI", 6, 0xD, 'D', '1'},
    {"LZR", 8, 0x21, 'D', '2'},
    {"LONE", 9, 0xD, 'D', '1'},
    {"INC", 10, 0x8, 'D', '1'},
    {"INCU", 11, 0x9, 'D', '1'},
    {"DEC", 12, 0x8, 'D', '1'},
    {"DECU", 13, 0x9, 'D', '1'},
    {"COPY", 14, 0x21, 'D', '2'},
    {"MULD", 16, 0x0, 'D', 'F'},
    {"DIVD", 17, 0x2, 'D', 'F'},
    {"NEG", 18, 0x22, 'D', '0'},
    {"NEGU", 19, 0x23, 'D', '0'},
    {"NOT", 20, 0x27, 'D', '0'},
    {"GETB", 21, 0xC, 'D', '1'},
    {"GETW", 22, 0xC, 'D', '1'},
    {"FINV", 23, 0xE, 'D', '1'},
    {"LMAX", 24, 0x9, 'D', '1'},
    {"SREG", 25, 0x2B, 'D', 'C'},
    {"LREG", 26, 0x23, 'D', 'C'},
    {"SRET", 27, 0x2B, 'D', 'C'},
    {"LRET", 28, 0x23, 'D', 'C'},
    {"RET", 29, 0x8, 'D', 'B'},
    {"SZB", 30, 0x28, '6', 'C'},
    {"SZH", 30, 0x29, '6', 'C'},
    {"SZW", 30, 0x2B, '6', 'C'},
    {"SPU", 31, 0x9, 'D', '1'},
    {"SPD", 32, 0x9, 'D', '1'},
    {"SPSU", 33, 0x9, 'D', '1'},
    {"SPSD", 34, 0x9, 'D', '1'},
    {"CALR", 35, 0x9, 'D', 'A'},
    {"BEQZ", 36, 0x4, 'D', 'J'},
    {"BNEZ", 36, 0x5, 'D', 'J'},
    {"SKIP", 37, 0x1, 'D', '3'},
    {"SKIR", 37, 0x11, 'D', '3'},
    // Loads (53 to 58 are the delayed loads) and stores
    {"LB", 1, 0x20, '6', 'C'},
    {"LH", 1, 0x21, '6', 'C'},
    {"LW", 1, 0x23, '6', 'C'},
    {"LBU", 1, 0x24, '6', 'C'},
    {"LHU", 1, 0x25, '6', 'C'},
    {"LWR", 1, 0x26, '6', 'C'},
    {"LWL", 1, 0x22, '6', 'C'},
    {"SB", 1, 0x28, '6', 'C'},
    {"SH", 1, 0x29, '6', 'C'},
    {"SWL", 1, 0x2A, '6', 'C'},
    {"SW", 1, 0x2B, '6', 'C'},
    {"SWR", 1, 0x2E, '6', 'C'},
    // Shifts and register arithmetic
    {"SLL", 2, 0x0, '4', 'F'},
    {"SRL", 2, 0x2, '4', 'F'},
    {"SRA", 2, 0x3, '4', 'F'},
    {"SLLV", 2, 0x4, '2', 'I'},
    {"SRLV", 2, 0x6, '2', 'I'},
    {"SRAV", 2, 0x7, '2', 'I'},
    {"AND", 2, 0x24, '2', '2'},
    {"OR", 2, 0x25, '2', '0'},
    {"XOR", 2, 0x26, '2', '0'},
    {"NOR", 2, 0x27, '2', '0'},
    {"SLT", 2, 0x2A, '2', '2'},
    {"SLTU", 2, 0x2B, '2', '0'},
    {"NOOP", 0, 0x0, N, 'K'},
    {"SUB", 2, 0x22, '2', '0'},
    {"SUBU", 2, 0x23, '2', '0'},
    // Register jumps and branches on one register
    {"JR", 2, 0x8, '0', 'B'},
    {"JALR", 2, 0x9, '1', 'A'},
    {"BLTZ", 3, 0x0, 'B', '3'},
    {"BGEZ", 3, 0x1, 'B', '3'},
    {"BLTZAL", 3, 0x10, 'B', '3'},
    {"BGEZAL", 3, 0x11, 'B', '3'},
    // HI and LO, multiply and divide
    {"MFHI", 2, 0x10, '0', 'E'},
    {"MTHI", 2, 0x11, '0', 'B'},
    {"MFLO", 2, 0x12, '0', 'E'},
    {"MTLO", 2, 0x13, '0', 'B'},
    {"MULT", 2, 0x18, '1', '8'},
    {"MULTU", 2, 0x19, '1', '8'},
    {"DIV", 2, 0x1A, '1', '8'},
    {"DIVU", 2, 0x1B, '1', '8'},
    // Geometry coprocessor
    {"COP2", 1, 0x12, '9', '7'},
    {"MFC2", 4, 0x240, '1', '6'},
    {"CFC2", 4, 0x242, '1', '6'},
    {"MTC2", 4, 0x244, '1', '6'},
    {"CTC2", 4, 0x246, '1', '6'},
    {"LWC2", 1, 0x32, '6', 'C'},
    {"SWC2", 1, 0x3A, '6', 'C'},
    // System coprocessor, traps
    {"MFC0", 4, 0x200, '1', '6'},
    {"MTC0", 4, 0x204, '1', '6'},
    {"SYSCALL", 2, 0xC, '8', '5'},
    {"BREAK", 2, 0xD, '8', '5'},
    {"TLBR", 5, 0x1, N, 'G'},
    {"TLBWI", 5, 0x2, N, 'G'},
    {"TLBWR", 5, 0x6, N, 'G'},
    {"TLBP", 5, 0x8, N, 'G'},
    {"RFE", 5, 0x10, N, 'G'},
    // End marker
    {"ZERO", 0, 0x0, N, 'K'},
}};

namespace {

// Every mnemonic has at most 8 bytes, so a name packs into one integer.
constexpr size_t kLongestName = 8;

constexpr uint64_t NameKey(std::string_view name) {
    uint64_t key = 0;
    for (char c : name) key = (key << 8) | static_cast<unsigned char>(c);
    return key;
}

// An open-addressed hash of the rows below the end marker. Names are
// unique, so the row found is the one a scan from index 0 would find. Keys of
// different lengths cannot collide: no name holds a zero byte.
class MnemonicIndex {
public:
    MnemonicIndex() {
        for (uint32_t i = 0; i < kEndMarkerIndex; ++i) {
            const uint64_t key = NameKey(InstructionTable[i].name);
            size_t slot = Slot(key);
            while (keys_[slot] != 0) slot = (slot + 1) % kSlots;
            keys_[slot] = key;
            rows_[slot] = i;
        }
    }
    uint32_t Find(uint64_t key) const {
        for (size_t slot = Slot(key); keys_[slot] != 0; slot = (slot + 1) % kSlots) {
            if (keys_[slot] == key) return rows_[slot];
        }
        return kEndMarkerIndex;
    }

private:
    static constexpr size_t kSlots = 512;
    static size_t Slot(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 55); }
    std::array<uint64_t, kSlots> keys_{};
    std::array<uint32_t, kSlots> rows_{};
};

}  // namespace

size_t MnemonicLength(std::string_view line) {
    size_t length = 0;
    while (length < line.size() && line[length] != ' ') ++length;
    return length;
}

uint32_t FindMnemonic(std::string_view line, errStruct& err) {
    err.kind = 0;
    err.instructionError = 0;
    err.regIndex = 0;
    err.reg1Error = err.reg2Error = err.reg3Error = 0;
    err.line = -1;
    static const MnemonicIndex index;
    std::string_view mnemonic = line.substr(0, MnemonicLength(line));
    if (mnemonic.empty() || mnemonic.size() > kLongestName || mnemonic.find('\0') != std::string_view::npos) {
        return kEndMarkerIndex;
    }
    return index.Find(NameKey(mnemonic));
}

bool FindDelayedLoad(uint32_t code) {
    for (uint32_t i = kFirstDelayedLoad; i <= kLastDelayedLoad; ++i) {
        if (InstructionTable[i].code == code) return true;
    }
    return false;
}

}  // namespace vexa
