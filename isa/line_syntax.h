// Cutting an instruction line into tokens, and turning an operand token into
// a value: hexadecimal numbers, symbols, the _lo/_hi/_hd halves and '@' targets.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "isa/operand.h"
#include "isa/operand_env.h"
#include "isa/registers_keywords.h"
#include "isa/token_chars.h"

namespace vexa {

// Next operand token; the view is advanced past it (its terminator stays).
// Inline: the operand readers cut every token but a register's by it.
[[gnu::always_inline]] inline std::string_view NextToken(std::string_view& line) {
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

// The number rules: an optional "0x", an optional '-', then at most eight
// hexadecimal digits; the value of the digits, or none for any other text.
// Inline: the reader reads the numbers of nearly every line by them.
[[gnu::always_inline]] inline std::optional<uint32_t> ParseHexNumber(std::string_view text) {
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
[[gnu::always_inline]] inline bool IsEmptyNumber(std::string_view text) {
    if (text.size() >= 2 && text[0] == '0' && text[1] == 'x') {
        text.remove_prefix(2);
    } else if (!text.empty() && text.front() == '-') {
        text.remove_prefix(1);
    }
    return text.empty();
}

// Reads an operand token once: a number, or a name and its suffix.
[[gnu::always_inline]] inline Operand ReadOperand(std::string_view token) {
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
[[gnu::always_inline]] inline TypedOperand ReadTypedOperand(std::string_view token) {
    TypedOperand typed;
    typed.token = token;
    if (!token.empty() && token.front() == '@') {
        typed.kind = OperandKind::Address;
        typed.value = ReadOperand(token.substr(1));
        return typed;
    }
    typed.value = ReadOperand(token);  // a value that is missing reads as a number without digits
    if (token.empty()) return typed;
    typed.reg = RegisterNumber(token);
    typed.kind = typed.reg >= 0 ? OperandKind::Register : typed.value.isNumber ? OperandKind::Number : OperandKind::Name;
    return typed;
}

// Reads the next operand token of `line` once: its kind, its value, the
// register it names and, when `line` is a view into `text` whose first byte
// is at `textColumn` of its line (from 0), its columns. The view is advanced
// past the token (its terminator stays).
[[gnu::always_inline]] inline TypedOperand NextTypedOperand(std::string_view& line, std::string_view text = {},
                                                            int32_t textColumn = 0) {
    const char* p = line.data();
    const char* const end = p + line.size();
    // Most operands follow ", ": both are separators, taken at once.
    if (end - p >= 2 && p[0] == ',' && p[1] == ' ') p += 2;
    while (p < end && IsLeadingSeparator(*p)) ++p;
    TypedOperand typed;
    // Most operands are registers, and every register name has two bytes of
    // token characters: a token that its third byte ends is looked up as it
    // stands, and is read as NextToken and ReadOperand would read it.
    const int32_t reg = end - p >= 2 && (end - p == 2 || EndsToken(p[2])) ? RegisterNumber({p, 2}) : -1;
    if (reg >= 0) {
        typed.kind = OperandKind::Register;
        typed.token = std::string_view(p, 2);
        typed.reg = reg;
        typed.value.token = typed.token;
        const uint32_t high = HexDigitValue(p[0]);
        const uint32_t low = HexDigitValue(p[1]);
        typed.value.isNumber = (high | low) < 16;  // a0 to a3 are also numbers
        typed.value.number = typed.value.isNumber ? (high << 4) | low : 0;
        line = std::string_view(p + 2, static_cast<size_t>(end - p - 2));
    } else {
        line = std::string_view(p, static_cast<size_t>(end - p));
        typed = ReadTypedOperand(NextToken(line));
    }
    TokenPlace(text, textColumn, typed.token, typed.column, typed.endColumn);
    return typed;
}

// Reads the offset and base of a load or store of a build, as one operand:
// as NextToken cuts it, counting each '(' skipped before the token and a ')'
// that ends it. Two of them around a token of two characters (every register
// name has two) make (base) with offset 0. Otherwise the token is the offset,
// where '@' means nothing, and the next token the base (empty when none is
// written). The view is advanced past the last token read.
inline TypedOperand NextOffsetOperand(std::string_view& line, std::string_view text = {}, int32_t textColumn = 0) {
    const char* p = line.data();
    const char* const end = p + line.size();
    const char* open = nullptr;  // the first '(' skipped
    int parentheses = 0;
    for (; p < end && IsLeadingSeparator(*p); ++p) {
        if (*p != '(') continue;
        if (open == nullptr) open = p;
        ++parentheses;
    }
    const char* const start = p;
    while (p < end && !EndsToken(*p)) ++p;
    const std::string_view token(start, static_cast<size_t>(p - start));
    const bool closed = p < end && *p == ')';
    line = std::string_view(p, static_cast<size_t>(end - p));
    TypedOperand typed;
    const char* first = start;
    const char* last = p;
    if (parentheses + (closed ? 1 : 0) == 2 && token.size() == 2) {
        typed.kind = OperandKind::OffsetBase;
        typed.value.token = token.substr(0, 0);
        typed.value.isNumber = true;
        typed.base = token;
        typed.reg = RegisterNumber(token);
        first = open;
        if (closed) ++last;
    } else {
        typed.value = ReadOperand(token);
        typed.base = NextToken(line);
        if (!typed.base.empty()) {
            typed.kind = OperandKind::OffsetBase;
            typed.reg = RegisterNumber(typed.base);
            last = typed.base.data() + typed.base.size();
            if (!line.empty() && line.front() == ')') ++last;
        } else {
            typed.kind = token.empty() ? OperandKind::Missing : typed.value.isNumber ? OperandKind::Number : OperandKind::Name;
        }
    }
    typed.token = std::string_view(first, static_cast<size_t>(last - first));
    TokenPlace(text, textColumn, typed.token, typed.column, typed.endColumn);
    return typed;
}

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
// The same for a name, or a number without digits.
ResolvedValue ResolveSymbolValue(const OperandEnv& env, const Operand& operand, LabelValue labels);
// Inline for a number, which nearly every value of a line is.
inline ResolvedValue ResolveValue(const OperandEnv& env, const Operand& operand, LabelValue labels) {
    if (!operand.isNumber || operand.noDigits) return ResolveSymbolValue(env, operand, labels);
    env.Mark(operand.token);
    return {static_cast<int32_t>(operand.number), kConstant};
}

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
ResolvedValue ResolveBranchValue(const OperandEnv& env, const TypedOperand& target);

// Shift count of a pointer initialiser; its errors keep the record's line.
int32_t ResolveShiftArgument(const SymbolLookup& symbols, errStruct& err, std::string_view text);

// The halves of a 32-bit value as the suffixes take them.
int32_t HighHalf(int32_t v);         // _hi: rounds for a sign-extended low half
int32_t HighHalfDirect(int32_t v);   // _hd
int32_t LowHalf(int32_t v);          // _lo

}  // namespace vexa
