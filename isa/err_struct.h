// The one error record of the system: category codes, the line, a number and a name.
// Code that finds a problem fills the working record and throws a copy of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexa {

struct errStruct {
    int32_t kind = 0;
    int32_t instructionError = 0;
    int32_t valueError = 0;
    int32_t constantError = 0;
    int32_t variableError = 0;
    int32_t stringError = 0;
    int32_t directiveError = 0;
    int32_t evenError = 0;
    int32_t regIndex = 0;
    int32_t fileError = 0;
    int32_t stringsLimit = 0;
    int32_t line = -1;
    int32_t layoutError = 0;
    int32_t argNumber = 1;
    int32_t reg1Error = 0;
    int32_t reg2Error = 0;
    int32_t reg3Error = 0;
    std::string name;
    // Why the system refused a file ("PATH: No space left on device"), for a
    // diagnostic beside the console text; never part of the messages.
    std::string reason;
    // Where in its line the error lies: the first column of the offending
    // token, counted from 1, and the column after its last (0 for none).
    int32_t column = 0;
    int32_t endColumn = 0;
    // The other place the error is about (the first definition of a name
    // defined again, the load that a load-delay fault follows), a store
    // line and its columns; line -1 for none.
    int32_t relatedLine = -1;
    int32_t relatedColumn = 0;
    int32_t relatedEndColumn = 0;
    // The name or register that the error is about, for its notes.
    std::string subject;

    void Reset() { *this = errStruct{}; }
};

// Build error kinds.
constexpr int32_t kBuildError = 1;
constexpr int32_t kGeneratorError = 2;

// The one way an error leaves the code that finds it: the working record,
// with its kind and line set and its marks and places as they stand, is
// thrown as a copy.
[[noreturn]] inline void ThrowRecord(errStruct& err, int32_t kind, int32_t line) {
    err.kind = kind;
    err.line = line;
    throw errStruct(err);
}

// Sets the field's code, then throws the record with the kind and the line.
[[noreturn]] inline void RaiseError(errStruct& err, int32_t errStruct::*field, int32_t code, int32_t line,
                                    int32_t kind) {
    err.*field = code;
    ThrowRecord(err, kind, line);
}

// The console lines a record stands for, each ending in CR LF except the
// catch-all text of an unknown kind. The location header is not included.
std::vector<std::string> FormatErrorMessages(const errStruct& record);

// The stable id of the record's first message: its group and code
// ("constant-1", "register-2", "file-12"), for tools that sort diagnostics.
std::string MessageId(const errStruct& record);

}  // namespace vexa
