// Address pass: label definitions, the word index of every instruction, and
// the records of pseudo-instruction and load/store lines, parsed here once.
#include "assembler/assembler.h"
#include "assembler/passes.h"
#include "assembler/statement_reader.h"
#include "isa/operand_rules.h"

namespace vexa {

void AddressPass(Assembler& a) {
    int32_t word = 0;  // the word index of the next instruction
    a.records.clear();
    for (const SourceModule& module : a.modules) {
        for (const Statement& statement : module.statements) {
            if (statement.kind == StatementKind::Directive) continue;
            const int32_t line = static_cast<int32_t>(statement.line);
            if (statement.kind == StatementKind::Label) {
                const std::string_view name = module.TextOf(statement);
                if (a.LookupSymbol(name)) a.Raise(&errStruct::constantError, 3, line);
                a.DefineLabel(name, word);
                ++a.labelCount;
                continue;
            }
            ++a.instructionLines;
            if (statement.index == kEndMarkerIndex || !TakesQueuedRecord(statement.index)) {
                ++word;
                continue;
            }
            ClearLineMarks(a.err);
            const OperandEnv env{a.symbolTable, a.err, line, a.codeStart, kBuildError};
            InstructionRecord record;
            InstructionRecord lui;
            const bool twoWords =
                ParseOperands(env, statement.index, module.TextOf(statement), BuildContext(word, 0), record, lui);
            if (HasMarks(a.err)) env.ThrowMarked(kBuildError);
            if (twoWords) {
                a.records.push_back(lui);
                ++a.extraWords;
                ++word;
            }
            a.records.push_back(record);
            ++word;
        }
    }
}

}  // namespace vexa
