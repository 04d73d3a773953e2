// The get_adr lines, after the address pass: each item is read whole
// (pointer, target, optional shift and count, separator) before its target
// is looked up.
#include "assembler/build_run.h"
#include "assembler/passes.h"
#include "assembler/variable_index.h"
#include "isa/line_syntax.h"

namespace vexa {
namespace {

// `count` and `right` mean something only when `shifted` is set. The string views point into the
// record's text, so an item copies no characters.
struct PointerItem {
    std::string_view pointer;
    std::string_view target;
    bool shifted = false;
    bool right = false;
    std::string_view count;
    char separator = ';';
};

struct PointerLine {
    BuildRun& run;
    std::string_view text;
    const VariableIndex& variables;
    int32_t line;
    int32_t textColumn;  // where the text begins in its line, from 0
    const std::string_view whole = text;
    BuildResult& a = run.result;

    [[noreturn]] void Fail(int32_t code) { run.Raise(&errStruct::directiveError, code, line); }
    // Makes the part, a view into the text, the place of the next error.
    void Mark(std::string_view part) {
        const OperandEnv env{a.symbolTable, run.err, line, a.layout.codeStart, kBuildError, whole, textColumn};
        env.MarkAlways(part);
    }
    void More() { run.RequireMore(text, line); }

    // Cuts up to a stop character and leaves that character in `text` for the caller to test; the
    // result is empty when `text` already starts with one.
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

    // The syntax of one item; every part is preceded by RequireMore.
    PointerItem ReadItem() {
        PointerItem item;
        More();
        size_t space = text.find(' ');
        if (space == std::string_view::npos) Fail(1);
        item.pointer = text.substr(0, space);
        // The search for a space can run past a separator: in "p,q r" it gives "p,q", which is
        // refused here.
        if (item.pointer.find_first_of(",;") != std::string_view::npos) Fail(1);
        text.remove_prefix(space);
        More();
        item.target = Part(true);
        More();
        if (text.front() == '>' || text.front() == '<') {
            // The size is tested first, so a lone '>' at the end of the text is never read past;
            // "><" fails too.
            if (text.size() < 2 || text[1] != text[0]) Fail(1);
            item.shifted = true;
            item.right = text.front() == '>';
            text.remove_prefix(2);
            More();
            item.count = Part(false);
            More();
        }
        if (text.front() != ';' && text.front() != ',') Fail(1);
        item.separator = text.front();
        text.remove_prefix(1);
        return item;
    }

    // A target is a symbol named whole; a label stands for its address.
    int32_t TargetValue(std::string_view target) {
        const ValueProbe v = ProbeValue(a.symbolTable, a.layout.codeStart, target, {LabelValue::Address, false, false});
        if (!v.defined) {
            Mark(target);
            run.err.subject.assign(target);
            Fail(3);
        }
        const OperandEnv env{a.symbolTable,          run.err,   line, a.layout.codeStart, kBuildError, whole,
                             textColumn, run.UsesOfLine(line)};
        env.NoteUse(target);
        return v.value;
    }

    void Read() {
        run.err.argNumber = 1;
        while (true) {
            const PointerItem item = ReadItem();
            int32_t value = TargetValue(item.target);
            if (item.shifted) {
                Mark(item.count);
                int32_t count = ResolveShiftArgument(a.symbolTable, run.err, item.count);
                if (count < 0 || count > 32) Fail(6);
                const int shift = count % 32;
                value = item.right ? value >> shift : static_cast<int32_t>(static_cast<uint32_t>(value) << shift);
            }
            Mark(item.pointer);
            const size_t found = variables.Find(item.pointer);
            if (found == VariableIndex::kNone) Fail(2);
            VariableRecord& variable = a.variables[found];
            variable.value = static_cast<uint32_t>(value);
            if (variable.type != kDwordVariable) Fail(7);
            if (item.separator == ';') return;
            ++run.err.argNumber;
        }
    }
};

}  // namespace

void ResolvePointerInits(BuildRun& run) {
    BuildResult& a = run.result;
    if (a.pointerInits.empty()) return;
    for (const PointerInitRecord& record : a.pointerInits) {
        run.err.line = record.line;
        run.err.column = run.err.endColumn = 0;
        PointerLine{run, record.text, *a.finalVariables, record.line, record.textColumn}.Read();
    }
    a.pointerInits.clear();
}

}  // namespace vexa
