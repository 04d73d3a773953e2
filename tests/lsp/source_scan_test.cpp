// The tokens that the editor features read from a line.
#include <gtest/gtest.h>

#include "shell/lsp/source_scan.h"

namespace vexa::test {
namespace {

// "kind:text" for each token, '*' after a definition.
std::string Shown(std::string_view line) {
    static constexpr const char* kKinds[] = {"mn", "dir", "reg", "num", "name", "text", "word", "rem"};
    std::string shown;
    for (const lsp::SourceToken& t : lsp::ScanLine(line, 0)) {
        if (!shown.empty()) shown += ' ';
        shown += kKinds[static_cast<int>(t.kind)];
        shown += ':';
        shown += lsp::TokenText(line, t);
        if (t.definition) shown += '*';
    }
    return shown;
}

TEST(SourceScan, CutsLinesAsTheBuildReadsThem) {
    struct Case {
        const char* line;
        const char* tokens;
    };
    const Case cases[] = {
        {"    LW t0, 4(sp) ; load", "mn:LW reg:t0 num:4 reg:sp rem:; load"},
        {"loop: next: BNEZ $t0, @80010000#x", "name:loop* name:next* mn:BNEZ reg:t0 num:80010000 rem:#x"},
        {"only:   ; a label", "name:only* rem:; a label"},
        {"LI v0, k_lo", "mn:LI reg:v0 name:k_lo"},
        {"const n 1, face 2; b 3", "dir:const name:n* num:1 num:face* num:2 rem:; b 3"},
        {"string s \"a; b\", t \"c\";", "dir:string name:s* text:\"a; b\" name:t* text:\"c\" rem:;"},
        {"get_adr p target >> 10;", "dir:get_adr name:p name:target num:10 rem:;"},
        {"variables shared", "dir:variables word:shared"},
        {"ptci 80010000 JAL hook", "dir:ptci num:80010000 mn:JAL name:hook"},
        {"# comment", "rem:# comment"},
        {"CONST n 1;", "name:CONST name:n num:1 rem:;"},
        {"\tNOOP", "name:\tNOOP"},
    };
    for (const Case& c : cases) EXPECT_EQ(Shown(c.line), c.tokens) << c.line;
}

TEST(SourceScan, NameOfUseTakesTheHalfOnlyOfADefinedBase) {
    const auto defined = [](std::string_view n) { return n == "k" || n == "x_lo"; };
    bool isDefined = false;
    EXPECT_EQ(lsp::NameOfUse("k_hi", defined, isDefined), "k");
    EXPECT_TRUE(isDefined);
    EXPECT_EQ(lsp::NameOfUse("x_lo", defined, isDefined), "x_lo");
    EXPECT_TRUE(isDefined);
    EXPECT_EQ(lsp::NameOfUse("y_lo", defined, isDefined), "y_lo");
    EXPECT_FALSE(isDefined);
}

}  // namespace
}  // namespace vexa::test
