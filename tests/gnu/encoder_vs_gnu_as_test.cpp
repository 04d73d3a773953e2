// Every native mnemonic, assembled by the single-instruction generator with
// many operand sets, must give the word the GNU assembler gives.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "gnu/native_forms.h"
#include "isa/instruction_table.h"

namespace vexa::test {
namespace {

constexpr uint32_t kSetsPerMnemonic = 40;

std::vector<TextPair> NativeCases() {
    Rng rng(0x5EED0001u);
    std::vector<TextPair> cases;
    for (const NativeForm& form : kNativeForms) {
        // Operand-less rows: once as in the table, once in lower case.
        const uint32_t sets = form.shape == Shape::None ? 2 : kSetsPerMnemonic;
        for (uint32_t i = 0; i < sets; ++i) {
            Style style = StyleFor(i, true);
            if (form.shape == Shape::None) style.lowerMnemonic = i == 1;
            cases.push_back(FormatNative(form, MakeOperands(form, i, false, rng), style));
        }
    }
    cases.push_back({"NOOP", "nop"});
    cases.push_back({"noop", "nop"});
    return cases;
}

TEST(GnuAsNativeEncoder, FormsCoverEveryNativeRowOfTheTable) {
    std::set<std::string> table;
    for (const InstructionDef& row : InstructionTable) {
        if (row.kind < kFirstPseudoKind && row.name != "NOOP" && row.name != "ZERO") table.emplace(row.name);
    }
    std::set<std::string> forms;
    for (const NativeForm& form : kNativeForms) forms.emplace(form.vexa);
    EXPECT_EQ(forms.size(), kNativeForms.size()) << "a mnemonic is listed twice";
    EXPECT_EQ(table.size(), 72u);
    EXPECT_EQ(forms, table);
}

TEST(GnuAsNativeEncoder, EveryNativeMnemonicEncodesLikeGnuAs) {
    if (!GnuAsAvailable()) GTEST_SKIP() << GnuAsMissingReason();
    const std::vector<TextPair> cases = NativeCases();
    ExpectGeneratorMatchesGnuAs(cases);
}

}  // namespace
}  // namespace vexa::test
