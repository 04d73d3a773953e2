// Code pass: native lines that name symbols are parsed here, the other lines
// that name symbols complete the records of the address pass, and runs of
// lines encoded when they were read are copied; every word is checked for
// the load delay. Once the address pass is done a module needs nothing of
// the others but the register that the word before it loads, so the modules
// of a project are encoded side by side and the first fault in store order is
// the one raised. The symbols are final by then: each module is searched for
// warnings on the thread that writes its code.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "assembler/build_run.h"
#include "assembler/load_delay.h"
#include "assembler/passes.h"
#include "assembler/statement_reader.h"
#include "assembler/warnings.h"
#include "assembler/work_split.h"
#include "isa/line_syntax.h"
#include "isa/operand_rules.h"
#include "isa/registers_keywords.h"
#include "isa/word_encoder.h"

namespace vexa {

void LoadDelay::CheckAfterLoad(const InstructionRecord& rec, errStruct& err, const WordPlace& here) {
    const InstructionDef& row = InstructionTable[rec.index];
    if (IsLoadStoreRow(row)) {
        const bool load = FindDelayedLoad(row.code);
        if (loadedRegister == 0) {
            if (load) {
                loadedRegister = rec.op1;
                this->load = here;
            }
            return;
        }
        if (load) {
            nextLoadedRegister = rec.op1;
            nextLoad = here;
        }
    }
    if (loadedRegister != 0) {
        const int32_t fields[3] = {rec.op1, rec.op2, rec.op3};
        for (uint32_t i = 0; i < rec.regcount && i < 3; ++i) {
            if (fields[i] == loadedRegister && err.instructionError != 3) {
                err.instructionError = 3;
                MarkLoad(err);
            }
        }
    }
    loadedRegister = nextLoadedRegister;
    nextLoadedRegister = 0;
    load = nextLoad;
    nextLoad = {};
}

void LoadDelay::MarkLoad(errStruct& err) const {
    err.relatedLine = load.line;
    err.relatedColumn = load.column;
    err.relatedEndColumn = load.endColumn;
    if (loadedRegister > 0 && loadedRegister < 32) err.subject = RegisterTable[static_cast<size_t>(loadedRegister)];
}

int32_t LoadedBy(const InstructionRecord& rec) {
    return LoadsWithDelay(InstructionTable[rec.index]) ? rec.op1 : 0;
}

namespace {

// The statement's own place, which an error keeps unless it names a token.
void PlaceAtStatement(errStruct& err, const WordPlace& here) {
    err.column = here.column;
    err.endColumn = here.endColumn;
}

// A word least significant byte first.
void StoreWord(char* out, uint32_t word) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &word, 4);
    } else {
        for (int b = 0; b < 4; ++b) out[b] = static_cast<char>((word >> (8 * b)) & 0xFF);
    }
}

// The rows whose words the hazard search looks at further than their word.
constexpr uint8_t kStackStepRow = 1;
constexpr uint8_t kBranchRow = 2;
constexpr std::array<uint8_t, kInstructionCount> kHazardRows = [] {
    std::array<uint8_t, kInstructionCount> rows{};
    for (uint32_t i = 0; i < kInstructionCount; ++i) rows[i] = IsBranchRow(InstructionTable[i]) ? kBranchRow : 0;
    rows[kRowADDIU] |= kStackStepRow;
    return rows;
}();

// One module's words, written at its place in the code.
struct CodeWriter {
    const BuildResult& a;
    const BuildOptions& options;
    const SourceModule& module;
    char* codeBytes;
    std::vector<uint32_t>& wordLines;
    errStruct err;
    LoadDelay delay;
    size_t nextRecord;
    uint32_t nextWord;
    bool lastJumps = false;  // the last word written jumps or branches
    size_t nextExitLoad = 0;  // in module.exitLoads
    std::vector<CodeHazard> hazards = {};
    std::vector<SymbolUse> uses = {};

    // The load-delay check, the marks of the word, then the word itself. A
    // load-delay fault is placed at the operand that names the register.
    void Emit(const OperandEnv& env, const InstructionRecord& record, const WordPlace& here) {
        const int32_t loaded = delay.loadedRegister;
        const bool faulted = err.instructionError == 3;
        delay.Check(record, err, here);
        if (!faulted && err.instructionError == 3) {
            env.MarkAlways(FindRegisterToken(env.text, loaded));
        }
        if (HasMarks(err)) env.ThrowMarked(kBuildError);
        if (options.keepWordLines) wordLines[nextWord] = static_cast<uint32_t>(env.line);
        const uint32_t word = PackWord(record);
        StoreWord(codeBytes + 4 * size_t{nextWord++}, word);
        if (options.searchWarnings) FindHazards(env, here, record, word);
    }

