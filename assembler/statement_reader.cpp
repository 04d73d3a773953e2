// Reading a module's lines into statements: leading spaces, blank and comment
// lines, keywords, labels, mnemonics.
#include "assembler/statement_reader.h"

#include <algorithm>
#include <cstring>

#include "isa/registers_keywords.h"

namespace vexa {

uint32_t CountLines(std::string_view text) {
    uint32_t entries = 1;
    const char* p = text.data();
    const char* end = p + text.size();
    while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr) {
        ++entries;
        ++p;
    }
    return entries;
}

void ReadStatements(SourceModule& module, uint32_t firstLine) {
    const std::string_view text = module.text;
    module.firstLine = firstLine;
    module.lineCount = CountLines(text);
    module.provisionalWords = 0;
    module.statements.clear();
    module.statements.reserve(module.lineCount);
    const char* base = text.data();
    auto add = [&](uint32_t line, std::string_view part, StatementKind kind, uint32_t index) {
        module.statements.push_back({line, static_cast<uint32_t>(part.data() - base), static_cast<uint32_t>(part.size()),
                                     kind, static_cast<uint8_t>(index)});
    };

    std::string_view rest = text;
    for (uint32_t i = 0; i < module.lineCount; ++i) {
        const size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = WithoutLeadingSpaces(rest.substr(0, end));
        rest.remove_prefix(std::min(rest.size(), end + 1));
        if (IsBlankOrComment(line)) continue;
        const uint32_t storeLine = firstLine + i;

        const int32_t keyword = FindKeyword(line);
        if (keyword != kNoKeyword) {
            std::string_view after = line;
            after.remove_prefix(std::min(after.size(), MnemonicLength(after) + 1));
            add(storeLine, after, StatementKind::Directive, static_cast<uint32_t>(keyword));
            continue;
        }
        ++module.provisionalWords;
        uint32_t row = kEndMarkerIndex;
        const std::string_view instruction =
            TakeLabels(line, [&](std::string_view label) { add(storeLine, label, StatementKind::Label, 0); }, row);
        if (instruction.empty()) continue;
        std::string_view operands = instruction;
        if (row != kEndMarkerIndex) operands.remove_prefix(std::min(operands.size(), MnemonicLength(operands) + 1));
        add(storeLine, operands, StatementKind::Instruction, row);
    }
}

}  // namespace vexa
