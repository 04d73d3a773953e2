// Finalisation: reads the operands of every patch directive once all symbols
// are final; ptci assembles its instruction at the patch address.
#include "assembler/build_run.h"
#include "assembler/included_files.h"
#include "assembler/load_delay.h"
#include "assembler/passes.h"
#include "assembler/statement_reader.h"
#include "isa/line_syntax.h"
#include "isa/operand_rules.h"
#include "isa/word_encoder.h"

namespace vexa {
namespace {

uint32_t FillWidth(size_t n) {
    if (n <= 2) return 1;
    if (n <= 4) return 2;
    if (n <= 6) return 3;
    if (n <= 10) return 4;
    return static_cast<uint32_t>((n + 1) / 2 - 1);
}

// Bytes of the place that a patch value fills; ptcm's value fills a word
// before its low byte is repeated.
uint32_t PlaceBytes(uint32_t type) {
    switch (type) {
        case kPatchByte: return 1;
        case kPatchWord: return 2;
        default: return 4;
    }
}

// The quoted operand of ptcs and ptcf, without its quotes.
std::string QuotedOperand(BuildRun& run, std::string_view rest, size_t limit, int32_t shortCode, int32_t longCode,
                          int32_t line) {
    run.RequireMore(rest, line);
    if (rest.size() < 3) run.Raise(&errStruct::stringError, shortCode, line);
    if (rest.size() > limit) run.Raise(&errStruct::stringError, longCode, line);
    if (rest.back() != '"') run.Raise(&errStruct::stringError, 3, line);
    if (rest.front() != '"') run.Raise(&errStruct::stringError, shortCode, line);
    // A zero byte would end the text early where it is written or opened.
    if (rest.find('\0') != std::string_view::npos) run.Raise(&errStruct::stringError, shortCode, line);
    return std::string(rest.substr(1, rest.size() - 2));
}

// The instruction of a ptci patch, assembled at the patch's address as the
// address and code passes would assemble a line of the code, its words
// numbered after the code.
void FinaliseInstruction(BuildRun& run, PatchRecord& patch, std::string_view rest) {
    BuildResult& a = run.result;
    const int32_t line = patch.line;
    run.RequireMore(rest, line);
    const uint32_t codeSkipped = a.lineCount - a.instructionLines + a.labelCount;
    const int32_t word = line - static_cast<int32_t>(codeSkipped) + static_cast<int32_t>(a.extraWords);
    const OperandContext context = BuildContext(word, patch.address);
    const OperandEnv env{a.symbolTable, run.err,           line,           a.layout.codeStart,
                         kBuildError,   patch.text, patch.textColumn, run.UsesOfLine(line)};

    // As the address pass: a record for pseudo-instruction and load/store
    // lines, which must be one word; a label taken off any other line.
    ClearLineMarks(run.err);
    InstructionRecord record;
    InstructionRecord lui;
    bool queued = false;
    uint32_t row = FindMnemonic(rest);
    if (row != kEndMarkerIndex && TakesQueuedRecord(row)) {
        const bool twoWords = ParseOperands(env, row, OperandsAfterMnemonic(rest), context, record, lui);
        if (HasMarks(run.err)) env.ThrowMarked(kBuildError);
        if (twoWords) run.Raise(&errStruct::instructionError, 2, line);
        queued = true;
    } else {
        std::string_view label;
        std::string_view after;
        if (FrontLabel(rest, label, after, row)) {
            env.MarkAlways(label);
            const SourcePlace at{line, run.err.column, run.err.endColumn};
            if (a.LookupSymbol(label)) run.RaiseRedefinition(&errStruct::constantError, 3, at, label);
            a.DefineLabel(label, word, at);
            rest = after;
        }
    }

    // As the code pass, with the load-delay check on this word alone.
    ClearLineMarks(run.err);
    std::string_view mnemonic = rest;
    env.MarkAlways(NextToken(mnemonic));
    row = FindMnemonic(rest);
    if (row == kEndMarkerIndex) env.Raise(&errStruct::instructionError, 1);
    if (TakesQueuedRecord(row)) {
        if (!queued) env.Raise(&errStruct::instructionError, 1);
        ResolveFixup(env, record, nullptr, context);
    } else {
        record.Reset();
        ParseOperands(env, row, OperandsAfterMnemonic(rest), context, record, lui);
    }
    LoadDelay delay;
    delay.Check(record, run.err);
    if (HasMarks(run.err)) env.ThrowMarked(kBuildError);
    patch.value = PackWord(record);
}

}  // namespace

void FinalisePatches(BuildRun& run) {
    BuildResult& a = run.result;
    for (PatchRecord& patch : a.patches) {
        const int32_t line = patch.line;
        const OperandEnv env{a.symbolTable, run.err,           line,           a.layout.codeStart,
                             kBuildError,   patch.text, patch.textColumn, run.UsesOfLine(line)};
        std::string_view text(patch.text);
        ResolvedValue address = ResolveValue(env, NextToken(text), false);
        if (address.kind == kLabel || address.kind == kVariable) run.Raise(&errStruct::directiveError, 14, line);
        patch.address = static_cast<uint32_t>(address.value);

        switch (patch.type) {
            case kPatchByte:
            case kPatchWord:
            case kPatchDword:
            case kPatchFill: {
                std::string_view token = NextToken(text);
                const ResolvedValue v = ResolveDataValue(env, token, PlaceBytes(patch.type));
                patch.value = static_cast<uint32_t>(v.value);
                if (patch.type == kPatchFill) {
                    patch.width = FillWidth(token.size());
                    ProbedValue count = TryResolveValue(a.symbolTable, NextToken(text));
                    if (!count.resolved || count.value == 0) run.Raise(&errStruct::valueError, 7, line);
                    patch.count = static_cast<uint32_t>(count.value);
                }
                break;
            }
            case kPatchString: patch.text = QuotedOperand(run, text, 145, 4, 2, line); break;
            case kPatchFile: {
                std::string path = QuotedOperand(run, text, 260, 5, 6, line);
                patch.count = CheckIncludedFile(run, path, kPatchFileCodes, line);
                patch.text = std::move(path);
                break;
            }
            case kPatchInstruction: FinaliseInstruction(run, patch, text); break;
            default: break;
        }
    }
}

}  // namespace vexa
