// The tokens of a source line as the build reads them, with their byte
// columns: mnemonics, directive keywords, registers, numbers, names (with a
// _lo/_hi/_hd half), label and declaration names, texts and comments. The
// editor features read a module through this scan; the build itself never
// does.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "isa/operand.h"

namespace vexa::lsp {

enum class TokenKind : uint8_t {
    Mnemonic,
    Directive,
    Register,
    Number,  // also a name that reads as a number: it is one
    Name,    // a use of a constant, label or variable, or an unknown name
    Text,    // a quoted text
    Word,    // default, shared
    Comment,
};

// What a definition defines, in the symbol table's kinds.
enum class NameKind : uint8_t { Constant = 0, Label = 1, Variable = 2 };

struct SourceToken {
    uint32_t line = 0;
    uint32_t column = 0;  // bytes from the line start
    uint32_t length = 0;
    TokenKind kind = TokenKind::Name;
    bool definition = false;  // a label or a declared name
    NameKind nameKind = NameKind::Constant;  // of a definition
    uint32_t row = 0;  // of a mnemonic: its row in the instruction table
};

// The tokens of one line (LF removed), in column order.
std::vector<SourceToken> ScanLine(std::string_view line, uint32_t lineNumber);
// The tokens of a text whose lines end with LF.
std::vector<SourceToken> ScanSource(std::string_view text);

// The line's text of a token.
inline std::string_view TokenText(std::string_view line, const SourceToken& token) {
    return line.substr(token.column, token.length);
}

// The name a use of a name stands for: the whole text when it is defined,
// else the text without a _lo, _hi or _hd half whose base is defined, else
// the whole text; `defined` says whether the result is a defined name.
template <typename IsDefined>
std::string_view NameOfUse(std::string_view text, IsDefined isDefined, bool& defined) {
    defined = isDefined(text);
    if (defined) return text;
    if (SuffixOf(text) == Suffix::None) return text;
    const std::string_view base = text.substr(0, text.size() - 3);
    defined = isDefined(base);
    return defined ? base : text;
}

}  // namespace vexa::lsp
