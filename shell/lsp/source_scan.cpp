/*
 * Splits source text into tokens that carry their byte position. ScanSource cuts the text at each
 * LF and passes every line to ScanLine, which builds a LineScanner for that line alone. Scan
 * decides by the line's beginning whether it is a comment, a directive or an instruction; a kPtci
 * line is a directive followed by an instruction. The helpers append to tokens_ from left to
 * right, and each part given to them must be a view into the line itself, since columns are
 * computed from pointer distance.
 */
#include "shell/lsp/source_scan.h"

#include "assembler/statement_reader.h"
#include "isa/instruction_table.h"
#include "isa/line_syntax.h"
#include "isa/registers_keywords.h"

namespace vexa::lsp {
namespace {

class LineScanner {
public:
    LineScanner(std::string_view line, uint32_t lineNumber) : line_(line), lineNumber_(lineNumber) {}

    // Moves tokens_ out, so a scanner serves one call.
    std::vector<SourceToken> Scan() {
        std::string_view text = WithoutLeadingSpaces(line_);
        if (text.empty()) return std::move(tokens_);
        if (text.front() == ';' || text.front() == '#') {
            AddRest(text, TokenKind::Comment);
            return std::move(tokens_);
        }
        const int32_t keyword = FindKeyword(text);
        if (keyword != kNoKeyword) {
            const size_t length = MnemonicLength(text);
            Add(text.substr(0, length), TokenKind::Directive);
            // AddOperand classes the address like an operand, and what follows goes through
            // Instruction, so labels, operands and a comment there are scanned as on a plain
            // instruction line.
            if (keyword == kPtci) {
                // The address, then an instruction line.
                std::string_view rest = WithoutLeadingSpaces(text.substr(length));
                const size_t address = MnemonicLength(rest);
                AddOperand(rest.substr(0, address));
                rest = WithoutLeadingSpaces(rest.substr(address));
                if (!rest.empty()) Instruction(rest);
                return std::move(tokens_);
            }
            Directive(keyword, text.substr(length));
            return std::move(tokens_);
        }
        Instruction(text);
        return std::move(tokens_);
    }

private:
    uint32_t ColumnOf(std::string_view part) const { return static_cast<uint32_t>(part.data() - line_.data()); }

    SourceToken& Add(std::string_view part, TokenKind kind) {
        SourceToken token;
        token.line = lineNumber_;
        token.column = ColumnOf(part);
        token.length = static_cast<uint32_t>(part.size());
        token.kind = kind;
        tokens_.push_back(token);
        return tokens_.back();
    }

    void AddRest(std::string_view part, TokenKind kind) {
        if (!part.empty()) Add(part, kind);
    }

    void AddDefinition(std::string_view name, NameKind kind) {
        if (name.empty()) return;
        // A defined name that reads as a number becomes a Number token but keeps its definition
        // flag and nameKind. SemanticTokens then takes its type from the token kind, without a
        // name lookup.
        SourceToken& token = Add(name, ParseHexNumber(name) && !IsEmptyNumber(name) ? TokenKind::Number : TokenKind::Name);
        token.definition = true;
        token.nameKind = kind;
    }

    // An operand or value: a register, a number, "@" and a target, or a name.
    void AddOperand(std::string_view token) {
        if (token.empty()) return;
        // Registers are tried first, so a text that could also be a number or a name counts as a
        // register.
        if (RegisterNumber(token) >= 0) {
            Add(token, TokenKind::Register);
            return;
        }
        // The sign stays outside the token: for @loop the column is that of the l and the length
        // is 4. A lone '@' adds no token.
        if (token.front() == '@') token.remove_prefix(1);
        if (token.empty()) return;
        if (token == "default" || token == "shared") {
            Add(token, TokenKind::Word);
        } else if (ParseHexNumber(token)) {
            Add(token, TokenKind::Number);
        } else {
            Add(token, TokenKind::Name);
        }
    }

