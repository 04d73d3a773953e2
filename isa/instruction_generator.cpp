// Generator: take the typed line without its leading spaces, find the
// upper-cased mnemonic, parse by the generator rules, encode.
#include "isa/instruction_generator.h"

#include <algorithm>

#include "isa/ascii_case.h"
#include "isa/instruction_table.h"
#include "isa/operand_rules.h"
#include "isa/word_encoder.h"

namespace vexa {

uint32_t AssembleSingleInstruction(std::string_view typedText) {
    errStruct err;
    const NoSymbols symbols;
    const OperandEnv env{symbols, err, -1, 0, kGeneratorError};
    const size_t start = typedText.find_first_not_of(' ');
    const std::string_view text = start == std::string_view::npos ? std::string_view{} : typedText.substr(start);
    if (text.empty()) env.Raise(&errStruct::fileError, 1);
    const std::string upper = UpperAscii(text);
    const uint32_t index = FindMnemonic(upper);
    if (index == kEndMarkerIndex) env.Raise(&errStruct::instructionError, 1);
    const std::string_view operands = OperandsAfterMnemonic(text);
    InstructionRecord record;
    InstructionRecord unused;
    ParseOperands(env, index, operands, GeneratorContext(), record, unused);
    if (HasMarks(err)) env.ThrowMarked(kGeneratorError);
    return PackWord(record);
}

std::string GenerateInstruction(std::string_view typedText, Direction direction) {
    uint32_t word = AssembleSingleInstruction(typedText);
    if (direction == Direction::Reverse) word = ReverseBytes(word);
    std::string line = FormatHexWord(word);
    line += direction == Direction::Reverse ? " [R] " : " [F] ";
    // The text is added untrimmed, so leading spaces stay and the line is 13 characters longer
    // than the input.
    line += typedText;
    return line;
}

// Swaps the byte order: 0x12345678 becomes 0x78563412, and a second call restores it.
uint32_t ReverseBytes(uint32_t word) {
    return (word >> 24) | ((word >> 8) & 0xFF00u) | ((word << 8) & 0xFF0000u) | (word << 24);
}

}  // namespace vexa
