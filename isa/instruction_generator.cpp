// Generator: set the working line, find the mnemonic, parse by the generator
// rules, encode without emitting.
#include "isa/instruction_generator.h"

#include "assembler/assembler.h"
#include "isa/instruction_table.h"
#include "isa/operand_rules.h"
#include "isa/word_encoder.h"

namespace vexa {
namespace {

// Makes the typed text the working line, without its leading spaces.
void SetInstructionText(Assembler& a, std::string_view text) {
    size_t start = text.find_first_not_of(' ');
    a.lineText.assign(start == std::string_view::npos ? std::string_view{} : text.substr(start));
    if (a.lineText.empty()) a.Raise(&errStruct::fileError, 1, -1, kGeneratorError);
}

}  // namespace

uint32_t AssembleSingleInstruction(Assembler& a, std::string_view typedText) {
    a.err.Reset();
    SetInstructionText(a, typedText);
    const std::string operandsCopy = a.lineText;
    for (char& c : a.lineText) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    a.current.Reset();
    const uint32_t index = FindMnemonic(a.lineText, a.err);
    if (index == kEndMarkerIndex) a.Raise(&errStruct::instructionError, 1, -1, kGeneratorError);
    std::string_view operands(operandsCopy);
    operands.remove_prefix(std::min(operands.size(), MnemonicLength(operands) + 1));
    ParseOperands(a, index, operands, GeneratorContext());
    if (a.HasMarks()) a.ThrowMarked(kGeneratorError, -1);
    return EncodeWord(a, false);
}

std::string GenerateInstruction(Assembler& a, std::string_view typedText, Direction direction) {
    uint32_t word = AssembleSingleInstruction(a, typedText);
    if (direction == Direction::Reverse) word = ReverseBytes(word);
    std::string line = FormatHexWord(word);
    line += direction == Direction::Reverse ? " [R] " : " [F] ";
    line += typedText;
    return line;
}

std::string FormatHexWord(uint32_t word) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(8, '0');
    for (int i = 7; i >= 0; --i) {
        text[static_cast<size_t>(i)] = kDigits[word & 0xF];
        word >>= 4;
    }
    return text;
}

uint32_t ReverseBytes(uint32_t word) {
    return (word >> 24) | ((word >> 8) & 0xFF00u) | ((word << 8) & 0xFF0000u) | (word << 24);
}

}  // namespace vexa
