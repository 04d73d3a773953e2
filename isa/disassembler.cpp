// Decoding by a pattern table that the encoder itself describes: for every
// native row, the word of all-zero operands and the bits of each operand.
#include "isa/disassembler.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <vector>

#include "isa/instruction_record.h"
#include "isa/instruction_table.h"
#include "isa/registers_keywords.h"
#include "isa/word_encoder.h"

namespace vexa {
namespace {

// How one operand is written.
enum class Shown : uint8_t {
    Register,     // a register name
    Immediate,    // 16 bits, signed unless the row zero-extends them
    Signed,       // sign-extended from the width of its field
    Unsigned,     // the field as it is
    JumpAddress,  // the target field times 4: the byte address
    BranchOffset, // sign-extended words from the delay slot
};

struct OperandForm {
    uint8_t field;  // 1, 2 or 3: op1, op2 or op3 of the record
    Shown shown;
};

// The operands of an operand shape in source order. With baseInParentheses the
// last operand is written as "(base)" right after the one before it.
struct SyntaxForm {
    char syntax;
    uint8_t count;
    std::array<OperandForm, 3> operands;
    bool baseInParentheses;
};

constexpr OperandForm Reg(uint8_t field) { return {field, Shown::Register}; }
constexpr OperandForm Op3(Shown shown) { return {3, shown}; }

constexpr std::array<SyntaxForm, 13> kSyntaxForms = {{
    {kNoOperands, 0, {}, false},
    {kShapeR, 1, {Reg(1)}, false},
    {kShapeRR, 2, {Reg(1), Reg(2)}, false},
    {kShapeRRR, 3, {Reg(1), Reg(2), Reg(3)}, false},
    {kShapeRI16, 2, {Reg(1), Op3(Shown::Immediate)}, false},
    {kShapeRRU5, 3, {Reg(1), Reg(2), Op3(Shown::Unsigned)}, false},
    {kShapeRRI16, 3, {Reg(1), Reg(2), Op3(Shown::Immediate)}, false},
    {kShapeLoadStore, 3, {Reg(1), Op3(Shown::Signed), Reg(2)}, true},
    {kShapeJump, 1, {Op3(Shown::JumpAddress)}, false},
    {kShapeU20, 1, {Op3(Shown::Unsigned)}, false},
    {kShapeU25, 1, {Op3(Shown::Unsigned)}, false},
    {kShapeRRBranch, 3, {Reg(1), Reg(2), Op3(Shown::BranchOffset)}, false},
    {kShapeRBranch, 2, {Reg(1), Op3(Shown::BranchOffset)}, false},
}};

const SyntaxForm* FormOf(char syntax) {
    for (const SyntaxForm& form : kSyntaxForms) {
        if (form.syntax == syntax) return &form;
    }
    return nullptr;
}

// ANDI, ORI, XORI and LUI take their 16 bits unsigned.
constexpr bool ZeroExtendsImmediate(const InstructionDef& row) {
    return row.kind == kPrimaryOpcode && row.code >= 0xC && row.code <= 0xF;
}

struct Pattern {
    uint32_t row;
    uint32_t fixed;                     // the word with every operand 0
    uint32_t mask;                      // the bits no operand reaches: they must equal fixed
    std::array<uint32_t, 3> fieldBits;  // where op1, op2 and op3 land in the word
    const SyntaxForm* form;
};

int32_t& OperandOf(InstructionRecord& record, uint8_t field) {
    return field == 1 ? record.op1 : field == 2 ? record.op2 : record.op3;
}

// The encoder packs each operand into its field; packing all ones into one
// operand at a time shows that field's bits.
Pattern PatternOf(uint32_t index, const SyntaxForm& form) {
    InstructionRecord record;
    record.index = index;
    Pattern p{index, PackWord(record), 0xFFFFFFFFu, {}, &form};
    for (uint8_t i = 0; i < form.count; ++i) {
        InstructionRecord probe;
        probe.index = index;
        OperandOf(probe, form.operands[i].field) = -1;
        const uint32_t bits = PackWord(probe) ^ p.fixed;
        p.fieldBits[form.operands[i].field - 1] = bits;
        p.mask &= ~bits;
    }
    return p;
}

// Native rows only; rows whose word is fully fixed (NOOP, the TLB and RFE
// words) come first, so that 0 reads as NOOP and not as SLL zr, zr, 0.
std::vector<Pattern> BuildPatterns() {
    std::vector<Pattern> patterns;
    for (uint32_t i = 0; i < kEndMarkerIndex; ++i) {
        const InstructionDef& row = InstructionTable[i];
        if (row.kind >= kFirstPseudoKind) continue;
        if (const SyntaxForm* form = FormOf(row.syntax)) patterns.push_back(PatternOf(i, *form));
    }
    std::stable_partition(patterns.begin(), patterns.end(), [](const Pattern& p) { return p.mask == 0xFFFFFFFFu; });
    return patterns;
}

const std::vector<Pattern>& Patterns() {
    static const std::vector<Pattern> patterns = BuildPatterns();
    return patterns;
}

const Pattern* Match(uint32_t word) {
    for (const Pattern& p : Patterns()) {
        if ((word & p.mask) == p.fixed) return &p;
    }
    return nullptr;
}

// Where the word lies, when that is known.
using WordAddress = std::optional<uint32_t>;

std::string OperandText(const Pattern& p, OperandForm operand, uint32_t word, WordAddress address) {
    const uint32_t bits = p.fieldBits[operand.field - 1];
    const uint32_t value = bits == 0 ? 0 : (word & bits) >> std::countr_zero(bits);
    const int width = std::popcount(bits);
    const auto signExtended = [&] {
        const int64_t v = value;
        return width > 0 && ((v >> (width - 1)) & 1) ? v - (int64_t{1} << width) : v;
    };
    switch (operand.shown) {
        case Shown::Register: return std::string(RegisterTable[value & 0x1F]);
        case Shown::Immediate:
            return FormatHexValue(ZeroExtendsImmediate(InstructionTable[p.row]) ? value : signExtended());
        case Shown::Signed: return FormatHexValue(signExtended());
        case Shown::Unsigned: return FormatHexValue(value);
        case Shown::JumpAddress:
            // The jump stays in the 256 MiB segment of its delay slot.
            if (address) return FormatHexWord(((*address + 4) & 0xF0000000u) | value << 2, true);
            return FormatHexValue(int64_t{value} * 4);
        case Shown::BranchOffset:
            if (address) {
                std::string target(1, '@');
                target += FormatHexWord(*address + 4 + static_cast<uint32_t>(signExtended() * 4), true);
                return target;
            }
            return FormatHexValue(signExtended());
    }
    return "?";
}

}  // namespace

uint32_t FindNativeRow(uint32_t word) {
    const Pattern* p = Match(word);
    return p ? p->row : kEndMarkerIndex;
}

namespace {

std::string Disassemble(uint32_t word, WordAddress address) {
    const Pattern* p = Match(word);
    if (!p) return "?";
    const SyntaxForm& form = *p->form;
    std::string text(InstructionTable[p->row].name);
    for (uint8_t i = 0; i < form.count; ++i) {
        const bool base = form.baseInParentheses && i + 1 == form.count;
        text += base ? "(" : i == 0 ? " " : ", ";
        text += OperandText(*p, form.operands[i], word, address);
        if (base) text += ")";
    }
    return text;
}

}  // namespace

std::string DisassembleWord(uint32_t word) { return Disassemble(word, std::nullopt); }

std::string DisassembleWordAt(uint32_t word, uint32_t address) { return Disassemble(word, address); }


}  // namespace vexa
