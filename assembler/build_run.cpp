// Raising with the working record of a build, and the two text helpers.
#include "assembler/build_run.h"

namespace vexa {

// Raises errors through the build's working record and reads quoted arguments off a line. The text
// helpers take the caller's view by reference and move it past what they read, so ReadQuotedText
// can be called again while more is true. A fault throws, leaving the view where the reading
// stopped.
void BuildRun::RaiseRedefinition(int32_t errStruct::*field, int32_t code, const SourcePlace& at,
                                  std::string_view name) {
    const SourcePlace first = FirstDefinition(result, name);
    err.subject.assign(name);
    err.column = at.column;
    err.endColumn = at.endColumn;
    err.relatedLine = first.line;
    err.relatedColumn = first.column;
    err.relatedEndColumn = first.endColumn;
    Raise(field, code, at.line);
}

std::vector<SymbolUse>* BuildRun::UsesOfLine(int32_t storeLine) {
    if (!options.keepUses) return nullptr;
    for (SourceModule& module : result.modules) {
        // The pointer goes to the module's own list; a line outside every module gives nullptr, as
        // when uses are not kept.
        if (storeLine >= module.StoreLine(0) && storeLine < module.StoreLine(module.lineCount)) return &module.uses;
    }
    return nullptr;
}

void BuildRun::RequireMore(std::string_view& text, int32_t line) {
    size_t spaces = text.find_first_not_of(' ');
    // With nothing but spaces the search gives npos, which remove_prefix must not receive, so the
    // whole view is dropped.
    text.remove_prefix(spaces == std::string_view::npos ? text.size() : spaces);
    if (text.empty()) Raise(&errStruct::stringError, 3, line);
}

std::string_view BuildRun::ReadQuotedText(std::string_view& text, int32_t code, int32_t line, bool& more) {
    size_t spaces = text.find_first_not_of(' ');
    text.remove_prefix(spaces == std::string_view::npos ? text.size() : spaces);
    if (text.empty() || text.front() != '"') Raise(&errStruct::stringError, code, line);
    text.remove_prefix(1);
    size_t close = text.find('"');
    if (close == std::string_view::npos || close == 0) Raise(&errStruct::stringError, code, line);
    // A zero byte would end the text early where it is written or opened.
    if (text.substr(0, close).find('\0') != std::string_view::npos) Raise(&errStruct::stringError, code, line);
    // For "a.bin", 4 the result is a.bin, a view into the caller's text and not a copy; the 4
    // stays with its leading space, and more becomes true.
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

}  // namespace vexa
