// The instruction table as data, and the mnemonic lookups over it.
#include "isa/instruction_table.h"

#include <bit>
#include <cstring>

#include "isa/byte_flags.h"

namespace vexa {

constexpr char N = kNoOperands;

// name, kind, code, syntax letter, encoding letter
constexpr std::array<InstructionDef, kInstructionCount> InstructionTable = {{
    // Branches and immediates
    {"BEQ", kPrimaryOpcode, 0x4, 'A', 'J'},
    {"BNE", kPrimaryOpcode, 0x5, 'A', 'J'},
    {"BLEZ", kPrimaryOpcode, 0x6, 'B', '4'},
    {"BGTZ", kPrimaryOpcode, 0x7, 'B', '4'},
    {"ADDI", kPrimaryOpcode, 0x8, '5', '1'},
    {"ADDIU", kPrimaryOpcode, 0x9, '5', '1'},
    {"SLTI", kPrimaryOpcode, 0xA, '5', '1'},
    {"SLTIU", kPrimaryOpcode, 0xB, '5', '1'},
    {"ANDI", kPrimaryOpcode, 0xC, '5', '1'},
    {"ORI", kPrimaryOpcode, 0xD, '5', '1'},
    {"XORI", kPrimaryOpcode, 0xE, '5', '1'},
    {"LUI", kPrimaryOpcode, 0xF, '3', 'D'},
    {"ADD", kSpecialFunction, 0x20, '2', '0'},
    {"ADDU", kSpecialFunction, 0x21, '2', '2'},
    {"J", kPrimaryOpcode, 0x2, '7', '9'},
    {"JAL", kPrimaryOpcode, 0x3, '7', '9'},
    // Pseudo-instructions
    {"LA", kPseudoLA, 0x9, 'D', '1'},
    {"SUBI", kPseudoSUBI, 0x8, 'D', '1'},
    {"SUBIU", kPseudoSUBI, 0x9, 'D', '1'},
    {"LI", kPseudoLI, 0xD, 'D', '1'},
    {"LZR", kPseudoLZR, 0x21, 'D', '2'},
    {"LONE", kPseudoLONE, 0xD, 'D', '1'},
    {"INC", kPseudoINC, 0x8, 'D', '1'},
    {"INCU", kPseudoINCU, 0x9, 'D', '1'},
    {"DEC", kPseudoDEC, 0x8, 'D', '1'},
    {"DECU", kPseudoDECU, 0x9, 'D', '1'},
    {"COPY", kPseudoCOPY, 0x21, 'D', '2'},
    {"MULD", kPseudoMULD, 0x0, 'D', 'F'},
    {"DIVD", kPseudoDIVD, 0x2, 'D', 'F'},
    {"NEG", kPseudoNEG, 0x22, 'D', '0'},
    {"NEGU", kPseudoNEGU, 0x23, 'D', '0'},
    {"NOT", kPseudoNOT, 0x27, 'D', '0'},
    {"GETB", kPseudoGETB, 0xC, 'D', '1'},
    {"GETW", kPseudoGETW, 0xC, 'D', '1'},
    {"FINV", kPseudoFINV, 0xE, 'D', '1'},
    {"LMAX", kPseudoLMAX, 0x9, 'D', '1'},
    {"SREG", kPseudoSREG, 0x2B, 'D', 'C'},
    {"LREG", kPseudoLREG, 0x23, 'D', 'C'},
    {"SRET", kPseudoSRET, 0x2B, 'D', 'C'},
    {"LRET", kPseudoLRET, 0x23, 'D', 'C'},
    {"RET", kPseudoRET, 0x8, 'D', 'B'},
    {"SZB", kPseudoSZX, 0x28, '6', 'C'},
    {"SZH", kPseudoSZX, 0x29, '6', 'C'},
    {"SZW", kPseudoSZX, 0x2B, '6', 'C'},
    {"SPU", kPseudoSPU, 0x9, 'D', '1'},
    {"SPD", kPseudoSPD, 0x9, 'D', '1'},
    {"SPSU", kPseudoSPSU, 0x9, 'D', '1'},
    {"SPSD", kPseudoSPSD, 0x9, 'D', '1'},
    {"CALR", kPseudoCALR, 0x9, 'D', 'A'},
    {"BEQZ", kPseudoBRZ, 0x4, 'D', 'J'},
    {"BNEZ", kPseudoBRZ, 0x5, 'D', 'J'},
    {"SKIP", kPseudoSKIP, 0x1, 'D', '3'},
    {"SKIR", kPseudoSKIP, 0x11, 'D', '3'},
    // Loads (53 to 58 are the delayed loads) and stores
    {"LB", kPrimaryOpcode, 0x20, '6', 'C'},
    {"LH", kPrimaryOpcode, 0x21, '6', 'C'},
    {"LW", kPrimaryOpcode, 0x23, '6', 'C'},
    {"LBU", kPrimaryOpcode, 0x24, '6', 'C'},
    {"LHU", kPrimaryOpcode, 0x25, '6', 'C'},
    {"LWR", kPrimaryOpcode, 0x26, '6', 'C'},
    {"LWL", kPrimaryOpcode, 0x22, '6', 'C'},
    {"SB", kPrimaryOpcode, 0x28, '6', 'C'},
    {"SH", kPrimaryOpcode, 0x29, '6', 'C'},
    {"SWL", kPrimaryOpcode, 0x2A, '6', 'C'},
    {"SW", kPrimaryOpcode, 0x2B, '6', 'C'},
    {"SWR", kPrimaryOpcode, 0x2E, '6', 'C'},
    // Shifts and register arithmetic
    {"SLL", kSpecialFunction, 0x0, '4', 'F'},
    {"SRL", kSpecialFunction, 0x2, '4', 'F'},
    {"SRA", kSpecialFunction, 0x3, '4', 'F'},
    {"SLLV", kSpecialFunction, 0x4, '2', 'I'},
    {"SRLV", kSpecialFunction, 0x6, '2', 'I'},
    {"SRAV", kSpecialFunction, 0x7, '2', 'I'},
    {"AND", kSpecialFunction, 0x24, '2', '2'},
    {"OR", kSpecialFunction, 0x25, '2', '0'},
    {"XOR", kSpecialFunction, 0x26, '2', '0'},
    {"NOR", kSpecialFunction, 0x27, '2', '0'},
    {"SLT", kSpecialFunction, 0x2A, '2', '2'},
    {"SLTU", kSpecialFunction, 0x2B, '2', '0'},
    {"NOOP", kNoOperation, 0x0, N, 'K'},
    {"SUB", kSpecialFunction, 0x22, '2', '0'},
    {"SUBU", kSpecialFunction, 0x23, '2', '0'},
    // Register jumps and branches on one register
    {"JR", kSpecialFunction, 0x8, '0', 'B'},
    {"JALR", kSpecialFunction, 0x9, '1', 'A'},
    {"BLTZ", kRegImmBranch, 0x0, 'B', '3'},
    {"BGEZ", kRegImmBranch, 0x1, 'B', '3'},
    {"BLTZAL", kRegImmBranch, 0x10, 'B', '3'},
    {"BGEZAL", kRegImmBranch, 0x11, 'B', '3'},
    // HI and LO, multiply and divide
    {"MFHI", kSpecialFunction, 0x10, '0', 'E'},
    {"MTHI", kSpecialFunction, 0x11, '0', 'B'},
    {"MFLO", kSpecialFunction, 0x12, '0', 'E'},
    {"MTLO", kSpecialFunction, 0x13, '0', 'B'},
    {"MULT", kSpecialFunction, 0x18, '1', '8'},
    {"MULTU", kSpecialFunction, 0x19, '1', '8'},
    {"DIV", kSpecialFunction, 0x1A, '1', '8'},
    {"DIVU", kSpecialFunction, 0x1B, '1', '8'},
    // Geometry coprocessor
    {"COP2", kPrimaryOpcode, 0x12, '9', '7'},
    {"MFC2", kCoprocessorMove, 0x240, '1', '6'},
    {"CFC2", kCoprocessorMove, 0x242, '1', '6'},
    {"MTC2", kCoprocessorMove, 0x244, '1', '6'},
    {"CTC2", kCoprocessorMove, 0x246, '1', '6'},
    {"LWC2", kPrimaryOpcode, 0x32, '6', 'C'},
    {"SWC2", kPrimaryOpcode, 0x3A, '6', 'C'},
    // System coprocessor, traps
    {"MFC0", kCoprocessorMove, 0x200, '1', '6'},
    {"MTC0", kCoprocessorMove, 0x204, '1', '6'},
    {"SYSCALL", kSpecialFunction, 0xC, '8', '5'},
    {"BREAK", kSpecialFunction, 0xD, '8', '5'},
    {"TLBR", kCop0Function, 0x1, N, 'G'},
    {"TLBWI", kCop0Function, 0x2, N, 'G'},
    {"TLBWR", kCop0Function, 0x6, N, 'G'},
    {"TLBP", kCop0Function, 0x8, N, 'G'},
    {"RFE", kCop0Function, 0x10, N, 'G'},
    // End marker
    {"ZERO", kNoOperation, 0x0, N, 'K'},
}};

// The rows that other code names must stay where their names say.
static_assert(InstructionTable[kRowLUI].name == "LUI" && InstructionTable[kRowZERO].name == "ZERO");
static_assert(InstructionTable[kRowLB].name == "LB" && InstructionTable[kRowLWR].name == "LWR");
static_assert(InstructionTable[kRowLWL].name == "LWL" && InstructionTable[kRowNOOP].name == "NOOP");

namespace {

// Every mnemonic has at most 8 bytes, so a name packs into one integer.
constexpr size_t kLongestName = 8;

constexpr uint64_t NameKey(std::string_view name) {
    uint64_t key = 0;
    for (char c : name) key = (key << 8) | static_cast<unsigned char>(c);
    return key;
}

// A hash of the rows below the end marker in which every name has a slot of
// its own (the multiplier was chosen for it, and the constructor checks it):
// a lookup reads one slot. A free slot holds key 0, which no name has (every
// name has a first byte, and it is never zero).
class MnemonicIndex {
public:
    constexpr MnemonicIndex() {
        for (uint32_t i = 0; i < kEndMarkerIndex; ++i) {
            const uint64_t key = NameKey(InstructionTable[i].name);
            const size_t slot = Slot(key);
            // Not a constant expression, so the index cannot be built when
            // two names share a slot.
            if (keys_[slot] != 0) throw "two mnemonics share a slot";
            keys_[slot] = key;
            rows_[slot] = static_cast<uint8_t>(i);
        }
    }
    constexpr uint32_t Find(uint64_t key) const {
        const size_t slot = Slot(key);
        return keys_[slot] == key ? rows_[slot] : kEndMarkerIndex;
    }

private:
    static constexpr size_t kSlots = 512;
    static constexpr size_t Slot(uint64_t key) { return static_cast<size_t>((key * 0xB7E9DB147ACE97A5ull) >> 55); }
    std::array<uint64_t, kSlots> keys_{};
    std::array<uint8_t, kSlots> rows_{};
};

// Built when the program is compiled: a lookup needs no first-use guard.
constexpr MnemonicIndex kMnemonicIndex;

// The row of the name of `length` bytes (1 to 8) at `text`, read as one
// integer from eight readable bytes; little-endian hosts only. The first byte
// of the text is the lowest of the integer and the highest of the key.
uint32_t FindInChunk(const char* text, size_t length) {
    uint64_t chunk = 0;
    std::memcpy(&chunk, text, sizeof chunk);
    return kMnemonicIndex.Find(__builtin_bswap64(chunk) >> (8 * (kLongestName - length)));
}

}  // namespace

uint32_t FindMnemonic(std::string_view line) {
    // The key of the text before the first space; a name that is longer than
    // any mnemonic, or that holds a zero byte, is none. A key packs the bytes
    // of a name one below the other, and no mnemonic holds a zero byte: a
    // name with a zero byte after its first byte has the key of no mnemonic,
    // so only a zero first byte (which the key would drop: "\0ADD" packs as
    // "ADD") needs to be looked for.
    if (!line.empty() && line.front() == '\0') return kEndMarkerIndex;
    if constexpr (std::endian::native == std::endian::little) {
        // A line of eight bytes or more is read as one integer, searched at
        // once for its first space.
        static_assert(kLongestName == sizeof(uint64_t), "a name must fill one integer at most");
        if (line.size() >= kLongestName) {
            uint64_t chunk = 0;
            std::memcpy(&chunk, line.data(), sizeof chunk);
            const uint64_t spaces = ByteFlags(chunk, ' ');
            const size_t length = spaces != 0 ? static_cast<size_t>(std::countr_zero(spaces)) / 8 : kLongestName;
            if (length == 0) return kEndMarkerIndex;
            if (length == kLongestName && line.size() > kLongestName && line[kLongestName] != ' ') return kEndMarkerIndex;
            return FindInChunk(line.data(), length);
        }
    }
    uint64_t key = 0;
    size_t length = 0;
    for (; length < line.size() && line[length] != ' '; ++length) {
        if (length == kLongestName) return kEndMarkerIndex;
        key = (key << 8) | static_cast<unsigned char>(line[length]);
    }
    if (length == 0) return kEndMarkerIndex;
    return kMnemonicIndex.Find(key);
}

uint32_t FindMnemonicOfLength(const char* text, size_t length) {
    // As FindMnemonic, once the first space is found.
    if (length == 0 || length > kLongestName || text[0] == '\0') return kEndMarkerIndex;
    if constexpr (std::endian::native == std::endian::little) return FindInChunk(text, length);
    return FindMnemonic({text, length});
}

bool FindDelayedLoad(uint32_t code) {
    // The codes of the delayed-load rows as bits of one mask; every opcode
    // is below 64.
    static constexpr uint64_t kCodes = [] {
        uint64_t mask = 0;
        for (uint32_t i = kFirstDelayedLoad; i <= kLastDelayedLoad; ++i) mask |= uint64_t{1} << InstructionTable[i].code;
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

}  // namespace vexa
