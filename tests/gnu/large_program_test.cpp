// A generated program of every native instruction, labels, branches both ways and
// jumps to labels, built into a new file: it must hold the words the GNU assembler makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gnu/native_forms.h"
#include "support/test_support.h"

namespace vexa::test {
namespace {

constexpr uint32_t kCodeStart = 0x80010000;
constexpr uint32_t kInstructions = 1320;
constexpr uint32_t kLabelEvery = 12;      // a label before every 12th instruction, and one after the last
constexpr uint32_t kCommentEvery = 50;    // a whole-line comment, and every other time an empty line
constexpr size_t kNoop = kNativeForms.size();  // stands for NOOP in the mnemonic order

struct Program {
    std::string vexa;
    std::string gnu;
    std::vector<TextPair> words;  // the instruction line of each word, both ways
    size_t vexaLines = 0;
};

std::string Label(uint32_t k) { return "L" + std::to_string(k); }
uint32_t LabelWord(uint32_t k) { return k * kLabelEvery; }
constexpr uint32_t kLabels = kInstructions / kLabelEvery + 1;

// Every native mnemonic and NOOP once per round, each round shuffled.
std::vector<size_t> MnemonicOrder(Rng& rng) {
    std::vector<size_t> order;
    std::vector<size_t> round(kNativeForms.size() + 1);
    while (order.size() < kInstructions) {
        for (size_t i = 0; i < round.size(); ++i) round[i] = i;
        for (size_t i = round.size() - 1; i > 0; --i) std::swap(round[i], round[rng.Below(static_cast<uint32_t>(i + 1))]);
        order.insert(order.end(), round.begin(), round.end());
    }
    order.resize(kInstructions);
    return order;
}

// A label, forward or backward of word w as asked (the other way when
// there is none).
uint32_t PickLabel(uint32_t w, bool forward, Rng& rng) {
    const uint32_t firstAfter = w / kLabelEvery + 1;  // labels at or before w: 0 .. firstAfter - 1
    if (forward && firstAfter >= kLabels) forward = false;
    return forward ? firstAfter + rng.Below(kLabels - firstAfter) : rng.Below(firstAfter);
}

// Branch and jump targets: mostly labels, sometimes a number ("@" address
// or raw offset for branches, a byte address for jumps).
bool PickTarget(const NativeForm& form, uint32_t w, uint32_t& branches, const Style& style, Rng& rng,
                TargetText& target) {
    if (IsBranch(form.shape)) {
        const uint32_t choice = rng.Below(6);
        if (choice == 0) return false;  // the raw offset of the operand set
        if (choice == 1) {
            const uint32_t word = rng.Below(kInstructions + 1);
            target.vexa = "@" + VexaNumber(kCodeStart + 4 * word, style);
            target.gnu = "base + " + GnuNumber(4 * word);
            return true;
        }
        const uint32_t k = PickLabel(w, ++branches % 2 == 0, rng);
        target.vexa = Label(k);
        target.gnu = Label(k);
        return true;
    }
    if (form.shape == Shape::Jump && rng.Below(3) != 0) {
        const uint32_t k = rng.Below(kLabels);
        target.vexa = Label(k);
        target.gnu = GnuNumber(kCodeStart + 4 * LabelWord(k));
        return true;
    }
    return false;
}

Program MakeProgram() {
    Rng rng(0x5EED0003u);
    Program p;
    auto line = [&p](const std::string& vexa, const std::string& gnu) {
        p.vexa += vexa + "\n";
        p.gnu += gnu + "\n";
        ++p.vexaLines;
    };
    p.vexa = "code_start " + Hex(kCodeStart, false) + "\n";
    p.vexaLines = 1;
    p.gnu = "base:\n";

    const std::vector<size_t> order = MnemonicOrder(rng);
    int avoid = -1;  // the register the previous instruction loaded
    uint32_t branches = 0;
    for (uint32_t w = 0; w < kInstructions; ++w) {
        if (w % kCommentEvery == 0 && w > 0) {
            line("; block " + std::to_string(w / kCommentEvery), "# block");
            if (w % (2 * kCommentEvery) == 0) line("", "");
        }
        std::string vexaLabel;
        std::string gnuLabel;
        if (w % kLabelEvery == 0) {
            const uint32_t k = w / kLabelEvery;
            if (k % 2 == 0) {
                line(Label(k) + ":", Label(k) + ":");
            } else {
                vexaLabel = Label(k) + ": ";
                gnuLabel = Label(k) + ": ";
            }
        }
        TextPair text;
        if (order[w] == kNoop) {
            text = {"NOOP", "nop"};
            avoid = -1;
        } else {
            const NativeForm& form = kNativeForms[order[w]];
            Operands operands = MakeOperands(form, rng.Below(48), true, rng);
            ApplyRegisterRules(form, operands, avoid);
            const Style style = StyleFor(rng.Below(420), false);
            TargetText target;
            const bool labelled = PickTarget(form, w, branches, style, rng, target);
            text = FormatNative(form, operands, style, labelled ? &target : nullptr);
            avoid = form.delayedLoad && operands.reg[0] != 0 ? operands.reg[0] : -1;
        }
        line(vexaLabel + text.vexa, gnuLabel + text.gnu);
        p.words.push_back(text);
    }
    line(Label(kLabels - 1) + ":", Label(kLabels - 1) + ":");
    return p;
}

TEST(GnuAsLargeProgram, NewFileHoldsTheWordsOfGnuAs) {
    if (!GnuAsAvailable()) GTEST_SKIP() << GnuAsMissingReason();
    const Program program = MakeProgram();
    ASSERT_LE(program.vexaLines, 1500u) << "a source file holds at most 1,500 lines";

    const GnuAsResult gnu = AssembleWithGnuAs(program.gnu);
    ASSERT_TRUE(gnu.ok) << gnu.diagnostics;
    ASSERT_EQ(gnu.words.size(), kInstructions);

    ScratchDir dir;
    const std::string input = dir.Write("program.vexa", program.vexa);
    const std::string output = dir.File("program.psx");
    TestApp app;
    const std::string console = app.Build(input, output, false);
    ASSERT_NE(console.find("Generation is over!"), std::string::npos) << console;
    const std::string bytes = ReadFile(output);
    ASSERT_EQ(bytes.size(), 4 * kInstructions) << console;

    constexpr int kMostReported = 200;
    int failures = 0;
    for (uint32_t w = 0; w < kInstructions; ++w) {
        uint32_t word = 0;
        for (uint32_t b = 0; b < 4; ++b) word |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[4 * w + b])) << (8 * b);
        if (word == gnu.words[w]) continue;
        if (++failures <= kMostReported) {
            ADD_FAILURE() << "word " << w << " (address " << HexWord(kCodeStart + 4 * w) << "): VEXA \""
                          << program.words[w].vexa << "\" / GNU \"" << program.words[w].gnu << "\": GNU "
                          << HexWord(gnu.words[w]) << ", VEXA " << HexWord(word);
        }
    }
    EXPECT_EQ(failures, 0) << "of " << kInstructions << " words";
}

}  // namespace
}  // namespace vexa::test
