// Address pass: label definitions, the queue of pseudo-instruction and
// load/store records, and the pointer initialisers after it.
#include <unordered_map>

#include "assembler/assembler.h"
#include "assembler/passes.h"
#include "isa/instruction_table.h"
#include "isa/line_syntax.h"
#include "isa/operand_rules.h"

namespace vexa {

uint32_t AddressLine(Assembler& a, uint32_t patchAddress) {
    a.current.Reset();
    a.extra.Reset();
    const std::string_view lineText = a.lines[a.cursor];
    uint32_t index = FindMnemonic(lineText, a.err);
    std::string_view operands = lineText;
    if (index == kEndMarkerIndex) {
        index = 0;
    } else {
        operands.remove_prefix(std::min(operands.size(), MnemonicLength(operands) + 1));
    }
    const InstructionDef& row = InstructionTable[index];
    const int32_t wordIndex = static_cast<int32_t>(a.cursor - a.skippedLines + a.extraWords);

    if (row.syntax != 'D' && row.syntax != '6') {
        std::string_view line = lineText;
        std::string_view token = NextToken(line);
        size_t colon = token.find(':');
        if (colon == std::string_view::npos) {
            ++a.cursor;
            return 0;
        }
        a.labelName.assign(token.substr(0, colon));
        if (a.LookupSymbol(a.labelName)) a.RaiseAtCursor(&errStruct::constantError, 3);
        a.DefineLabel(a.labelName, wordIndex);
        // The rest of the line stays; the label and its ':' go.
        const size_t labelEnd = static_cast<size_t>(token.data() - lineText.data()) + colon + 1;
        a.lines[a.cursor].remove_prefix(labelEnd);
        return 1;
    }

    const bool twoWords = ParseOperands(a, index, operands, BuildContext(wordIndex, patchAddress));
    if (a.HasMarks()) a.ThrowMarked(kBuildError, static_cast<int32_t>(a.cursor));
    if (twoWords) {
        a.pendingPairs.push_back(1);
        a.pendingRecords.push_back(a.extra);
        a.pendingRecords.push_back(a.current);
        ++a.extraWords;
    } else {
        a.pendingPairs.push_back(0);
        a.pendingRecords.push_back(a.current);
    }
    ++a.cursor;
    return 0;
}

namespace {

// Reads one get_adr line: items "pointer target [>>|<< count]" separated
// by ',' and ended by ';'.
struct PointerLine {
    Assembler& a;
    std::string_view text;
    const std::unordered_map<std::string_view, size_t>& variableIndex;
    int32_t line;

    [[noreturn]] void Fail(int32_t code) { a.Raise(&errStruct::directiveError, code, line); }
    void More() { a.RequireMore(text, line); }

    std::string_view Part(bool stopAtShift) {
        size_t end = 0;
        while (end < text.size()) {
            char c = text[end];
            if (c == ' ' || c == ',' || c == ';' || (stopAtShift && (c == '>' || c == '<'))) break;
            ++end;
        }
        std::string_view part = text.substr(0, end);
        text.remove_prefix(end);
        return part;
    }

    int32_t TargetValue(std::string_view target) {
        auto symbol = a.LookupSymbol(target);
        if (!symbol) Fail(3);
        if (symbol->kind == kLabel) return static_cast<int32_t>(a.codeStart + 4u * static_cast<uint32_t>(symbol->value));
        return symbol->value;
    }

    void Read() {
        a.err.argNumber = 1;
        while (true) {
            More();
            size_t space = text.find(' ');
            if (space == std::string_view::npos) Fail(1);
            std::string_view pointer = text.substr(0, space);
            if (pointer.find_first_of(",;") != std::string_view::npos) Fail(1);
            text.remove_prefix(space);
            More();
            int32_t value = TargetValue(Part(true));
            More();
            if (text.front() == '>' || text.front() == '<') {
                if (text.size() < 2 || text[1] != text[0]) Fail(1);
                const bool right = text.front() == '>';
                text.remove_prefix(2);
                More();
                int32_t count = ResolveShiftArgument(a, Part(false));
                if (count < 0 || count > 32) Fail(6);
                const int shift = count % 32;
                value = right ? value >> shift : static_cast<int32_t>(static_cast<uint32_t>(value) << shift);
                More();
            }
            auto found = variableIndex.find(pointer);
            if (found == variableIndex.end()) Fail(2);
            VariableRecord& variable = a.variables[found->second];
            variable.value = static_cast<uint32_t>(value);
            if (variable.type != kDwordVariable) Fail(7);
            if (text.front() == ';') return;
            if (text.front() != ',') Fail(1);
            text.remove_prefix(1);
            ++a.err.argNumber;
        }
    }
};

}  // namespace

void ResolvePointerInits(Assembler& a) {
    if (a.pointerInits.empty()) return;
    std::unordered_map<std::string_view, size_t> variableIndex;
    for (size_t i = 0; i < a.variables.size(); ++i) variableIndex.emplace(a.variables[i].name, i);
    while (!a.pointerInits.empty()) {
        const PointerInitRecord& record = a.pointerInits.front();
        a.err.line = record.line;
        PointerLine{a, record.text, variableIndex, record.line}.Read();
        a.pointerInits.pop_front();
    }
}

}  // namespace vexa
