// Encoding a line of registers and numbers: the build's own operand rules,
// with a symbol lookup that finds nothing and notes that it was asked.
#include "assembler/line_words.h"

#include <algorithm>
#include <array>
#include <optional>

#include "isa/instruction_table.h"
#include "isa/line_syntax.h"
#include "isa/operand_rules.h"
#include "isa/pseudo_forms.h"
#include "isa/registers_keywords.h"
#include "isa/token_chars.h"
#include "isa/word_encoder.h"

namespace vexa {
namespace {

// Finds a constant 0 for every name and notes that a name was asked for:
// the parse then runs to its end as for a defined name (no exception for
// the many lines that name labels), and its result is not used.
class NoteLookup final : public SymbolLookup {
public:
    const Symbol* Find(std::string_view) const override {
        asked = true;
        return &zero_;
    }
    mutable bool asked = false;

private:
    Symbol zero_{};
};

// What the words of a row need besides the operands, looked up once for
// each row instead of for each word: the register fields that the
// load-delay check compares, and whether the row's word loads its first
// field with a delay.
struct RowFacts {
    uint8_t registerCount = 0;
    bool delayedLoad = false;
};

constexpr std::array<RowFacts, kInstructionCount> kRowFacts = [] {
    std::array<RowFacts, kInstructionCount> facts{};
    for (size_t i = 0; i < kInstructionCount; ++i) {
        const InstructionDef& row = InstructionTable[i];
        facts[i] = {static_cast<uint8_t>(std::min<uint32_t>(RegisterCount(row), 3)), LoadsWithDelay(row)};
    }
    return facts;
}();

// A row that loads with a delay names the register it loads first, so the
// register check of its first field covers the loaded register.
static_assert([] {
    for (const RowFacts& facts : kRowFacts) {
        if (facts.delayedLoad && facts.registerCount == 0) return false;
    }
    return true;
}());

constexpr bool IsRegister(int32_t field) { return static_cast<uint32_t>(field) <= 31; }

// The registers of the first `count` register fields, as the load-delay
// check compares them.
bool RegisterUses(const WordFields& fields, uint32_t count, uint32_t& uses) {
    uses = 0;
    if (count >= 1) {
        if (!IsRegister(fields.op1)) return false;
        uses |= 1u << fields.op1;
    }
    if (count >= 2) {
        if (!IsRegister(fields.op2)) return false;
        uses |= 1u << fields.op2;
    }
    if (count >= 3) {
        if (!IsRegister(fields.op3)) return false;
        uses |= 1u << fields.op3;
    }
    return true;
}

// The next word, with the registers that the load-delay check compares and
// the register that the word loads; false when a field that must be a
// register is none. A record's register count is its row's (RegisterCount,
// as ParseOperands gives it), so the row tells the register fields.
bool Word(const WordFields& fields, LineWords& out) {
    const RowFacts& facts = kRowFacts[fields.index];
    const uint32_t i = out.count;
    if (!RegisterUses(fields, facts.registerCount, out.uses[i])) return false;
    out.loads[i] = facts.delayedLoad ? static_cast<uint8_t>(fields.op1) : 0;
    out.word[i] = PackWord(fields);
    out.count = i + 1;
    return true;
}

// An absolute branch target ("@") is counted from the code start, which the
// layout pass sets: such a line waits for the passes.
bool NamesAbsoluteTarget(std::string_view operands) {
    for (char c : operands) {
        if (c == '@') return true;
    }
    return false;
}

// A native line read directly: registers and numbers in the order the
// operand rules read them, with their range checks. Anything else (a name, a
// fault, a value out of range) gives false, and the operand rules decide.
class NativeLine {
public:
    explicit NativeLine(std::string_view operands) : p_(operands.data()), end_(operands.data() + operands.size()) {}

