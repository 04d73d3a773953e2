// The editors' own highlighting knows the same words as the assembler's
// tables: every mnemonic (native and pseudo apart), register and directive.
#include <gtest/gtest.h>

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

// The alternatives of the first group of a TextMate rule's match that is a
// list of words, such as (LB|LBU|...).
Words GrammarWords(const std::string& rule) {
    const lsp::Json grammar = lsp::Json::parse(ReadFile(VEXA_SOURCE_DIR "/editors/vscode/syntaxes/vexa.tmLanguage.json"));
    const std::string match = grammar["repository"][rule]["match"];
    Words words;
    for (size_t open = match.find('('); open != std::string::npos; open = match.find('(', open + 1)) {
        const size_t close = match.find(')', open);
        if (close == std::string::npos) break;
        const std::string group = match.substr(open + 1, close - open - 1);
        const bool isList = group.find('|') != std::string::npos &&
                            group.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_|") ==
                                std::string::npos;
        if (!isList) continue;
        std::istringstream alternatives(group);
        for (std::string word; std::getline(alternatives, word, '|');) words.insert(word);
        break;
    }
    EXPECT_FALSE(words.empty()) << rule;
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
