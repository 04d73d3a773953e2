// Encoding a line of registers and numbers: the build's own operand rules,
// with a symbol lookup that finds nothing and notes that it was asked.
#include "assembler/line_words.h"

#include "isa/instruction_table.h"
#include "isa/line_syntax.h"
#include "isa/registers_keywords.h"
#include "isa/operand_rules.h"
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

// The registers of the record's register fields, as the load-delay check compares them.
bool RegisterUses(const InstructionRecord& record, uint32_t& uses) {
    const int32_t fields[3] = {record.op1, record.op2, record.op3};
    uses = 0;
    for (uint32_t i = 0; i < record.regcount && i < 3; ++i) {
        if (fields[i] < 0 || fields[i] > 31) return false;
        uses |= 1u << fields[i];
    }
    return true;
}

bool LoadedRegister(const InstructionRecord& record, uint8_t& loaded) {
    const InstructionDef& row = InstructionTable[record.index];
    const bool loadOrStore = row.syntax == '6' || row.kind == kPseudoLREG || row.kind == kPseudoLRET;
    loaded = 0;
    if (!loadOrStore || !FindDelayedLoad(row.code)) return true;
    if (record.op1 < 0 || record.op1 > 31) return false;
    loaded = static_cast<uint8_t>(record.op1);
    return true;
}

bool Word(const InstructionRecord& record, LineWords& out) {
    const uint32_t i = out.count;
    if (!RegisterUses(record, out.uses[i]) || !LoadedRegister(record, out.loads[i])) return false;
    out.word[i] = PackWord(record);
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
    explicit NativeLine(std::string_view operands) : rest_(operands) {}

    bool Register(int32_t& field) {
        field = RegisterNumber(NextToken(rest_));
        return field >= 0;
    }
    bool Value(int32_t& field) {
        const std::string_view token = NextToken(rest_);
        if (token == "0x" || token == "-") return false;
        const std::optional<uint32_t> number = ParseHexNumber(token);
        if (!number) return false;
        field = static_cast<int32_t>(*number);
        return true;
    }
    bool Immediate16(int32_t& field) { return Value(field) && field >= -0x10000 && field <= 0xFFFF; }
    bool AtMost(int32_t& field, int32_t maximum) { return Value(field) && field <= maximum; }
    bool JumpTarget(int32_t& field) {
        int32_t value = 0;
        if (!Value(value) || value % 4 != 0) return false;
        field = value / 4;
        return (static_cast<uint32_t>(field) & 0x0FFFFFFFu) <= 0x3FFFFFFu;
    }

private:
    std::string_view rest_;
};

bool ReadNative(const InstructionDef& row, std::string_view operands, InstructionRecord& rec) {
    NativeLine line(operands);
    switch (row.syntax) {
        case kNoOperands: return true;
        case '0': return line.Register(rec.op1);
        case '1': return line.Register(rec.op1) && line.Register(rec.op2);
        case '2': return line.Register(rec.op1) && line.Register(rec.op2) && line.Register(rec.op3);
        case '3': return line.Register(rec.op1) && line.Immediate16(rec.op3);
        case '4': return line.Register(rec.op1) && line.Register(rec.op2) && line.AtMost(rec.op3, 0x1F);
        case '5': return line.Register(rec.op1) && line.Register(rec.op2) && line.Immediate16(rec.op3);
        case '7': return line.JumpTarget(rec.op3);
        case '8': return line.AtMost(rec.op3, 0xFFFFF);
        case '9': return line.AtMost(rec.op3, 0x1FFFFFF);
        // A number as branch target is the offset itself.
        case 'A': return line.Register(rec.op1) && line.Register(rec.op2) && line.Immediate16(rec.op3);
        case 'B': return line.Register(rec.op1) && line.Immediate16(rec.op3);
        default: return false;
    }
}

}  // namespace

bool EncodeAlone(uint32_t row, std::string_view operands, LineWords& out, errStruct& scratch) {
    const InstructionDef& def = InstructionTable[row];
    if (def.syntax != 'D' && def.syntax != '6') {
        InstructionRecord record;
        record.index = row;
        record.regcount = RegisterCount(def);
        if (ReadNative(def, operands, record)) {
            out.count = 0;
            return Word(record, out);
        }
    }
    return EncodeByOperandRules(row, operands, out, scratch);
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
    if (twoWords && !Word(lui, out)) return false;
    return Word(record, out);
}

}  // namespace vexa
