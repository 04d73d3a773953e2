// What reading an operand needs besides its text: the symbols, the code start
// for label addresses, and the working error record with the line and the
// kind that a raised error carries.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "isa/err_struct.h"
#include "isa/symbols.h"

namespace vexa {

// The columns of `token` in `text`, whose first byte is at `textColumn` of
// its line (from 0): the first column (from 1) and the one past the last,
// when the token is a view into the text. A missing token takes one column
// where it should have been.
inline bool TokenPlace(std::string_view text, int32_t textColumn, std::string_view token, int32_t& column,
                       int32_t& endColumn) {
    const std::less<const char*> before;
    if (text.data() == nullptr || before(token.data(), text.data()) ||
        before(text.data() + text.size(), token.data() + token.size())) {
        return false;
    }
    // The '$' that the token reader skips belongs to the token as written.
    size_t start = static_cast<size_t>(token.data() - text.data());
    const size_t end = start + token.size();
    while (start > 0 && text[start - 1] == '$') --start;
    column = textColumn + static_cast<int32_t>(start) + 1;
    endColumn = column + static_cast<int32_t>(end == start ? 1 : end - start);
    return true;
}

// True when a register of the line is marked as faulty.
inline bool HasRegisterMarks(const errStruct& err) {
    return err.reg1Error != 0 || err.reg2Error != 0 || err.reg3Error != 0;
}

struct OperandEnv {
    const SymbolLookup& symbols;
    errStruct& err;
    int32_t line = -1;
    uint32_t codeStart = 0;
    int32_t errorKind = kBuildError;
    // The operand text being read and the column of its first byte in its
    // line (from 0), for the places of errors; no places without a text.
    std::string_view text = {};
    int32_t textColumn = 0;
    // Where the names that the operands use are noted, when asked for.
    std::vector<SymbolUse>* uses = nullptr;
    // Set by a reader that takes only the lines that name no symbol: the
    // rules ask the lookup for a name once and go no further with it, for
    // the line waits for the passes whatever the name stands for.
    bool namesWait = false;

    // Makes `token`, a view into the text, the place of the error raised
    // next; a missing token is placed where it should have been. The first
    // register fault of a line keeps its place. A view of another text
    // places nothing.
    void Mark(std::string_view token) const {
        if (HasRegisterMarks(err)) return;
        MarkAlways(token);
    }
    void MarkAlways(std::string_view token) const {
        int32_t column = 0;
        int32_t endColumn = 0;
        if (!PlaceOf(token, column, endColumn)) return;
        err.column = column;
        err.endColumn = endColumn;
    }
    // The columns of `token` in its line, when it is a view into the text.
    bool PlaceOf(std::string_view token, int32_t& column, int32_t& endColumn) const {
        return TokenPlace(text, textColumn, token, column, endColumn);
    }
    // Notes that `name`, a view into the text, names a symbol.
    void NoteUse(std::string_view name) const {
        int32_t column = 0;
        int32_t endColumn = 0;
        if (uses != nullptr && PlaceOf(name, column, endColumn)) uses->push_back({name, line, column, endColumn});
    }
    [[noreturn]] void Raise(int32_t errStruct::*field, int32_t code) const { Raise(field, code, errorKind); }
    [[noreturn]] void Raise(int32_t errStruct::*field, int32_t code, int32_t kind) const {
        RaiseError(err, field, code, line, kind);
    }
    // Throws the marks of the record as they stand.
    [[noreturn]] void ThrowMarked(int32_t kind) const { ThrowRecord(err, kind, line); }
    const Symbol* Find(std::string_view name) const { return symbols.Find(name); }
};

// True when register errors or other marks of a line wait to be thrown.
inline bool HasMarks(const errStruct& err) {
    return HasRegisterMarks(err) || err.evenError != 0 || err.instructionError != 0;
}

// Clears the marks of the last line before a new line is read.
inline void ClearLineMarks(errStruct& err) {
    err.kind = 0;
    err.instructionError = 0;
    err.regIndex = 0;
    err.reg1Error = err.reg2Error = err.reg3Error = 0;
    err.line = -1;
    err.column = err.endColumn = 0;
    err.relatedLine = -1;
}

}  // namespace vexa
