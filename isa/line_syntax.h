// Cutting an instruction line into tokens, and turning an operand token into
// a value: hexadecimal numbers, symbols, the _lo/_hi/_hd halves and '@' targets.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "isa/operand.h"
#include "isa/operand_env.h"
#include "isa/token_chars.h"

namespace vexa {

// Next operand token; the view is advanced past it (its terminator stays).
// Inline: every operand of every line that names a symbol is cut by it.
inline std::string_view NextToken(std::string_view& line) {
    const char* p = line.data();
    const char* const end = p + line.size();
    while (p < end && IsLeadingSeparator(*p)) ++p;
    const char* const start = p;
    while (p < end && !EndsToken(*p)) ++p;
    const std::string_view token(start, static_cast<size_t>(p - start));
    line = std::string_view(p, static_cast<size_t>(end - p));
    return token;
}

// The first operand token of `operands` that names register `number`; empty
// when none does.
std::string_view FindRegisterToken(std::string_view operands, int32_t number);

struct OffsetToken {
    std::string_view token;
    bool baseOnly = false;  // the form (reg) with no offset
};
// The offset token of a load or store, as the address pass reads it.
OffsetToken NextOffsetToken(std::string_view& line);

// The number rules: an optional "0x", an optional '-', then at most eight
// hexadecimal digits; the value of the digits, or none for any other text.
// Inline: the reader reads the numbers of nearly every line by them.
inline std::optional<uint32_t> ParseHexNumber(std::string_view text) {
    if (text.size() >= 2 && text[0] == '0' && text[1] == 'x') text.remove_prefix(2);
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.size() > 8) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        const uint32_t digit = HexDigitValue(c);
        if (digit == 0xFF) return std::nullopt;
        value = (value << 4) | digit;
    }
    return negative ? 0u - value : value;
}
// True for a number without digits ("", "0x" or "-"), which an operand
// faults as a number syntax error although ParseHexNumber reads it as 0.
inline bool IsEmptyNumber(std::string_view text) {
    if (text.size() >= 2 && text[0] == '0' && text[1] == 'x') {
        text.remove_prefix(2);
    } else if (!text.empty() && text.front() == '-') {
        text.remove_prefix(1);
    }
    return text.empty();
}

// Reads an operand token once: a number, or a name and its suffix.
inline Operand ReadOperand(std::string_view token) {
    Operand operand{token};
    if (auto number = ParseHexNumber(token)) {
        operand.isNumber = true;
        operand.number = *number;
        operand.noDigits = IsEmptyNumber(token);
    } else {
        operand.suffix = SuffixOf(token);
    }
    return operand;
}

// Reads an operand token once into its kind, its value and the register it
// names; it has no place.
TypedOperand ReadTypedOperand(std::string_view token);
// Reads the next operand token of `line`, a view into `text` whose first
// byte is at `textColumn` of its line (from 0), once: its kind, its value,
// the register it names and its columns. A token followed by '(' and one
// preceded by '(' read as offset(base); the view is advanced past the base.
TypedOperand NextTypedOperand(std::string_view& line, std::string_view text, int32_t textColumn);

// A name as written: the symbol it names and the half its suffix asks for.
// A name that is itself a symbol is that symbol, whatever it ends with;
// otherwise a name that ends like a half names the half of its base name
// (`symbol` is null when neither is defined).
struct WrittenName {
    std::string_view base;
    Suffix suffix = Suffix::None;
    const Symbol* symbol = nullptr;
};
WrittenName ReadWrittenName(const SymbolLookup& symbols, const Operand& operand);
inline WrittenName ReadWrittenName(const SymbolLookup& symbols, std::string_view text) {
    return ReadWrittenName(symbols, ReadOperand(text));
}

// What a label stands for in a value.
enum class LabelValue : uint8_t {
    WordIndex,      // its word index, whole or halved
    HalvedAddress,  // its word index, or a half of its address with a suffix
    Address,        // its address, whole or halved
};

// Which rules a place of a value reads its text by.
struct ValueRule {
    LabelValue labels = LabelValue::WordIndex;
    bool numbers = true;          // a hexadecimal number is read as one
    bool halves = true;           // a suffix names a half
    bool deferVariables = false;  // a halved variable keeps its address, deferred
    uint32_t placeBytes = 4;      // below 4, a half is its low 16 bits
};

// The value of a text by a rule; never throws. `name` is the symbol's name
// as written, without a half's suffix (empty for a number).
struct ValueProbe {
    bool defined = false;    // a number or a known symbol
    bool noDigits = false;   // a number without digits: "", "0x" or "-"
    bool halved = false;     // the value is the half that a suffix asks for
    bool deferred = false;   // a variable written with a suffix: not split yet
    Suffix suffix = Suffix::None;
    int32_t value = 0;
    int32_t kind = kConstant;
    std::string_view name;
};
ValueProbe ProbeValue(const SymbolLookup& symbols, uint32_t codeStart, const Operand& operand, const ValueRule& rule);
inline ValueProbe ProbeValue(const SymbolLookup& symbols, uint32_t codeStart, std::string_view text,
                             const ValueRule& rule) {
    return ProbeValue(symbols, codeStart, ReadOperand(text), rule);
}

struct ResolvedValue {
    int32_t value = 0;
    int32_t kind = 0;
};

// Value of an operand; raises "Number syntax error" or "Constant name is not
// define" with the kind and line of the environment.
ResolvedValue ResolveValue(const OperandEnv& env, std::string_view text, bool labelAddresses);
ResolvedValue ResolveValue(const OperandEnv& env, const Operand& operand, LabelValue labels);

// A value of its own rather than an instruction's field: a patch or data
// value that fills a place of `placeBytes` bytes. A label stands for its
// address, whole or in the half that its suffix names; a half keeps the sign
// of its shift in a place of 4 bytes and is its low 16 bits in a smaller one.
ResolvedValue ResolveDataValue(const OperandEnv& env, std::string_view text, uint32_t placeBytes);

struct LayoutValue {
    int32_t value = 0;
    int32_t kind = 0;
    bool deferred = false;  // a variable written with a suffix: not split yet
};
LayoutValue ResolveLayoutValue(const OperandEnv& env, const Operand& operand);

struct ProbedValue {
    bool resolved = false;
    int32_t value = 0;
    int32_t kind = 0;
    bool suffix = false;  // no symbol by the whole name, which ends like a half
};
// ProbeValue with the rule of an instruction's field (labels as word
// indexes); empty text is unresolved. `suffix` is set for a name that ends
// like a half and is no symbol itself, defined or not.
ProbedValue TryResolveValue(const SymbolLookup& symbols, const Operand& operand);
inline ProbedValue TryResolveValue(const SymbolLookup& symbols, std::string_view text) {
    return TryResolveValue(symbols, ReadOperand(text));
}

// Branch target: '@' marks an absolute address (kind 3).
ResolvedValue ResolveBranchValue(const OperandEnv& env, std::string_view text);

// Shift count of a pointer initialiser; its errors keep the record's line.
int32_t ResolveShiftArgument(const SymbolLookup& symbols, errStruct& err, std::string_view text);

// The halves of a 32-bit value as the suffixes take them.
int32_t HighHalf(int32_t v);         // _hi: rounds for a sign-extended low half
int32_t HighHalfDirect(int32_t v);   // _hd
int32_t LowHalf(int32_t v);          // _lo

}  // namespace vexa
