// The text of a store line, read from the modules of a build.
#include "assembler/build_result.h"


#include "isa/instruction_table.h"
#include "isa/registers_keywords.h"

namespace vexa {

// Rebuilds the text of one store line by finding the module that holds it and joining the mnemonic
// or keyword to the statement's text, and tests addresses against the PSX RAM range.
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
                // Labels, word runs and directives with an index past KeywordTable are passed
                // over, so a line with nothing else gives an empty text.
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
    // 0x801FFFFE is the highest address that passes; without bit 31 it is 0x001FFFFE.
    return !(address >= 0x801FFFFFu || (address & 0x7FFFFFFFu) >= 0x1FFFFFu);
}

}  // namespace vexa
