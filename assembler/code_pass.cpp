// Code pass: native lines are parsed here, pseudo-instruction and load/store
// lines take their queued records; late symbols are resolved and the load
// delay slot is checked.
#include "assembler/assembler.h"
#include "assembler/passes.h"
#include "isa/instruction_table.h"
#include "isa/line_syntax.h"
#include "isa/operand_rules.h"

namespace vexa {
namespace {

int32_t LabelAddress(const Assembler& a, int32_t wordIndex) {
    return static_cast<int32_t>(a.codeStart + 4u * static_cast<uint32_t>(wordIndex));
}

void TakeQueuedRecord(Assembler& a, const InstructionDef& lineRow, int32_t wordIndex, uint32_t patchAddress) {
    // The address pass queued a record for every such line; an empty queue
    // means the line changed since, which no valid source does.
    if (a.pendingRecords.empty() || a.pendingPairs.empty()) a.RaiseAtCursor(&errStruct::instructionError, 1);
    a.current = std::move(a.pendingRecords.front());
    a.pendingRecords.pop_front();
    InstructionRecord& rec = a.current;
    const bool pseudoLine = lineRow.syntax == 'D';

    if (a.pendingPairs.front() == 1) {
        // The extra LUI of a two-word line: split the value between it and
        // the line's own record, then handle the same line once more.
        if (a.pendingRecords.empty()) a.RaiseAtCursor(&errStruct::instructionError, 1);
        if (rec.pending) {
            ResolvedValue v = ResolveValue(a, rec.symbol, kBuildError, false);
            int32_t value = v.value;
            if (pseudoLine && v.kind == kLabel) value = LabelAddress(a, value);
            SplitValue(value, lineRow.kind == kPseudoLI, rec.op3, a.pendingRecords.front().op3);
            a.pendingRecords.front().pending = false;
        }
        ++a.expansionsDone;
        a.pendingPairs.front() = 0;
        --a.cursor;
        return;
    }

    if (rec.pending) {
        ResolvedValue v = ResolveValue(a, rec.symbol, kBuildError, false);
        rec.op3 = v.value;
        const uint32_t kind = InstructionTable[rec.index].kind;
        if (kind == kPseudoBRZ || kind == kPseudoSKIP) {
            rec.op3 = ComputeBranchOffset(a, v.value, v.kind, wordIndex, patchAddress);
        } else if (pseudoLine && v.kind == kLabel) {
            rec.op3 = ResolveValue(a, rec.symbol, kBuildError, true).value;
        }
    }
    a.pendingPairs.pop_front();
}

void CheckLoadDelay(Assembler& a) {
    const InstructionRecord& rec = a.current;
    const InstructionDef& row = InstructionTable[rec.index];
    const bool loadOrStore = row.syntax == '6' || row.kind == kPseudoLREG || row.kind == kPseudoLRET;
    if (loadOrStore) {
        const bool load = FindDelayedLoad(row.code);
        if (a.loadedRegister == 0) {
            if (load) a.loadedRegister = rec.op1;
            return;
        }
        if (load) a.nextLoadedRegister = rec.op1;
    }
    if (a.loadedRegister != 0) {
        const int32_t fields[3] = {rec.op1, rec.op2, rec.op3};
        for (uint32_t i = 0; i < rec.regcount && i < 3; ++i) {
            if (fields[i] == a.loadedRegister) a.err.instructionError = 3;
        }
    }
    a.loadedRegister = a.nextLoadedRegister;
    a.nextLoadedRegister = 0;
}

}  // namespace

void CodeLine(Assembler& a, uint32_t patchAddress) {
    const uint32_t line = a.cursor;
    const std::string_view lineText = a.lines[a.cursor];
    a.current.Reset();
    const uint32_t index = FindMnemonic(lineText, a.err);
    if (index == kEndMarkerIndex) a.RaiseAtCursor(&errStruct::instructionError, 1);
    std::string_view operands = lineText;
    operands.remove_prefix(std::min(operands.size(), MnemonicLength(operands) + 1));
    const InstructionDef& row = InstructionTable[index];
    const int32_t wordIndex = static_cast<int32_t>(a.cursor - a.skippedLines) + a.expansionsDone;

    if (row.syntax == '6' || row.syntax == 'D') {
        TakeQueuedRecord(a, row, wordIndex, patchAddress);
    } else {
        ParseOperands(a, index, operands, BuildContext(wordIndex, patchAddress));
    }
    CheckLoadDelay(a);
    if (a.HasMarks()) a.ThrowMarked(kBuildError, static_cast<int32_t>(line));
}

}  // namespace vexa
