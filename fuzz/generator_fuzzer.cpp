// Fuzz target: the input is the text typed into the instruction field. The
// window passes at most 20 characters; the whole input is tried as well.
// A generated line must be the 8 digits, the direction marker and the text
// as typed, and Reverse must give the bytes of Forward in reverse order.
// When the same line, built as a one-line source, gives one word, that word
// must be the generated one: with numbers only, both parsers agree. And
// when the statement reader encodes the line as it reads it, its words must
// be those that the passes' rules give the line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "assembler/line_words.h"
#include "fuzz/fuzz_support.h"
#include "isa/instruction_table.h"
#include "isa/line_syntax.h"
#include "isa/operand_rules.h"
#include "isa/word_encoder.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "vexa fuzz check failed: %s for \"%.*s\"\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}

bool IsHexWord(std::string_view digits) {
    if (digits.size() != 8) return false;
    for (char c : digits) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

uint32_t ParseHexWord(std::string_view digits) {
    uint32_t word = 0;
    for (char c : digits) word = word * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    return word;
}

// The line a source file must hold to be read as the generator reads the
// typed text: the generator upper-cases the mnemonic, a build does not.
std::string AsSourceLine(std::string_view text) {
    std::string line(text);
    const size_t start = line.find_first_not_of(' ');
    for (size_t i = start; i < line.size() && line[i] != ' '; ++i) {
        if (line[i] >= 'a' && line[i] <= 'z') line[i] = static_cast<char>(line[i] - 'a' + 'A');
    }
    return line;
}

// A load or store whose offset is written as "(reg)": the build reads the
// register as the base with offset 0, the generator reads its name as the
// offset (a0 is also a hexadecimal number). The parsers differ there.
bool BuildReadsBaseOnly(std::string_view line) {
    line.remove_prefix(std::min(line.size(), line.find_first_not_of(' ')));
    const uint32_t index = vexa::FindMnemonic(line);
    if (index == vexa::kEndMarkerIndex || vexa::InstructionTable[index].syntax != vexa::kShapeLoadStore) return false;
    line.remove_prefix(std::min(line.size(), vexa::MnemonicLength(line) + 1));
    if (vexa::InstructionTable[index].kind != vexa::kPseudoSZX) vexa::NextToken(line);
    return vexa::NextOffsetOperand(line).BaseAlone();
}

void CompareWithBuild(vexa::fuzz::FuzzApp& f, std::string_view text, uint32_t generated) {
    // Line ends would split the text into several source lines.
    if (text.find_first_of(std::string_view("\n\r\0", 3)) != std::string_view::npos) return;
    if (BuildReadsBaseOnly(AsSourceLine(text))) return;
    const vexa::fuzz::Scratch& scratch = vexa::fuzz::Scratch::Get("generator");
    const std::string source = scratch.File("line.vexa");
    const std::string output = scratch.File("line.psx");
    vexa::fuzz::WriteBytes(source, AsSourceLine(text));
    vexa::fuzz::BuildAndCheck(f, source, output, false);
    if (f.app.Driver().LastOutcome() != vexa::BuildOutcome::Succeeded) return;
    std::ifstream in(output, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() != 4) return;
    uint32_t built = 0;
    for (int i = 3; i >= 0; --i) built = (built << 8) | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
    if (built != generated) {
        std::fprintf(stderr, "generated %08x, built %08x\n", generated, built);
        Fail("the build and the generator disagree", text);
    }
}

// The words of the passes' rules for a line of numbers and registers (no
// symbol is defined) at word index 5 of the code; false when they fault it.
bool WordsOfTheRules(uint32_t row, std::string_view operands, uint32_t (&words)[2], uint32_t& count) {
    const vexa::NoSymbols symbols;
    vexa::errStruct err;
    const vexa::OperandEnv env{symbols, err, 0, 0x80010000u, vexa::kBuildError, operands, 0};
    vexa::InstructionRecord record;
    vexa::InstructionRecord lui;
    try {
        const bool twoWords = vexa::ParseOperands(env, row, operands, vexa::BuildContext(5, 0), record, lui);
        if (vexa::HasMarks(err) || record.pending || (twoWords && lui.pending)) return false;
        count = 0;
        if (twoWords) words[count++] = vexa::PackWord(lui);
        words[count++] = vexa::PackWord(record);
        return true;
    } catch (const vexa::errStruct&) {
        return false;
    }
}

void CompareReaderWithRules(std::string_view text) {
    const std::string source = AsSourceLine(text);
    std::string_view line = source;
    line.remove_prefix(std::min(line.size(), line.find_first_not_of(' ')));
    const uint32_t row = vexa::FindMnemonic(line);
    if (row == vexa::kEndMarkerIndex) return;
    const std::string_view operands = vexa::OperandsAfterMnemonic(line);
    vexa::LineEncoder encoder;
    vexa::LineWords read;
    if (!encoder.Encode(row, operands, read)) return;
    uint32_t words[2] = {};
    uint32_t count = 0;
    if (!WordsOfTheRules(row, operands, words, count)) Fail("the passes fault a line that the reader encodes", text);
    if (count != read.count || words[0] != read.word[0] || (count == 2 && words[1] != read.word[1])) {
        std::fprintf(stderr, "read %08x %08x (%u), rules %08x %08x (%u)\n", read.word[0], read.word[1], read.count,
                     words[0], words[1], count);
        Fail("the reader and the passes' rules give other words", text);
    }
}

void GenerateBoth(vexa::fuzz::FuzzApp& f, std::string_view text) {
    CompareReaderWithRules(text);
    auto forward = f.app.Generate(text, vexa::Direction::Forward);
    auto reverse = f.app.Generate(text, vexa::Direction::Reverse);
    if (forward.has_value() != reverse.has_value()) Fail("only one direction was generated", text);
    if (!forward) return;
    if (forward->size() != 13 + text.size() || !IsHexWord(forward->substr(0, 8)) ||
        forward->compare(8, 5, " [F] ") != 0 || forward->compare(13, std::string::npos, text) != 0) {
        Fail("malformed forward line", text);
    }
    if (reverse->size() != forward->size() || reverse->compare(8, 5, " [R] ") != 0) Fail("malformed reverse line", text);
    for (size_t byte = 0; byte < 4; ++byte) {
        if (forward->compare(2 * byte, 2, *reverse, 6 - 2 * byte, 2) != 0) Fail("reverse is not byte-swapped", text);
    }
    CompareWithBuild(f, text, ParseHexWord(std::string_view(*forward).substr(0, 8)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    vexa::fuzz::FuzzApp f;
    // The window's field holds no zero byte and at most 20 characters.
    GenerateBoth(f, input.substr(0, input.find('\0')).substr(0, 20));
    if (input.size() > 20) GenerateBoth(f, input);
    return 0;
}
