// Address pass: label definitions, the word index of every instruction, and
// the records of pseudo-instruction and load/store lines that name symbols,
// parsed here once. Runs of lines encoded when they were read only count
// their words.
#include "assembler/assembler.h"
#include "assembler/load_delay.h"
#include "assembler/passes.h"
#include "assembler/statement_reader.h"
#include "isa/operand_rules.h"

namespace vexa {

void AddressPass(Assembler& a) {
    int32_t word = 0;  // the word index of the next instruction
    size_t labels = 0;
    for (const SourceModule& module : a.modules) labels += module.labels;
    a.symbolTable.Reserve(a.symbolTable.size() + labels);
    for (SourceModule& module : a.modules) {
        module.firstWord = static_cast<uint32_t>(word);
        module.exitLoad = -1;
        // A queued line has one record or two; the module has room for two.
        std::vector<InstructionRecord>& records = module.records;
        records.resize(2 * size_t{module.queuedLines});
        size_t made = 0;
        for (const Statement& statement : module.statements) {
            switch (statement.kind) {
                case StatementKind::Directive: continue;
                case StatementKind::Label: {
                    const std::string_view name = module.TextOf(statement);
                    if (a.LookupSymbol(name)) a.Raise(&errStruct::constantError, 3, module.StoreLine(statement));
                    a.DefineLabel(name, word);
                    ++a.labelCount;
                    continue;
                }
                case StatementKind::Words: {
                    const WordRun& run = module.runs[statement.offset];
                    a.instructionLines += run.lines;
                    a.extraWords += run.words - run.lines;
                    word += static_cast<int32_t>(run.words);
                    module.exitLoad = run.exitLoad;
                    continue;
                }
                case StatementKind::Instruction: break;
            }
            ++a.instructionLines;
            if (statement.index == kEndMarkerIndex || !TakesQueuedRecord(statement.index)) {
                ++word;
                module.exitLoad = 0;
                continue;
            }
            const int32_t line = module.StoreLine(statement);
            ClearLineMarks(a.err);
            const OperandEnv env{a.symbolTable, a.err, line, a.codeStart, kBuildError};
            InstructionRecord record;
            InstructionRecord lui;
            const bool twoWords =
                ParseOperands(env, statement.index, module.TextOf(statement), BuildContext(word, 0), record, lui);
            if (HasMarks(a.err)) env.ThrowMarked(kBuildError);
            if (twoWords) {
                records[made++] = lui;
                ++a.extraWords;
                ++word;
            }
            records[made++] = record;
            module.exitLoad = LoadedBy(record);
            ++word;
        }
        records.resize(made);
    }
}

}  // namespace vexa