    // The next token as NextToken cuts it; `parentheses_` counts the '('
    // skipped before it and a ')' that ends it, as NextOffsetToken does.
    std::string_view Token() {
        parentheses_ = 0;
        while (p_ < end_ && IsLeadingSeparator(*p_)) {
            if (*p_ == '(') ++parentheses_;
            ++p_;
        }
        const char* const start = p_;
        while (p_ < end_ && !EndsToken(*p_)) ++p_;
        if (p_ < end_ && *p_ == ')') ++parentheses_;
        return {start, static_cast<size_t>(p_ - start)};
    }
    OffsetToken Offset() {
        const std::string_view token = Token();
        return {token, parentheses_ == 2 && token.size() == 2};
    }
    // A register operand. Every register name has two bytes: a token that
    // the third byte ends is looked up without a scan for its end. Only the
    // token of a register that is found needs to be cut as Token cuts it, for
    // a line with a register fault is left to the operand rules.
    bool Register(int32_t& field) {
        while (p_ < end_ && IsLeadingSeparator(*p_)) ++p_;
        if (end_ - p_ >= 2 && (end_ - p_ == 2 || EndsToken(p_[2]))) {
            field = RegisterNumber({p_, 2});
            p_ += 2;
        } else {
            field = RegisterNumber(Token());
        }
        return field >= 0;
    }
    // A number as the operand rules read it; a missing operand and "0x" or
    // "-" alone are no number.
    static bool Number(std::string_view token, int32_t& field) {
        if (IsEmptyNumber(token)) return false;
        const std::optional<uint32_t> value = ParseHexNumber(token);
        if (!value) return false;
        field = static_cast<int32_t>(*value);
        return true;
    }
    bool Value(int32_t& field) { return Number(Token(), field); }
    bool Immediate16(int32_t& field) { return Value(field) && field >= -0x10000 && field <= 0xFFFF; }
    bool AtMost(int32_t& field, int32_t maximum) { return Value(field) && field <= maximum; }
    bool JumpTarget(int32_t& field) {
        int32_t value = 0;
        if (!Value(value) || value % 4 != 0) return false;
        field = value / 4;
        return (static_cast<uint32_t>(field) & 0x0FFFFFFFu) <= 0x3FFFFFFu;
    }

private:
    const char* p_;
    const char* end_;
    int parentheses_ = 0;
};

bool ReadNative(const InstructionDef& row, std::string_view operands, WordFields& rec) {
    NativeLine line(operands);
    switch (row.syntax) {
        case kNoOperands: return true;
        case kShapeR: return line.Register(rec.op1);
        case kShapeRR: return line.Register(rec.op1) && line.Register(rec.op2);
        case kShapeRRR: return line.Register(rec.op1) && line.Register(rec.op2) && line.Register(rec.op3);
        case kShapeRI16: return line.Register(rec.op1) && line.Immediate16(rec.op3);
        case kShapeRRU5: return line.Register(rec.op1) && line.Register(rec.op2) && line.AtMost(rec.op3, 0x1F);
        case kShapeRRI16: return line.Register(rec.op1) && line.Register(rec.op2) && line.Immediate16(rec.op3);
        case kShapeJump: return line.JumpTarget(rec.op3);
        case kShapeU20: return line.AtMost(rec.op3, 0xFFFFF);
        case kShapeU25: return line.AtMost(rec.op3, 0x1FFFFFF);
        // A number as branch target is the offset itself.
        case kShapeRRBranch: return line.Register(rec.op1) && line.Register(rec.op2) && line.Immediate16(rec.op3);
        case kShapeRBranch: return line.Register(rec.op1) && line.Immediate16(rec.op3);
        default: return false;
    }
}

// Loads, stores and SZB/SZH/SZW with a number as offset, as the address pass
// reads them; `lui` receives the first word of the two-word form, and
// `offsetToken` the offset as written.
bool ReadLoadStore(const InstructionDef& row, std::string_view operands, WordFields& rec, WordFields& lui,
                   bool& twoWords, std::string_view& offsetToken) {
    NativeLine line(operands);
    const bool zeroStore = row.kind == kPseudoSZX;
    if (!zeroStore && !line.Register(rec.op1)) return false;
    const OffsetToken offset = line.Offset();
    offsetToken = offset.token;
    if (offset.baseOnly) {
        rec.op3 = 0;
        rec.op2 = RegisterNumber(offset.token);
        return rec.op2 >= 0;
    }
    int32_t value = 0;
    if (!NativeLine::Number(offset.token, value)) return false;
    const std::string_view base = line.Token();
    const bool baseGiven = !base.empty() || zeroStore;
    rec.op2 = baseGiven ? RegisterNumber(base) : rec.op1;
    if (rec.op2 < 0) return false;
    twoWords = value > 0xFFFF || value < -0x10000;
    if (!twoWords) {
        rec.op3 = value;
        return true;
    }
    // A store without a base register addresses through at.
    if (!baseGiven && IsStoreCode(row.code)) rec.op2 = 1;
    lui.index = kRowLUI;
    lui.op1 = rec.op2;
    SplitValue(value, false, lui.op3, rec.op3);
    return true;
}

// LI and LA with a number, as the address pass reads them.
bool ReadLoadImmediate(const InstructionDef& row, NativeLine& line, std::string_view second, WordFields& rec,
                       WordFields& lui, bool& twoWords) {
    const int32_t base = RegisterNumber(second);
    const bool baseGiven = base >= 1;
    std::string_view text = second;
    if (baseGiven) {
        rec.op2 = base;
        text = line.Token();
    }
    int32_t value = 0;
    if (!NativeLine::Number(text, value)) return false;
    twoWords = value > 0xFFFF || value < -0x10000;
    if (twoWords) {
        if (!baseGiven) rec.op2 = rec.op1;
        lui.index = kRowLUI;
        lui.op1 = rec.op2;
        SplitValue(value, row.kind == kPseudoLI, lui.op3, rec.op3);
        return true;
    }
    rec.op3 = value;
    if (!baseGiven) rec.op2 = 0;
    return true;
}

// SUBI and SUBIU with a number, as the address pass reads them.
bool ReadSubtract(uint32_t kind, NativeLine& line, std::string_view second, WordFields& rec) {
    const int32_t source = RegisterNumber(second);
    std::string_view text = second;
    if (source >= 0) {
        rec.op2 = source;
        text = line.Token();
    } else {
        rec.op2 = rec.op1;
    }
    int32_t value = 0;
    return NativeLine::Number(text, value) && PseudoValueRule(kind, value, rec.op3) == PseudoValueFault::None;
}

// A field of a pseudo-instruction's word as its form says, when its operand
// is a register or a number.
bool ReadField(int32_t& field, PseudoSource source, const PseudoForm& form, uint32_t kind, std::string_view second,
               std::string_view operand, int32_t first) {
    switch (source) {
        case PseudoSource::Zero:
        case PseudoSource::Sp:
        case PseudoSource::Ra: field = FixedRegister(source); return true;
        case PseudoSource::First:
            if (!form.firstRegister) field = RegisterNumber(operand);
            return field >= 0;
        case PseudoSource::Second: field = RegisterNumber(second); return field >= 0;
        case PseudoSource::SecondOrFirst: field = second.empty() ? first : RegisterNumber(second); return field >= 0;
        case PseudoSource::Constant: field = form.constant; return true;
        case PseudoSource::Value: {
            int32_t value = 0;
            return NativeLine::Number(operand, value) && PseudoValueRule(kind, value, field) == PseudoValueFault::None;
        }
        // A number as branch target is the offset itself.
        case PseudoSource::Branch: return NativeLine::Number(operand, field) && field >= -0x10000 && field <= 0xFFFF;
        case PseudoSource::Rule: return false;
    }
    return false;
}

// The pseudo-instructions whose operands are registers and numbers, as the
// address pass reads them, by the forms the operand rules follow.
bool ReadPseudo(const InstructionDef& row, std::string_view operands, WordFields& rec, WordFields& lui,
                bool& twoWords) {
    NativeLine line(operands);
    const uint32_t kind = row.kind;
    const PseudoForm& form = FormOfPseudo(kind);
    std::string_view second;
    if (form.firstRegister) {
        if (!line.Register(rec.op1)) return false;
        second = line.Token();
    }
    if (kind == kPseudoLI || kind == kPseudoLA) return ReadLoadImmediate(row, line, second, rec, lui, twoWords);
    if (kind == kPseudoSUBI) return ReadSubtract(kind, line, second, rec);
    if (form.op1 == PseudoSource::Rule) return false;
    const std::string_view operand = form.firstRegister ? second : line.Token();
    return ReadField(rec.op1, form.op1, form, kind, second, operand, rec.op1) &&
           ReadField(rec.op2, form.op2, form, kind, second, operand, rec.op1) &&
           ReadField(rec.op3, form.op3, form, kind, second, operand, rec.op1);
}

}  // namespace

bool EncodeAlone(uint32_t row, std::string_view operands, LineWords& out, bool mayHoldAt) {
    if (mayHoldAt && NamesAbsoluteTarget(operands)) return false;
    const InstructionDef& def = InstructionTable[row];
    WordFields record;
    record.index = row;
    WordFields lui;
    bool twoWords = false;
    bool read = false;
    if (def.syntax == kShapePseudo) {
        read = ReadPseudo(def, operands, record, lui, twoWords);
    } else if (def.syntax == kShapeLoadStore) {
        read = ReadLoadStore(def, operands, record, lui, twoWords, out.offset);
    } else {
        read = ReadNative(def, operands, record);
    }
    // The direct reading covers every row: a line it cannot read names a
    // symbol or is a fault, which the passes report in their turn.
    if (!read) return false;
    out.count = 0;
    out.wrappingOffset = 0;
    if (IsBranchRow(def) && (record.op3 < -0x8000 || record.op3 > 0x7FFF)) out.wrappingOffset = record.op3;
    if (twoWords && !Word(lui, out)) return false;
    return Word(record, out);
}

bool EncodeByOperandRules(uint32_t row, std::string_view operands, LineWords& out, errStruct& scratch) {
    if (NamesAbsoluteTarget(operands)) return false;
    const NoteLookup lookup;
    ClearLineMarks(scratch);
    const OperandEnv env{lookup, scratch, 0, 0, kBuildError};
    InstructionRecord record;
    InstructionRecord lui;
    bool twoWords = false;
    try {
        twoWords = ParseOperands(env, row, operands, BuildContext(0, 0), record, lui);
    } catch (const errStruct&) {
        scratch = errStruct{};
        return false;
    }
    if (lookup.asked || HasMarks(scratch) || record.pending || (twoWords && lui.pending)) return false;
    out.count = 0;
    if (twoWords && !Word(FieldsOf(lui), out)) return false;
    return Word(FieldsOf(record), out);
}

}  // namespace vexa
