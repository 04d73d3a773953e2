// Message texts of the error record and the rules that pick them.
#include "isa/err_struct.h"

#include <array>
#include <string_view>

namespace vexa {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// A message whose text may carry argNumber (<N>) or name (<name>) between
// its two pieces.
enum class Insert { None, ArgNumber, Name };

// The defaults let a row without an insert give just its code and text; Render then adds an empty
// tail.
struct Message {
    int32_t code;
    std::string_view head;
    Insert insert = Insert::None;
    std::string_view tail = {};
};

// Messages of one field of the record.
struct MessageGroup {
    int32_t errStruct::*field;
    const Message* begin;
    const Message* end;
    std::string_view id;  // the stem of the ids of its messages
};

constexpr Message kIncludedFileMessages[] = {
    {4, "Patch file is not exist"},
    {5, "Patch file is empty"},
    {6, "Patch file is too large"},
    {7, "Included file ", Insert::ArgNumber, " is not exist"},
    {8, "Included file ", Insert::ArgNumber, " is empty"},
    {9, "Included file ", Insert::ArgNumber, " is too large"},
    {10, "Patch file has changed size"},
    {11, "Included file ", Insert::ArgNumber, " has changed size"},
    {12, "Output file can't be written"},
    {13, "Output file is also an input file"},
    {14, "Two output files are the same file"},
    {15, "Output file is not a PS-X EXE"},
    {16, "Output file does not agree with its PS-X EXE header"},
    {17, "Disc image can't be opened"},
    {18, "File is not on the disc image: ", Insert::Name},
    {19, "File on the disc image needs ", Insert::Name},
    {20, "Disc image can't be written"},
    {21, "This build has no disc image support"},
};

// First in kStatementGroups, so a listed code here hides the value, constant and variable messages
// of the same record.
constexpr Message kInstructionMessages[] = {
    {1, "Instruction name syntax error"},
    {2, "Can't extend instruction for patching"},
    {3, "Can't use register, before data loading"},
    {4, "Pseudo instruction is not exist"},
};

constexpr Message kValueMessages[] = {
    {1, "Constant value is not number"},
    {2, "Number syntax error"},
    {3, "Value exceeds the size of a variable"},
    {4, "Value is too large"},
    {5, "Can't use address of a variable"},
    {6, "Step must be unsigned"},
    {7, "Patching data size is missing or equal zero"},
};

// Code 1 reads differently in a generator record, where kGeneratorRows words it as a number error.
constexpr Message kConstantMessages[] = {
    {1, "Constant name is not define"},
    {2, "Constant name: ", Insert::Name, ", redefinition"},
    {3, "Label name redefinition"},
};

constexpr Message kVariableMessages[] = {
    {1, "Variable name: ", Insert::Name, ", duplicate constant/variable"},
};

// argNumber is 1 in a fresh record, so code 1 prints "String 1 syntax error" unless the number was
// changed.
constexpr Message kStringMessages[] = {
    {1, "String ", Insert::ArgNumber, " syntax error"},
    {2, "String definition size is too large"},
    {3, "Unexpected end of a line"},
    {4, "String syntax error"},
    {5, "Path syntax error"},
    {6, "Path definition size is too large"},
    {7, "Path ", Insert::ArgNumber, " syntax error"},
};

constexpr Message kDirectiveMessages[] = {
    {1, "Pointer ", Insert::ArgNumber, " syntax error"},
    {2, "Pointer ", Insert::ArgNumber, " name not found"},
    {3, "Variable ", Insert::ArgNumber, " name not found"},
    {4, "Shift arg ", Insert::ArgNumber, " name or value error"},
    {5, "Shift arg ", Insert::ArgNumber, " empty"},
    {6, "Shift arg ", Insert::ArgNumber, " size error"},
    {7, "Pointer ", Insert::ArgNumber, " must be dword variable"},
    {8, "File index redefinition"},
    {9, "File index is more than Code start"},
    {10, "Default Code start is less than default File index"},
    {11, "User code size limit is exceeded"},
    {12, "Code start address redefinition"},
    {13, "User code size limit redefinition"},
    {14, "Can't patch variable or label"},
    {15, "Patch data out of file"},
    {16, "Address of the jump is too large"},
    {17, "The symbol @ requires a constant address"},
    {18, "Patch data is below the load address of the PS-X EXE"},
    {19, "Entry point: ", Insert::Name, ", is not a label"},
    {20, "Code start is not set for the PS-X EXE"},
    {21, "Entry point: ", Insert::Name, ", is past the code of the PS-X EXE"},
    {22, "File index differs from the PS-X EXE header"},
};

constexpr Message kEvenMessages[] = {
    {1, "Adress must be even"},
    {2, "Index must be even"},
    {3, "Value must be even"},
};

constexpr Message kLayoutMessages[] = {
    {1, "Can't use shared address in first module"},
    {2, "Variables or code out of the PSX RAM"},
    {3, "Variable start adress out of the PSX RAM"},
    {4, "Code start out of the PSX RAM"},
    {5, "Index value out of the PSX RAM"},
    {6, "User variables size limit is exceeded"},
    {7, "User variables size limit redefinition"},
    {8, "Variables start address redefinition"},
    {9, "Can't use shared address with variables limit"},
    {10, "Limit of shared variables address, must be define in first module"},
    {11, "Variables start is before the start of the file"},
    {12, "Code start is below the load address of the PS-X EXE"},
    {13, "Variables start is below the load address of the PS-X EXE"},
    {14, "Code start is in the kernel area below 80010000"},
    {15, "Stack address is not a word address in the PSX RAM above the kernel area"},
    {16, "Code or variables lie in the BSS of the PS-X EXE: ", Insert::Name},
};

template <size_t N>
constexpr MessageGroup Group(int32_t errStruct::*field, const Message (&messages)[N], std::string_view id = {}) {
    return {field, messages, messages + N, id};
}

// The statement group prints only the first field that holds a listed code.
constexpr std::array kStatementGroups = {
    Group(&errStruct::instructionError, kInstructionMessages, "instruction"),
    Group(&errStruct::valueError, kValueMessages, "value"),
    Group(&errStruct::constantError, kConstantMessages, "constant"),
    Group(&errStruct::variableError, kVariableMessages, "variable"),
};

// Groups printed after the statement group, each independently.
constexpr std::array kLaterGroups = {
    Group(&errStruct::stringError, kStringMessages, "string"),
    Group(&errStruct::directiveError, kDirectiveMessages, "directive"),
    Group(&errStruct::evenError, kEvenMessages, "even"),
    Group(&errStruct::layoutError, kLayoutMessages, "layout"),
};

// Only the value 1 is reported for these fields. They are tested separately, so one record can
// yield three register lines.
constexpr std::array kRegisterMessages = {
    std::pair{&errStruct::reg1Error, std::string_view("Register 1 syntax error")},
    std::pair{&errStruct::reg2Error, std::string_view("Register 2 syntax error")},
    std::pair{&errStruct::reg3Error, std::string_view("Register 3 syntax error")},
};

// Generator records: each row is tested on its own, in this order.
struct GeneratorRow {
    // A row carries its own field and code, so one field may appear in several rows; its codes
    // differ, so at most one of them matches.
    int32_t errStruct::*field;
    int32_t code;
    std::string_view text;
};

// The codes overlap with those of build records but can mean something else: fileError 1 is an
// empty entry here and a missing input file in a build. A code without a row prints nothing.
constexpr GeneratorRow kGeneratorRows[] = {
    {&errStruct::fileError, 1, "The instruction has not been entered"},
    {&errStruct::instructionError, 1, "Instruction name syntax error"},
    {&errStruct::instructionError, 4, "Pseudo instruction is not exist"},
    {&errStruct::reg1Error, 1, "Register 1 syntax error"},
    {&errStruct::reg2Error, 1, "Register 2 syntax error"},
    {&errStruct::reg3Error, 1, "Register 3 syntax error"},
    {&errStruct::valueError, 2, "Number syntax error"},
    {&errStruct::valueError, 4, "Value is too large"},
    {&errStruct::valueError, 6, "Step must be unsigned"},
    {&errStruct::constantError, 1, "Number syntax error"},
    {&errStruct::evenError, 3, "Value must be even"},
};

std::string Line(std::string_view text) {
    std::string line(text);
    line += kLineEnd;
    return line;
}

// Returns null for a code without a row. No table lists 0, so a field that was never set prints
// nothing.
const Message* FindMessage(const MessageGroup& group, int32_t code) {
    for (const Message* m = group.begin; m != group.end; ++m) {
        if (m->code == code) return m;
    }
    return nullptr;
}

// For constantError 2 and the name "speed" this gives "Constant name: speed, redefinition" and the
// line end.
std::string Render(const Message& m, const errStruct& record) {
    std::string text(m.head);
    if (m.insert == Insert::ArgNumber) text += std::to_string(record.argNumber);
    if (m.insert == Insert::Name) text += record.name;
    text += m.tail;
    text += kLineEnd;
    return text;
}

std::string Id(std::string_view stem, int32_t code) { return std::string(stem) + '-' + std::to_string(code); }

// The console lines of a build error and, beside each, the id of its message
// ("line" for the line's header).
void AddBuildMessages(const errStruct& r, std::vector<std::string>& out, std::vector<std::string>& ids) {
    auto add = [&](std::string text, std::string id) {
        out.push_back(std::move(text));
        ids.push_back(std::move(id));
    };
    // M1: whole-file problems, else the line.
    if (r.fileError == 1) {
        add(Line("Input file is not exist"), Id("file", 1));
    } else if (r.fileError == 2) {
        add(Line("Empty Input file"), Id("file", 2));
    } else if (r.fileError == 3) {
        add(Line("Output file is not exist"), Id("file", 3));
    } else if (r.stringsLimit == 1) {
        add(Line("Strings limit is exceeded"), "strings-limit");
    } else if (r.line >= 0) {
        add(Line("Line " + std::to_string(r.line + 1) + " error"), "line");
    }
    // M2: included and patch files.
    if (const Message* m = FindMessage(Group(&errStruct::fileError, kIncludedFileMessages), r.fileError)) {
        add(Render(*m, r), Id("file", r.fileError));
    }
    // M3: the statement, first listed code only.
    for (const MessageGroup& group : kStatementGroups) {
        if (const Message* m = FindMessage(group, r.*group.field)) {
            add(Render(*m, r), Id(group.id, m->code));
            break;
        }
    }
    // M4 to M7.
    for (const MessageGroup& group : kLaterGroups) {
        if (const Message* m = FindMessage(group, r.*group.field)) add(Render(*m, r), Id(group.id, m->code));
    }
    // M8: registers.
    for (size_t i = 0; i < kRegisterMessages.size(); ++i) {
        if (r.*kRegisterMessages[i].first == 1) add(Line(kRegisterMessages[i].second), Id("register", static_cast<int32_t>(i + 1)));
    }
}

}  // namespace

std::vector<std::string> MessageIds(const errStruct& record) {
    std::vector<std::string> lines;
    std::vector<std::string> ids;
    if (record.kind == kBuildError) AddBuildMessages(record, lines, ids);
    return ids;
}

std::string MessageId(const errStruct& record) {
    for (std::string& id : MessageIds(record)) {
        if (id != "line") return std::move(id);
    }
    return "unexpected";
}

std::vector<std::string> FormatErrorMessages(const errStruct& record) {
    std::vector<std::string> out;
    if (record.kind == kBuildError) {
        std::vector<std::string> ids;
        AddBuildMessages(record, out, ids);
    } else if (record.kind == kGeneratorError) {
        for (const GeneratorRow& row : kGeneratorRows) {
            if (record.*row.field == row.code) out.push_back(Line(row.text));
        }
    } else {
        out.emplace_back("Operation error, not define");
    }
    return out;
}

}  // namespace vexa
