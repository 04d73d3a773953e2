// Symbol lookups, raising, the two text helpers and the per-build reset.
#include "assembler/assembler.h"

namespace vexa {

std::optional<Symbol> Assembler::LookupSymbol(std::string_view name) const {
    auto it = symbolTable.find(name);
    if (it == symbolTable.end()) return std::nullopt;
    return it->second;
}

namespace {
void Define(SymbolTable& table, std::string_view name, int32_t value, int32_t kind) {
    auto it = table.find(name);
    if (it == table.end()) {
        table.emplace(std::string(name), Symbol{value, kind});
    } else {
        it->second = Symbol{value, kind};
    }
}
}  // namespace

void Assembler::DefineConstant(std::string_view name, int32_t value) { Define(symbolTable, name, value, kConstant); }
void Assembler::DefineLabel(std::string_view name, int32_t wordIndex) { Define(symbolTable, name, wordIndex, kLabel); }
void Assembler::DefineVariable(std::string_view name, int32_t address) { Define(symbolTable, name, address, kVariable); }

void Assembler::Raise(int32_t errStruct::*field, int32_t code, int32_t line, int32_t kind) {
    err.kind = kind;
    err.*field = code;
    err.line = line;
    throw errStruct(err);
}

void Assembler::ThrowMarked(int32_t kind, int32_t line) {
    err.kind = kind;
    err.line = line;
    throw errStruct(err);
}

bool Assembler::HasMarks() const {
    return err.reg1Error != 0 || err.reg2Error != 0 || err.reg3Error != 0 || err.evenError != 0 ||
           err.instructionError != 0;
}

void Assembler::RequireMore(std::string_view& text, int32_t line) {
    size_t spaces = text.find_first_not_of(' ');
    text.remove_prefix(spaces == std::string_view::npos ? text.size() : spaces);
    if (text.empty()) Raise(&errStruct::stringError, 3, line);
}

std::string Assembler::ReadQuotedText(std::string_view& text, int32_t code, int32_t line, bool& more) {
    size_t spaces = text.find_first_not_of(' ');
    text.remove_prefix(spaces == std::string_view::npos ? text.size() : spaces);
    if (text.empty() || text.front() != '"') Raise(&errStruct::stringError, code, line);
    text.remove_prefix(1);
    size_t close = text.find('"');
    if (close == std::string_view::npos || close == 0) Raise(&errStruct::stringError, code, line);
    // A zero byte would end the text early where it is written or opened.
    if (text.substr(0, close).find('\0') != std::string_view::npos) Raise(&errStruct::stringError, code, line);
    std::string result(text.substr(0, close));
    text.remove_prefix(close + 1);
    RequireMore(text, line);
    if (text.front() == ',') {
        text.remove_prefix(1);
        more = true;
    } else if (text.front() == ';') {
        text = {};
        more = false;
    } else {
        Raise(&errStruct::stringError, code, line);
    }
    return result;
}

void Assembler::ResetAssembler() {
    symbolTable.clear();
    variables.clear();
    includedFiles.clear();
    pendingPairs.clear();
    pendingRecords.clear();
    pointerInits.clear();
    patches.clear();
    lines = {};
    sourceTexts.clear();
    codeWords = {};
    wordLines = {};
    codeWordCount = 0;
    extraWords = 0;
    codeStart = 0;
    fileIndex = kDefaultFileIndex;
    variablesStart = 0;
    codeLimit = 0;
    variablesLimit = 0;
    variablesSize = 0;
    codeStartGiven = variablesStartGiven = fileIndexGiven = codeLimitGiven = variablesLimitGiven = false;
    if (sharedMode != 0) sharedMode = 1;
    labelName.clear();
}

bool IsInPsxRam(uint32_t address) {
    return !(address >= 0x801FFFFFu || (address & 0x7FFFFFFFu) >= 0x1FFFFFu);
}

}  // namespace vexa