    void Instruction(std::string_view text) {
        uint32_t row = kEndMarkerIndex;
        text = TakeLabels(text, [&](std::string_view label) { AddDefinition(label, NameKind::Label); }, row);
        if (text.empty()) {
            // Only labels and a comment: the comment is what follows the last ':'.
            const size_t comment = line_.find_first_of(";#", tokens_.empty() ? 0 : tokens_.back().column);
            if (comment != std::string_view::npos) AddRest(line_.substr(comment), TokenKind::Comment);
            return;
        }
        const size_t length = MnemonicLength(text);
        // A word without an instruction row is kept as a Name, so a Mnemonic token has a row other
        // than kEndMarkerIndex. The row must be set before the operands are added, because another
        // Add may move the vector's storage and leave this reference dangling.
        SourceToken& mnemonic = Add(text.substr(0, length), row == kEndMarkerIndex ? TokenKind::Name : TokenKind::Mnemonic);
        mnemonic.row = row;
        std::string_view rest = OperandsAfterMnemonic(text);
        for (;;) {
            const std::string_view token = NextToken(rest);
            if (token.empty()) break;
            AddOperand(token);
        }
        if (!rest.empty() && (rest.front() == ';' || rest.front() == '#')) AddRest(rest, TokenKind::Comment);
    }

    // Directive arguments: names, values and quoted texts, up to a ';'.
    void Directive(int32_t keyword, std::string_view rest) {
        // Pair directives alternate between name and value: in A 10, B 20 the tokens A and B
        // become definitions, 10 and 20 operands. Text directives expect a name first and again
        // after each ',' outside a quoted text. Under other keywords no token becomes a
        // definition.
        const bool declaresPairs = keyword == kConst || keyword == kFaddr || keyword == kByte || keyword == kWord ||
                                   keyword == kDword;
        const bool declaresTexts = keyword == kString || keyword == kBinc;
        const NameKind kind = keyword == kConst || keyword == kFaddr ? NameKind::Constant : NameKind::Variable;
        bool namePosition = true;
        size_t i = 0;
        while (i < rest.size()) {
            const char c = rest[i];
            if (c == ' ' || c == ',' || c == '\t' || c == '(' || c == ')') {
                // A ',' after a text starts the next declared name.
                if (c == ',' && declaresTexts) namePosition = true;
                ++i;
                continue;
            }
            if (c == ';') {
                AddRest(rest.substr(i), TokenKind::Comment);
                return;
            }
            if (c == '"') {
                const size_t close = rest.find('"', i + 1);
                // A text without a closing quote runs to the end of the line, so a ';' inside it
                // does not start a comment.
                const size_t end = close == std::string_view::npos ? rest.size() : close + 1;
                Add(rest.substr(i, end - i), TokenKind::Text);
                i = end;
                continue;
            }
            size_t end = i;
            // Each character that ends a token here has its own case above, so a token holds at
            // least one character and i advances. An end character added here without such a case
            // would loop forever.
            while (end < rest.size() && rest[end] != ' ' && rest[end] != ',' && rest[end] != ';' && rest[end] != '"' &&
                   rest[end] != '\t' && rest[end] != '(' && rest[end] != ')') {
                ++end;
            }
            const std::string_view token = rest.substr(i, end - i);
            if (token == ">>" || token == "<<") {
                i = end;
                continue;
            }
            if ((declaresPairs || declaresTexts) && namePosition) {
                AddDefinition(token, kind);
                namePosition = false;
            } else {
                AddOperand(token);
                if (declaresPairs) namePosition = true;
            }
            i = end;
        }
    }

    std::string_view line_;
    uint32_t lineNumber_;
    std::vector<SourceToken> tokens_;
};

}  // namespace

std::vector<SourceToken> ScanLine(std::string_view line, uint32_t lineNumber) {
    return LineScanner(line, lineNumber).Scan();
}

// Lines count from 0. A text ending with LF has one more, empty line behind it, which yields no
// tokens; an empty text is likewise a single empty line.
std::vector<SourceToken> ScanSource(std::string_view text) {
    std::vector<SourceToken> tokens;
    uint32_t line = 0;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        const std::string_view lineText = text.substr(start, end == std::string_view::npos ? text.size() - start : end - start);
        for (const SourceToken& token : ScanLine(lineText, line)) tokens.push_back(token);
        if (end == std::string_view::npos) break;
        start = end + 1;
        ++line;
    }
    return tokens;
}

}  // namespace vexa::lsp
