// What the editor says about the language itself, from the instruction,
// register and keyword tables: the operand forms of each mnemonic, the
// conventional use of each register and the readings of a number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::lsp {

// One way of writing a mnemonic's operands, such as {"rt", "offset(base)"}.
struct OperandForm {
    std::vector<std::string_view> operands;
};

// The operand forms of a row of the instruction table; the first is the
// usual one.
std::vector<OperandForm> OperandFormsOf(uint32_t row);
// "LW rt, offset(base)".
std::string FormText(uint32_t row, const OperandForm& form);
// The form as a snippet: "LW ${1:rt}, ${2:offset}(${3:base})".
std::string FormSnippet(uint32_t row, const OperandForm& form);
// "pseudo-instruction" or "native instruction".
bool IsPseudoRow(uint32_t row);

// "stack pointer", "first argument", ...
std::string_view RegisterUse(int32_t number);

// The hexadecimal, unsigned decimal and signed decimal readings of a value.
std::string NumberReadings(uint32_t value);

// What a directive keyword does, in a few words.
std::string_view DirectiveUse(int32_t keyword);
// The arguments of a directive keyword, such as "NAME VALUE[, NAME VALUE...];".
std::string_view DirectiveForm(int32_t keyword);

}  // namespace vexa::lsp