    // What the warnings name about a word written here, and a jump or
    // branch after the last word of a run that jumps.
    void FindHazards(const OperandEnv& env, const WordPlace& here, const InstructionRecord& record, uint32_t word) {
        const auto moduleLine = static_cast<uint16_t>(here.line - module.StoreLine(0));
        const bool jumps = IsJumpOrBranchWord(word);
        if (jumps && lastJumps) {
            hazards.push_back({moduleLine, HazardKind::JumpInDelaySlot, 0, static_cast<uint16_t>(here.column - 1),
                               static_cast<uint16_t>(here.endColumn - here.column)});
        }
        lastJumps = jumps;
        const auto atOperand = [&](HazardKind kind, int32_t value) {
            int32_t column = here.column;
            int32_t endColumn = here.endColumn;
            env.PlaceOf(HazardOperand(env.text), column, endColumn);
            hazards.push_back({moduleLine, kind, value, static_cast<uint16_t>(column - 1),
                               static_cast<uint16_t>(endColumn - column)});
        };
        const uint8_t rows = record.index < kInstructionCount ? kHazardRows[record.index] : 0;
        if (rows == 0) return;
        if ((rows & kStackStepRow) != 0 && IsStackStepWord(word) && (word & 7u) != 0) {
            atOperand(HazardKind::StackStep, static_cast<int16_t>(word & 0xFFFFu));
        }
        if ((rows & kBranchRow) != 0 && (record.op3 < -0x8000 || record.op3 > 0x7FFF)) {
            atOperand(HazardKind::WrappingOffset, record.op3);
        }
    }

    // A load-delay fault in a run, at the place the reader found for it, or
    // after a load in the module before, at the register in the module's
    // first line.
    [[noreturn]] void DelayFault(uint16_t moduleLine, uint16_t textColumn) {
        ClearLineMarks(err);
        err.instructionError = 3;
        const DelayPlace* place = module.DelayFaultAt(moduleLine);
        int32_t column = textColumn;
        int32_t length = 0;
        if (place != nullptr) {
            delay.loadedRegister = place->loaded;
            delay.load = ModulePlace(place->loadLine, place->loadColumn, place->loadLength);
            column = place->column;
            length = place->length;
        } else {
            const std::string_view first = std::string_view(module.texts).substr(module.firstRunText,
                                                                                  module.firstRunTextLength);
            const std::string_view token = FindRegisterToken(first, delay.loadedRegister);
            if (!token.empty()) {
                column += static_cast<int32_t>(token.data() - first.data());
                length = static_cast<int32_t>(token.size());
            }
        }
        delay.MarkLoad(err);
        err.column = column + 1;
        err.endColumn = err.column + std::max<int32_t>(length, 1);
        const OperandEnv env{a.symbolTable, err, module.StoreLine(moduleLine), a.layout.codeStart, kBuildError};
        env.ThrowMarked(kBuildError);
    }

    void Run(const Statement& statement) {
        const WordRun& run = module.runs[statement.offset];
        const int32_t loaded = delay.loadedRegister;
        if (loaded > 0 && loaded < 32 && ((run.firstUses >> loaded) & 1u) != 0) {
            DelayFault(statement.moduleLine, statement.textColumn);
        }
        if (run.faultLine >= 0) DelayFault(static_cast<uint16_t>(run.faultLine), 0);
        char* out = codeBytes + 4 * size_t{nextWord};
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out, module.words.data() + run.firstWord, 4 * size_t{run.words});
        } else {
            for (uint32_t i = 0; i < run.words; ++i) StoreWord(out + 4 * i, module.words[run.firstWord + i]);
        }
        if (options.keepWordLines) {
            for (uint32_t i = 0; i < run.words; ++i) {
                wordLines[nextWord + i] = static_cast<uint32_t>(module.StoreLine(module.wordLines[run.firstWord + i]));
            }
        }
        nextWord += run.words;
        if (lastJumps && (run.jumps & kFirstJumps) != 0 && options.searchWarnings) {
            hazards.push_back({statement.moduleLine, HazardKind::JumpInDelaySlot, 0, statement.column,
                               static_cast<uint16_t>(statement.length)});
        }
        lastJumps = (run.jumps & kLastJumps) != 0;
        delay.loadedRegister = run.exitLoad;
        delay.nextLoadedRegister = 0;
        delay.load = {};
        if (run.exitLoad != 0 && nextExitLoad < module.exitLoads.size()) {
            const DelayPlace& exit = module.exitLoads[nextExitLoad++];
            delay.load = ModulePlace(exit.loadLine, exit.loadColumn, exit.loadLength);
        }
        delay.nextLoad = {};
    }

    // The place of a mnemonic of `length` bytes at a module line and column (from 0).
    WordPlace ModulePlace(uint16_t moduleLine, uint16_t column, uint8_t length) const {
        return {module.StoreLine(moduleLine), column + 1, column + 1 + std::max<int32_t>(length, 1)};
    }

    WordPlace PlaceOf(const Statement& statement) const {
        const int32_t column = statement.column + 1;
        const int32_t length = statement.index == kEndMarkerIndex
                                   ? static_cast<int32_t>(statement.length)
                                   : static_cast<int32_t>(InstructionTable[statement.index].name.size());
        return {module.StoreLine(statement), column, column + std::max<int32_t>(length, 1)};
    }

    // `env` is the module's, which takes the line, its text and its column.
    void Line(const Statement& statement, OperandEnv& env) {
        const int32_t word = static_cast<int32_t>(nextWord);
        const std::string_view text = module.TextOf(statement);
        const WordPlace here = PlaceOf(statement);
        ClearLineMarks(err);
        PlaceAtStatement(err, here);
        env.line = module.StoreLine(statement);
        env.text = text;
        env.textColumn = statement.textColumn;
        if (statement.index == kEndMarkerIndex) env.Raise(&errStruct::instructionError, 1);
        if (!TakesQueuedRecord(statement.index)) {
            InstructionRecord record;
            InstructionRecord unused;
            ParseOperands(env, statement.index, text, BuildContext(word, 0), record, unused);
            Emit(env, record, here);
            return;
        }
        InstructionRecord record = module.records[nextRecord++];
        if (record.index == kRowLUI) {
            // The LUI of a two-word form takes the high half, the line's own
            // record the low half.
            InstructionRecord own = module.records[nextRecord++];
            ResolveFixup(env, record, &own, BuildContext(word, 0));
            Emit(env, record, here);
            ClearLineMarks(err);
            PlaceAtStatement(err, here);
            ResolveFixup(env, own, nullptr, BuildContext(word + 1, 0));
            Emit(env, own, here);
            return;
        }
        ResolveFixup(env, record, nullptr, BuildContext(word, 0));
        Emit(env, record, here);
    }

    void Module() {
        OperandEnv env{a.symbolTable, err, -1, a.layout.codeStart, kBuildError, {}, 0, options.keepUses ? &uses : nullptr};
        for (const Statement& statement : module.statements) {
            if (statement.kind == StatementKind::Words) {
                Run(statement);
            } else if (statement.kind == StatementKind::Instruction) {
                Line(statement, env);
            }
        }
    }
};

