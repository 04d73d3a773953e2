// The semantic token types and modifiers the server reports, and the type of
// each kind of token.
#pragma once

#include <optional>

#include "shell/lsp/json_rpc.h"
#include "shell/lsp/source_scan.h"

namespace vexa::lsp {

enum SemanticType : uint32_t {
    kTypeKeyword, kTypeMacro, kTypeParameter, kTypeNumber, kTypeFunction, kTypeEnumMember, kTypeVariable, kTypeString,
    kTypeComment,
};
constexpr uint32_t kModifierDeclaration = 1;

inline Json SemanticLegend() {
    return Json{{"tokenTypes", {"keyword", "macro", "parameter", "number", "function", "enumMember", "variable", "string",
                                "comment"}},
                {"tokenModifiers", {"declaration"}}};
}

inline uint32_t SemanticTypeOfName(NameKind kind) {
    switch (kind) {
        case NameKind::Label: return kTypeFunction;
        case NameKind::Constant: return kTypeEnumMember;
        default: return kTypeVariable;
    }
}

// The type of a token that is no name; nothing for a name.
inline std::optional<uint32_t> SemanticTypeOf(TokenKind kind) {
    switch (kind) {
        case TokenKind::Mnemonic: case TokenKind::Word: return kTypeKeyword;
        case TokenKind::Directive: return kTypeMacro;
        case TokenKind::Register: return kTypeParameter;
        case TokenKind::Number: return kTypeNumber;
        case TokenKind::Text: return kTypeString;
        case TokenKind::Comment: return kTypeComment;
        default: return std::nullopt;
    }
}

}  // namespace vexa::lsp
