// Raising, the two text helpers and the per-build reset.
#include "assembler/assembler.h"

#include <algorithm>

#include "assembler/constant_names.h"
#include "isa/instruction_table.h"
#include "isa/registers_keywords.h"

namespace vexa {

// Turns faults into thrown error records and answers questions about a build by scanning its
// modules. The error paths share the working record err, to which Raise adds the kind, code and
// line before it throws a copy. FirstDefinition, StatementLine and SymbolUses change nothing in
// the build: they walk its statements, records and noted uses and return fresh values. The text
// helpers move the caller's view forward as they read, so successive calls work along one line.
void Assembler::Raise(int32_t errStruct::*field, int32_t code, int32_t line, int32_t kind) {
    RaiseError(err, field, code, line, kind);
}

void Assembler::RaiseRedefinition(int32_t errStruct::*field, int32_t code, const SourcePlace& at,
                                  std::string_view name) {
    const SourcePlace first = FirstDefinition(*this, name);
    // Raise does not return, so the name and both places must be in err before it.
    err.subject.assign(name);
    err.column = at.column;
    err.endColumn = at.endColumn;
    err.relatedLine = first.line;
    err.relatedColumn = first.column;
    err.relatedEndColumn = first.endColumn;
    Raise(field, code, at.line);
}

namespace {

SourcePlace PlaceIn(const SourceModule& module, const Statement& statement, std::string_view text,
                    std::string_view token) {
    // The token must be a view into text, because its offset comes from subtracting the two
    // pointers. With textColumn 6 and a token 4 bytes in, the column is 11, counted from 1; an
    // empty token still spans one column.
    const int32_t column = statement.textColumn + static_cast<int32_t>(token.data() - text.data()) + 1;
    return {module.StoreLine(statement), column, column + static_cast<int32_t>(std::max<size_t>(token.size(), 1))};
}

// Where a const or faddr line defines `name`.
SourcePlace ConstantDefinition(const SourceModule& module, const Statement& statement, std::string_view name) {
    const std::string_view text = module.TextOf(statement);
    const std::string_view found = FindConstantName(text, [name](std::string_view token) { return token == name; });
    if (found.empty()) return {};
    // PlaceIn needs a token inside text, so it gets found; name may point to other storage.
    return PlaceIn(module, statement, text, found);
}

}  // namespace

SourcePlace FirstDefinition(const Assembler& a, std::string_view name) {
    for (const SourceModule& module : a.modules) {
        for (uint32_t index : module.directives) {
            const Statement& statement = module.statements[index];
            if (statement.index != kConst && statement.index != kFaddr) continue;
            const SourcePlace place = ConstantDefinition(module, statement, name);
            // A line of -1 means that this directive does not define the name, so the search goes
            // on.
            if (place.line >= 0) return place;
        }
    }
    for (const std::vector<VariableRecord>* records : {&a.variables, &a.includedFiles}) {
        for (const VariableRecord& v : *records) {
            if (v.name == name) return {v.line, v.column, v.endColumn};
        }
    }
    for (const SourceModule& module : a.modules) {
        for (const Statement& statement : module.statements) {
            if (statement.kind == StatementKind::Label && module.TextOf(statement) == name) {
                // A label's text is its whole name, so it serves as both text and token, at offset
                // 0.
                return PlaceIn(module, statement, module.TextOf(statement), module.TextOf(statement));
            }
        }
    }
    return {};
}

std::vector<SymbolUse> SymbolUses(const Assembler& a) {
    std::vector<SymbolUse> uses;
    for (const SourceModule& module : a.modules) uses.insert(uses.end(), module.uses.begin(), module.uses.end());
    const auto place = [](const SymbolUse& u) { return std::pair(u.line, u.column); };
    std::sort(uses.begin(), uses.end(), [&](const SymbolUse& x, const SymbolUse& y) { return place(x) < place(y); });
    // unique drops only neighbours, so the sort by the same line and column must come first:
    // (4,9), (2,5), (4,9) ends as (2,5), (4,9).
    uses.erase(std::unique(uses.begin(), uses.end(),
                           [&](const SymbolUse& x, const SymbolUse& y) { return place(x) == place(y); }),
               uses.end());
    return uses;
}

std::string StatementLine(const Assembler& a, int32_t storeLine) {
    for (const SourceModule& module : a.modules) {
        if (storeLine < module.StoreLine(0) || storeLine >= module.StoreLine(module.lineCount)) continue;
        const uint32_t line = static_cast<uint32_t>(storeLine - module.StoreLine(0));
        std::string text;
        for (const Statement& statement : module.statements) {
            if (statement.moduleLine != line) continue;
            std::string_view name;
            if (statement.kind == StatementKind::Directive && statement.index < KeywordTable.size()) {
                name = KeywordTable[statement.index];
            } else if (statement.kind == StatementKind::Instruction && statement.index != kEndMarkerIndex) {
                name = InstructionTable[statement.index].name;
            } else if (statement.kind != StatementKind::Instruction) {
                continue;
            }
            // assign drops what an earlier statement of the same line gave, so the last one wins.
            // An empty name, as for the end marker, adds no leading space.
            text.assign(name);
            if (!name.empty()) text += ' ';
            text += module.TextOf(statement);
        }
        return text;
    }
    return {};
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
    // An empty rest raises code 3 here, not the caller's code; front() below needs at least one
    // character.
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
    code = {};
    moduleWarnings.reset();
    addressWarnings = {};
    extraWords = 0;
    labelCount = 0;
    instructionLines = 0;
    layout = {};
    // A nonzero mode goes back to 1 and 0 stays 0; sharedAddress, sharedRemaining and
    // sharedLimitSet keep their values.
    if (sharedMode != 0) sharedMode = 1;
}

bool IsInPsxRam(uint32_t address) {
    // The mask clears bit 31, so 0x00010000 and 0x80010000 both pass, while 0xA0010000 already
    // fails the first comparison.
    return !(address >= 0x801FFFFFu || (address & 0x7FFFFFFFu) >= 0x1FFFFFu);
}

}  // namespace vexa
