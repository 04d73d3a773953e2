// The symbol table finds a name by hash and by its bytes: names that share
// their length and their first and last bytes, and differ in between, stay
// apart at every length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembler/symbol_table.h"

namespace vexa::test {
namespace {

TEST(SymbolTable, NamesThatDifferOnlyInsideStayApart) {
    std::vector<std::string> names;
    for (size_t length = 1; length <= 24; ++length) {
        for (size_t at = 0; at < length; ++at) {
            std::string name(length, 'a');
            name[at] = 'b';
            names.push_back(name);
        }
        names.emplace_back(length, 'a');
    }
    SymbolTable table;
    for (size_t i = 0; i < names.size(); ++i) table.Define(names[i], static_cast<int32_t>(i), kLabel);
    ASSERT_EQ(table.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const Symbol* symbol = table.Find(names[i]);
        ASSERT_NE(symbol, nullptr) << names[i];
        EXPECT_EQ(symbol->value, static_cast<int32_t>(i)) << names[i];
    }
    EXPECT_EQ(table.Find(""), nullptr);
    EXPECT_EQ(table.Find("bb"), nullptr);
    EXPECT_EQ(table.Find(std::string(25, 'a')), nullptr);
}

// A name keeps the place of its first definition when its value is written
// again (a variable's provisional address, then its final one) or when it
// is defined again as a new name, which fails; the references of the parts
// of a build come out by place, each place once.
TEST(SymbolTable, DefinitionPlacesAndReferences) {
    SymbolTable table;
    table.Define("v", 0x100, kVariable, {4, 6, 7});
    table.Define("lbl", 2, kLabel, {9, 1, 4});
    table.Define("v", 0x200, kVariable, {});
    EXPECT_EQ(table.Find("v")->value, 0x200);
    const SourcePlace v = table.DefinitionOf("v");
    EXPECT_EQ(std::vector<int32_t>({v.line, v.column, v.endColumn}), std::vector<int32_t>({4, 6, 7}));
    EXPECT_EQ(table.DefinitionOf("lbl").line, 9);
    EXPECT_EQ(table.DefinitionOf("none").line, -1);
    // A name that must be new is defined only when it is: the one defined
    // already keeps its value, its kind and its place.
    EXPECT_FALSE(table.DefineNew("lbl", 7, kVariable, {20, 1, 4}));
    EXPECT_EQ(table.Find("lbl")->value, 2);
    EXPECT_EQ(table.Find("lbl")->kind, kLabel);
    EXPECT_EQ(table.DefinitionOf("lbl").line, 9);
    EXPECT_TRUE(table.DefineNew("lbl2", 7, kLabel, {20, 1, 5}));
    EXPECT_EQ(table.Find("lbl2")->value, 7);
    EXPECT_EQ(table.DefinitionOf("lbl2").line, 20);

    const std::string text = "lbl v lbl";
    const std::string_view names(text);
    table.AddReferences({{names.substr(6, 3), 12, 7, 10}, {names.substr(0, 3), 3, 9, 12}});
    table.AddReferences({{names.substr(4, 1), 12, 2, 3}, {names.substr(6, 3), 12, 7, 10}});
    std::vector<std::string> seen;
    for (const SymbolUse& use : table.References()) {
        seen.push_back(std::string(use.name) + "@" + std::to_string(use.line) + ":" + std::to_string(use.column));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"lbl@3:9", "v@12:2", "lbl@12:7"}));
}

}  // namespace
}  // namespace vexa::test
