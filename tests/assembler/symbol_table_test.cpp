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

}  // namespace
}  // namespace vexa::test
