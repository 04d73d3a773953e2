// A source line as the statement reader leaves it: a directive with the text
// after its keyword, a label, or an instruction with its row and operand
// text. Blank and comment lines leave no statement. Texts are offsets into
// the module's text, which lives as long as the build.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

enum class StatementKind : uint8_t { Directive, Label, Instruction };

struct Statement {
    uint32_t line = 0;    // line in the store: the module's first line plus the line in the module
    uint32_t offset = 0;  // the text: directive rest, label name or operand text
    uint32_t length = 0;
    StatementKind kind = StatementKind::Instruction;
    uint8_t index = 0;    // keyword or row (the end marker when the mnemonic is unknown)
};

// One loaded source file: its text, its statements in line order and the
// counts that the passes start from.
struct SourceModule {
    std::string path;
    std::string text;
    std::vector<Statement> statements;
    uint32_t firstLine = 0;
    uint32_t lineCount = 0;
    // Lines that are neither blank, comment nor directive: one word each
    // until the address pass knows better.
    uint32_t provisionalWords = 0;

    std::string_view TextOf(const Statement& s) const { return std::string_view(text).substr(s.offset, s.length); }
};

}  // namespace vexa
