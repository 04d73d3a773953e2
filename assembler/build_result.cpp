// Where names are defined and used, and the text of a store line, read from
// the modules and records of a build.
#include "assembler/build_result.h"

#include <algorithm>

#include "assembler/constant_names.h"
#include "isa/instruction_table.h"
#include "isa/registers_keywords.h"

namespace vexa {

namespace {

SourcePlace PlaceIn(const SourceModule& module, const Statement& statement, std::string_view text,
                    std::string_view token) {
    const int32_t column = statement.textColumn + static_cast<int32_t>(token.data() - text.data()) + 1;
    return {module.StoreLine(statement), column, column + static_cast<int32_t>(std::max<size_t>(token.size(), 1))};
}

// Where a const or faddr line defines `name`.
SourcePlace ConstantDefinition(const SourceModule& module, const Statement& statement, std::string_view name) {
    const std::string_view text = module.TextOf(statement);
    const std::string_view found = FindConstantName(text, [name](std::string_view token) { return token == name; });
    if (found.empty()) return {};
    return PlaceIn(module, statement, text, found);
}

}  // namespace

SourcePlace FirstDefinition(const BuildResult& a, std::string_view name) {
    for (const SourceModule& module : a.modules) {
        for (uint32_t index : module.directives) {
            const Statement& statement = module.statements[index];
            if (statement.index != kConst && statement.index != kFaddr) continue;
            const SourcePlace place = ConstantDefinition(module, statement, name);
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
                return PlaceIn(module, statement, module.TextOf(statement), module.TextOf(statement));
            }
        }
    }
    return {};
}

std::vector<SymbolUse> SymbolUses(const BuildResult& a) {
    std::vector<SymbolUse> uses;
    for (const SourceModule& module : a.modules) uses.insert(uses.end(), module.uses.begin(), module.uses.end());
    const auto place = [](const SymbolUse& u) { return std::pair(u.line, u.column); };
    std::sort(uses.begin(), uses.end(), [&](const SymbolUse& x, const SymbolUse& y) { return place(x) < place(y); });
    uses.erase(std::unique(uses.begin(), uses.end(),
                           [&](const SymbolUse& x, const SymbolUse& y) { return place(x) == place(y); }),
               uses.end());
    return uses;
}

std::string StatementLine(const BuildResult& a, int32_t storeLine) {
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
            text.assign(name);
            if (!name.empty()) text += ' ';
            text += module.TextOf(statement);
        }
        return text;
    }
    return {};
}

bool IsInPsxRam(uint32_t address) {
    return !(address >= 0x801FFFFFu || (address & 0x7FFFFFFFu) >= 0x1FFFFFu);
}

}  // namespace vexa
