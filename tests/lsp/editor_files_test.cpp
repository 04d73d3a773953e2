// The editors' own highlighting knows the same words as the assembler's
// tables: every mnemonic (native and pseudo apart), register and directive.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "isa/instruction_table.h"
#include "isa/registers_keywords.h"
#include "shell/lsp/json_rpc.h"
#include "shell/lsp/language_facts.h"
#include "support/test_support.h"

namespace vexa::test {
namespace {

using Words = std::set<std::string>;

Words Mnemonics(bool pseudo) {
    Words words;
    for (uint32_t row = 0; row < kEndMarkerIndex; ++row) {
        if (lsp::IsPseudoRow(row) == pseudo) words.emplace(InstructionTable[row].name);
    }
    return words;
}

template <size_t N>
Words WordsOf(const std::array<std::string_view, N>& table) {
    return Words(table.begin(), table.end());
}

// The words of every "syntax keyword GROUP ..." line of the Vim syntax file.
Words VimKeywords(const std::string& group) {
    std::istringstream in(ReadFile(VEXA_SOURCE_DIR "/editors/vim/syntax/vexa.vim"));
    Words words;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string syntax, keyword, name;
        fields >> syntax >> keyword >> name;
        if (syntax != "syntax" || keyword != "keyword" || name != group) continue;
        for (std::string word; fields >> word;) words.insert(word);
    }
    return words;
}

// The alternatives of the first group of a TextMate rule's match.
Words GrammarWords(const std::string& rule) {
    const lsp::Json grammar = lsp::Json::parse(ReadFile(VEXA_SOURCE_DIR "/editors/vscode/syntaxes/vexa.tmLanguage.json"));
    const std::string match = grammar["repository"][rule]["match"];
    std::smatch group;
    EXPECT_TRUE(std::regex_search(match, group, std::regex(R"(\(([a-z_]+(\|[a-z_]+)+|[A-Z0-9]+(\|[A-Z0-9]+)+)\))")))
        << rule;
    Words words;
    std::istringstream alternatives(group[1].str());
    for (std::string word; std::getline(alternatives, word, '|');) words.insert(word);
    return words;
}

TEST(EditorFiles, HighlightEveryMnemonicAndDirectiveOfTheTables) {
    EXPECT_EQ(VimKeywords("vexaInstruction"), Mnemonics(false));
    EXPECT_EQ(VimKeywords("vexaPseudo"), Mnemonics(true));
    EXPECT_EQ(VimKeywords("vexaRegister"), WordsOf(RegisterTable));
    EXPECT_EQ(VimKeywords("vexaDirective"), WordsOf(KeywordTable));
    EXPECT_EQ(GrammarWords("instruction"), Mnemonics(false));
    EXPECT_EQ(GrammarWords("pseudo"), Mnemonics(true));
    EXPECT_EQ(GrammarWords("directive"), WordsOf(KeywordTable));
}

}  // namespace
}  // namespace vexa::test