// The register that the last word before each module loads: the last word of
// the module before it, or what came before that one when it has no words.
// With the place of that load.
struct EnteringLoad {
    int32_t loaded = 0;
    WordPlace load;
};

std::vector<EnteringLoad> EnteringLoads(const BuildResult& a) {
    std::vector<EnteringLoad> entering(a.modules.size());
    EnteringLoad last;
    for (size_t m = 0; m < a.modules.size(); ++m) {
        entering[m] = last;
        const SourceModule& module = a.modules[m];
        if (module.exitLoad < 0) continue;
        last = {module.exitLoad, {}};
        const DelayPlace& load = module.lastLoad;
        if (module.exitLoad != 0 && load.loaded == module.exitLoad) {
            const int32_t column = load.loadColumn + 1;
            last.load = {module.StoreLine(load.loadLine), column, column + std::max<int32_t>(load.loadLength, 1)};
        }
    }
    return entering;
}

}  // namespace

CodeWords CodePass(BuildRun& run) {
    BuildResult& a = run.result;
    const size_t words = a.instructionLines + a.extraWords;
    CodeWords code;
    // Room for the variables too, which a new image appends when they
    // follow the code. Every byte of the code is written below.
    code.bytes.SetUnwritten(4 * words, 4 * words + a.layout.variablesSize);
    if (run.options.keepWordLines) code.lines.assign(words, 0);
    const std::vector<EnteringLoad> entering = EnteringLoads(a);
    std::vector<std::exception_ptr> failures;
    const errStruct start = run.err;
    a.moduleWarnings.reset();
    std::shared_ptr<ModuleWarnings> warnings;
    if (run.options.searchWarnings) warnings = std::make_shared<ModuleWarnings>(a, true);
    ForEachItem(
        run.pool.get(), a.modules.size(),
        [&](size_t m) {
            const SourceModule& module = a.modules[m];
            CodeWriter writer{a, run.options, module, code.bytes.Data(), code.lines, start, {}, 0, module.firstWord};
            writer.delay.loadedRegister = entering[m].loaded;
            writer.delay.load = entering[m].load;
            writer.Module();
            // The module's words are in the code now.
            SourceModule& done = a.modules[m];
            done.hazards.insert(done.hazards.end(), writer.hazards.begin(), writer.hazards.end());
            done.uses.insert(done.uses.end(), writer.uses.begin(), writer.uses.end());
            if (warnings) warnings->Search(m);
            done.runs = {};
            done.words = {};
            done.wordLines = {};
            done.records = {};
        },
        failures);
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
    a.moduleWarnings = std::move(warnings);
    if (a.instructionLines != 0) ClearLineMarks(run.err);
    code.count = static_cast<uint32_t>(words);
    return code;
}

void RunPasses(BuildRun& run, bool insert) {
    BuildResult& a = run.result;
    LayoutPass(run, insert);
    PlaceVariables(run, false);
    AddressPass(run);
    PlaceVariables(run, true);
    a.finalVariables = std::make_unique<const VariableIndex>(a.variables);
    ResolvePointerInits(run);
    a.code = CodePass(run);
    FinalisePatches(run);
    if (run.options.keepUses) {
        // Each module's, noted on the thread that read it.
        for (SourceModule& module : a.modules) a.symbolTable.AddReferences(std::move(module.uses));
    }
}

}  // namespace vexa
