// Encoding a line of registers and numbers: the build's own operand rules,
// with a symbol lookup that finds nothing and notes that it was asked.
#include "assembler/line_words.h"

#include "isa/instruction_table.h"
#include "isa/line_syntax.h"
#include "isa/operand_rules.h"
#include "isa/registers_keywords.h"
#include "isa/word_encoder.h"

namespace vexa {
namespace {

class NoteLookup final : public SymbolLookup {
public:
    const Symbol* Find(std::string_view) const override {
        asked = true;
        return nullptr;
    }
    mutable bool asked = false;
};

// Every token a register name or a number: anything else names a symbol or
// is a fault, and goes to the passes without being parsed here.
bool OnlyRegistersAndNumbers(std::string_view operands) {
    while (true) {
        const std::string_view token = NextToken(operands);
        if (token.empty()) return true;
        if (RegisterNumber(token) >= 0) continue;
        if (token == "0x" || token == "-" || !ParseHexNumber(token)) return false;
    }
}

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

}  // namespace

bool EncodeAlone(uint32_t row, std::string_view operands, LineWords& out, errStruct& scratch) {
    if (!OnlyRegistersAndNumbers(operands)) return false;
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
