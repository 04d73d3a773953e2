// Code pass: native lines are parsed here, pseudo-instruction and load/store
// lines complete the records of the address pass; every line's words are
// checked for the load delay and emitted.
#include "assembler/assembler.h"
#include "assembler/load_delay.h"
#include "assembler/passes.h"
#include "assembler/statement_reader.h"
#include "isa/operand_rules.h"
#include "isa/word_encoder.h"

namespace vexa {

void LoadDelay::Check(const InstructionRecord& rec, errStruct& err) {
    const InstructionDef& row = InstructionTable[rec.index];
    const bool loadOrStore = row.syntax == '6' || row.kind == kPseudoLREG || row.kind == kPseudoLRET;
    if (loadOrStore) {
        const bool load = FindDelayedLoad(row.code);
        if (loadedRegister == 0) {
            if (load) loadedRegister = rec.op1;
            return;
        }
        if (load) nextLoadedRegister = rec.op1;
    }
    if (loadedRegister != 0) {
        const int32_t fields[3] = {rec.op1, rec.op2, rec.op3};
        for (uint32_t i = 0; i < rec.regcount && i < 3; ++i) {
            if (fields[i] == loadedRegister) err.instructionError = 3;
        }
    }
    loadedRegister = nextLoadedRegister;
    nextLoadedRegister = 0;
}

namespace {

struct CodeWriter {
    Assembler& a;
    LoadDelay delay;
    size_t nextRecord = 0;

    // The load-delay check, the marks of the word, then the word itself.
    void Emit(const OperandEnv& env, const InstructionRecord& record) {
        delay.Check(record, a.err);
        if (HasMarks(a.err)) env.ThrowMarked(kBuildError);
        a.codeWords.push_back(PackWord(record));
        if (a.keepWordLines) a.wordLines.push_back(static_cast<uint32_t>(env.line));
    }

    void Line(const SourceModule& module, const Statement& statement) {
        const int32_t line = static_cast<int32_t>(statement.line);
        const int32_t word = static_cast<int32_t>(a.codeWords.size());
        ClearLineMarks(a.err);
        const OperandEnv env{a.symbolTable, a.err, line, a.codeStart, kBuildError};
        if (statement.index == kEndMarkerIndex) env.Raise(&errStruct::instructionError, 1);
        if (!TakesQueuedRecord(statement.index)) {
            InstructionRecord record;
            InstructionRecord unused;
            ParseOperands(env, statement.index, module.TextOf(statement), BuildContext(word, 0), record, unused);
            Emit(env, record);
            return;
        }
        InstructionRecord& record = a.records[nextRecord++];
        if (record.index == kRowLUI) {
            // The LUI of a two-word form takes the high half, the line's own
            // record the low half.
            InstructionRecord& own = a.records[nextRecord++];
            ResolveFixup(env, record, &own, BuildContext(word, 0));
            Emit(env, record);
            ClearLineMarks(a.err);
            ResolveFixup(env, own, nullptr, BuildContext(word + 1, 0));
            Emit(env, own);
            return;
        }
        ResolveFixup(env, record, nullptr, BuildContext(word, 0));
        Emit(env, record);
    }
};

}  // namespace

void CodePass(Assembler& a) {
    a.codeWords.clear();
    a.codeWords.reserve(a.instructionLines + a.extraWords);
    a.wordLines.clear();
    if (a.keepWordLines) a.wordLines.reserve(a.instructionLines + a.extraWords);
    CodeWriter writer{a, {}, 0};
    for (const SourceModule& module : a.modules) {
        for (const Statement& statement : module.statements) {
            if (statement.kind == StatementKind::Instruction) writer.Line(module, statement);
        }
    }
    a.codeWordCount = static_cast<uint32_t>(a.codeWords.size());
}

void RunPasses(Assembler& a, bool insert, std::vector<UserInfoRecord>& userInfo) {
    LayoutPass(a, insert, userInfo);
    PlaceVariables(a, false);
    AddressPass(a);
    PlaceVariables(a, true);
    ResolvePointerInits(a);
    CodePass(a);
    FinalisePatches(a);
}

}  // namespace vexa
