// The server's help while writing: completion, signature help, semantic
// tokens and the address hints of instruction lines.
#include <cstdio>

#include "isa/instruction_table.h"
#include "isa/line_syntax.h"
#include "isa/registers_keywords.h"
#include "shell/lsp/file_uri.h"
#include "shell/lsp/language_facts.h"
#include "shell/lsp/request_params.h"
#include "shell/lsp/semantic_legend.h"
#include "shell/lsp/server.h"

namespace vexa::lsp {
namespace {

// Completion item kinds of the protocol.
constexpr int kItemFunction = 3, kItemVariable = 6, kItemKeyword = 14, kItemSnippet = 15, kItemConstant = 21,
              kItemEnumMember = 20;

// Constants take the default case, as would a kind added to NameKind later.
int ItemKindOf(NameKind kind) {
    switch (kind) {
        case NameKind::Label: return kItemFunction;
        case NameKind::Variable: return kItemVariable;
        default: return kItemConstant;
    }
}

// The tokens of the place's line that end before the place.
std::vector<const SourceToken*> TokensBefore(const Place& place) {
    std::vector<const SourceToken*> before;
    for (const SourceToken& token : place.module->tokens) {
        // The strict comparison leaves out a token that touches the place, since it may still be
        // in the middle of typing. A token at column 4 with length 2 is left out when the place is
        // at column 6 and counted at 7. The pointers lead into place.module->tokens, so the module
        // must outlive the result.
        if (token.line == place.line && token.column + token.length < place.column) before.push_back(&token);
    }
    return before;
}

// The mnemonic or directive that leads the place's line, before the place.
const SourceToken* LeadBefore(const std::vector<const SourceToken*>& before) {
    for (const SourceToken* token : before) {
        // Labels ahead of the mnemonic are passed over. A word without an instruction row is
        // scanned as a Name, so a line holding just that has no lead and Completion still offers
        // instructions and directives.
        if (token->kind == TokenKind::Mnemonic || token->kind == TokenKind::Directive) return token;
    }
    return nullptr;
}

bool InComment(const Place& place) {
    for (const SourceToken& token : place.module->tokens) {
        if (token.line == place.line && token.kind == TokenKind::Comment && token.column < place.column) return true;
    }
    return false;
}

}  // namespace

// What is offered depends on the lead: none gives instructions and directives, a mnemonic gives
// registers and defined names, a directive gives defined names alone. The lists are not narrowed
// by what is already typed. An unresolved place or one in a comment gives an empty array, not
// null.
Json Server::Completion(const Json& params) {
    const std::optional<Place> place = PlaceOf(workspace_, params, units_);
    Json items = Json::array();
    if (!place || InComment(*place)) return items;
    const std::vector<const SourceToken*> before = TokensBefore(*place);
    const SourceToken* lead = LeadBefore(before);
    if (!lead) {
        // The row kEndMarkerIndex stands for no instruction and is never offered. Calling
        // forms.front() needs each row below it to have at least one form.
        for (uint32_t row = 0; row < kEndMarkerIndex; ++row) {
            const std::vector<OperandForm> forms = OperandFormsOf(row);
            Json item{{"label", std::string(InstructionTable[row].name)},
                      {"kind", snippets_ ? kItemSnippet : kItemKeyword},
                      {"detail", FormText(row, forms.front())}};
            // A form without operands has nothing to fill in, so its label serves as the inserted
            // text.
            if (snippets_ && !forms.front().operands.empty()) {
                item["insertText"] = FormSnippet(row, forms.front());
                item["insertTextFormat"] = 2;
            }
            items.push_back(std::move(item));
        }
        for (int32_t keyword = 0; keyword < static_cast<int32_t>(KeywordTable.size()); ++keyword) {
            items.push_back({{"label", std::string(KeywordTable[keyword])},
                             {"kind", kItemKeyword},
                             {"detail", std::string(DirectiveUse(keyword))}});
        }
        return items;
    }
    // Variables alone where a load or store takes its offset.
    const bool loadStore = lead->kind == TokenKind::Mnemonic && InstructionTable[lead->row].syntax == kShapeLoadStore;
    if (lead->kind == TokenKind::Mnemonic) {
        for (int32_t r = 0; r < static_cast<int32_t>(RegisterTable.size()); ++r) {
            items.push_back({{"label", std::string(RegisterTable[r])},
                             {"kind", kItemEnumMember},
                             {"detail", std::to_string(r) + ": " + std::string(RegisterUse(r))}});
        }
    }
    for (const auto& [name, definition] : workspace_.DefinitionsIn(workspace_.ScopeOf(place->path))) {
        if (loadStore && definition.token.nameKind != NameKind::Variable) continue;
        items.push_back({{"label", name},
                         {"kind", ItemKindOf(definition.token.nameKind)},
                         {"detail", definition.token.nameKind == NameKind::Label      ? "label"
                                    : definition.token.nameKind == NameKind::Variable ? "variable"
                                                                                      : "constant"}});
    }
    return items;
}

// Counts the operands finished before the place, builds one signature for each form of the
// instruction, then chooses the form and parameter to highlight. The answer is null unless a
// mnemonic stands before the place.
Json Server::SignatureHelp(const Json& params) {
    const std::optional<Place> place = PlaceOf(workspace_, params, units_);
    if (!place || InComment(*place)) return nullptr;
    const std::vector<const SourceToken*> before = TokensBefore(*place);
    const SourceToken* lead = LeadBefore(before);
    // A directive's row stays at its default 0, so going on with it would show the forms of row 0.
    if (!lead || lead->kind != TokenKind::Mnemonic) return nullptr;
    uint32_t operandsBefore = 0;
    for (const SourceToken* token : before) {
        if (token->column > lead->column && token->kind != TokenKind::Comment) ++operandsBefore;
    }
    // A base register in parentheses belongs to the operand before it.
    const std::string_view line = place->module->Line(place->line);
    // With OP X, 8( before the place, X and 8 count as two operands; the step back to 1 keeps the
    // second parameter active. The check against zero stops the unsigned count from wrapping.
    if (line.substr(0, place->column).find('(') != std::string_view::npos && operandsBefore > 0) --operandsBefore;
    Json signatures = Json::array();
    uint32_t activeParameter = 0;
    for (const OperandForm& form : OperandFormsOf(lead->row)) {
        const std::string label = FormText(lead->row, form);
        Json parameters = Json::array();
        // Parameters are start and end offsets into the label, so this arithmetic must match the
        // layout of FormText: name, one character, then operands two characters apart. With a name
        // of 3 and operands of 2 characters, the first spans 4 to 6 and the second starts at 8.
        size_t at = InstructionTable[lead->row].name.size() + 1;
        for (std::string_view operand : form.operands) {
            parameters.push_back({{"label", {at, at + operand.size()}}});
            at += operand.size() + 2;
        }
        signatures.push_back({{"label", label}, {"parameters", std::move(parameters)}});
        if (!form.operands.empty()) {
            activeParameter = std::min<uint32_t>(operandsBefore, static_cast<uint32_t>(form.operands.size()) - 1);
        }
    }
    // The first form that has room for the operands written so far.
    uint32_t activeSignature = 0;
    const std::vector<OperandForm> forms = OperandFormsOf(lead->row);
    for (uint32_t i = 0; i < forms.size(); ++i) {
        // Given forms of 2 and 3 operands with 2 written, the second form and parameter 2 become
        // active. With 3 written no form has room, so the first form stays active and the
        // parameter is held at its last, 1.
        if (forms[i].operands.size() > operandsBefore) {
            activeSignature = i;
            break;
        }
    }
    if (!forms.empty() && !forms[activeSignature].operands.empty()) {
        activeParameter =
            std::min<uint32_t>(operandsBefore, static_cast<uint32_t>(forms[activeSignature].operands.size()) - 1);
    }
    return Json{{"signatures", std::move(signatures)},
                {"activeSignature", activeSignature},
                {"activeParameter", activeParameter}};
}

// Encodes the tokens as one flat array, five numbers for each. The steps are unsigned differences
// from the token sent before, so the scan must deliver tokens in line and column order.
Json Server::SemanticTokens(const Json& params) {
    const std::optional<std::string> path = PathOfUri(UriOf(params));
    if (!path) return nullptr;
    const std::string normal = NormalPath(*path);
    const std::shared_ptr<const ScannedModule> module = workspace_.Scan(normal);
    if (!module) return nullptr;
    const std::map<std::string, NameDefinition> definitions = workspace_.DefinitionsIn(workspace_.ScopeOf(normal));
    const auto isDefined = [&](std::string_view n) { return definitions.count(std::string(n)) > 0; };
    Json data = Json::array();
    uint32_t lastLine = 0, lastStart = 0;
    for (const SourceToken& token : module->tokens) {
        std::optional<uint32_t> type = SemanticTypeOf(token.kind);
        uint32_t length = token.length;
        const std::string_view line = module->Line(token.line);
        if (token.kind == TokenKind::Name) {
            bool defined = false;
            // For foo_lo where only foo is defined, the result is foo, and 3 bytes are marked
            // instead of 6. Undefined names are skipped, which also guarantees that definitions.at
            // finds its entry.
            const std::string_view name = NameOfUse(TokenText(line, token), isDefined, defined);
            if (!defined) continue;
            type = SemanticTypeOfName(definitions.at(std::string(name)).token.nameKind);
            length = static_cast<uint32_t>(name.size());
        }
        if (!type) continue;
        const uint32_t start = UnitsBefore(line, token.column, units_);
        // Columns are bytes but the client counts in units_, so the length is the difference of
        // two converted positions.
        const uint32_t units = UnitsBefore(line, token.column + length, units_) - start;
        data.push_back(token.line - lastLine);
        data.push_back(token.line == lastLine ? start - lastStart : start);
        data.push_back(units);
        data.push_back(*type);
        data.push_back(token.definition ? kModifierDeclaration : 0u);
        // Reached only for tokens that were sent, because a skipped token must not shift the base
        // of the next step.
        lastLine = token.line;
        lastStart = start;
    }
    return Json{{"data", std::move(data)}};
}

// Shows the build's addresses at the start of code lines. Without a range all lines are covered;
// without build facts, or without code for this path, the answer is an empty array.
Json Server::InlayHints(const Json& params) {
    const std::optional<std::string> path = PathOfUri(UriOf(params));
    if (!path) return nullptr;
    const std::string normal = NormalPath(*path);
    uint32_t first = 0, last = UINT32_MAX;
    if (params.contains("range")) {
        const Json& range = Member(params, "range");
        first = Member(Member(range, "start"), "line").get<uint32_t>();
        last = Member(Member(range, "end"), "line").get<uint32_t>();
    }
    Json hints = Json::array();
    const BuildFacts* facts = workspace_.FactsOf(normal);
    if (!facts) return hints;
    const auto code = facts->code.find(normal);
    if (code == facts->code.end()) return hints;
    code->second.ForEachLine(first, last, [&](uint32_t line, uint32_t address) {
        char text[16];
        std::snprintf(text, sizeof text, "%08X", address);
        hints.push_back({{"position", {{"line", line}, {"character", 0}}},
                         {"label", std::string(text)},
                         {"kind", 1},
                         {"paddingRight", true}});
    });
    return hints;
}

}  // namespace vexa::lsp
