// Variables found by name: a name declared twice finds its first declaration,
// as the steps that look variables up expect.
#include <gtest/gtest.h>

#include <vector>

#include "assembler/variable_index.h"

namespace vexa::test {
namespace {

TEST(VariableIndex, FindsTheFirstOfANameAndNothingForOthers) {
    std::vector<VariableRecord> variables(5);
    const char* names[] = {"score", "b", "score", "a", "ab"};
    for (size_t i = 0; i < variables.size(); ++i) variables[i].name = names[i];
    const VariableIndex index(variables);
    EXPECT_EQ(index.Find("score"), 0u);
    EXPECT_EQ(index.Find("a"), 3u);
    EXPECT_EQ(index.Find("ab"), 4u);
    EXPECT_EQ(index.Find("b"), 1u);
    EXPECT_EQ(index.Find("sc"), VariableIndex::kNone);
    EXPECT_EQ(index.Find(""), VariableIndex::kNone);
    EXPECT_EQ(VariableIndex({}).Find("a"), VariableIndex::kNone);
}

}  // namespace
}  // namespace vexa::test
