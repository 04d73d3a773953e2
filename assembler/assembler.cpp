// Raising, the two text helpers and the per-build reset.
#include "assembler/assembler.h"

namespace vexa {

void Assembler::Raise(int32_t errStruct::*field, int32_t code, int32_t line, int32_t kind) {
    RaiseError(err, field, code, line, kind);
}

void Assembler::RaiseRedefinition(int32_t errStruct::*field, int32_t code, const SourcePlace& at,
                                  const Symbol& first) {
    err.column = at.column;
    err.endColumn = at.endColumn;
    err.relatedLine = first.definition.line;
    err.relatedColumn = first.definition.column;
    err.relatedEndColumn = first.definition.endColumn;
    Raise(field, code, at.line);
}

void Assembler::RequireMore(std::string_view& text, int32_t line) {
    size_t spaces = text.find_first_not_of(' ');
    text.remove_prefix(spaces == std::string_view::npos ? text.size() : spaces);
    if (text.empty()) Raise(&errStruct::stringError, 3, line);
}

std::string_view Assembler::ReadQuotedText(std::string_view& text, int32_t code, int32_t line, bool& more) {
    size_t spaces = text.find_first_not_of(' ');
    text.remove_prefix(spaces == std::string_view::npos ? text.size() : spaces);
    if (text.empty() || text.front() != '"') Raise(&errStruct::stringError, code, line);
    text.remove_prefix(1);
    size_t close = text.find('"');
    if (close == std::string_view::npos || close == 0) Raise(&errStruct::stringError, code, line);
    // A zero byte would end the text early where it is written or opened.
    if (text.substr(0, close).find('\0') != std::string_view::npos) Raise(&errStruct::stringError, code, line);
    std::string_view result = text.substr(0, close);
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
    variables = {};
    includedFiles = {};
    finalVariables.reset();
    pointerInits = {};
    patches = {};
    modules = {};
    pool.reset();
    lineCount = 0;
    codeBytes.Clear();
    wordLines = {};
    moduleWarnings.reset();
    addressWarnings = {};
    codeWordCount = 0;
    extraWords = 0;
    labelCount = 0;
    instructionLines = 0;
    codeStart = 0;
    fileIndex = kDefaultFileIndex;
    variablesStart = 0;
    codeLimit = 0;
    variablesLimit = 0;
    variablesSize = 0;
    codeStartGiven = variablesStartGiven = fileIndexGiven = codeLimitGiven = variablesLimitGiven = false;
    if (sharedMode != 0) sharedMode = 1;
}

bool IsInPsxRam(uint32_t address) {
    return !(address >= 0x801FFFFFu || (address & 0x7FFFFFFFu) >= 0x1FFFFFu);
}

}  // namespace vexa
