// Tokens and operand values.
#include "isa/line_syntax.h"

#include "isa/registers_keywords.h"
#include "isa/token_chars.h"

namespace vexa {

std::string_view FindRegisterToken(std::string_view operands, int32_t number) {
    for (std::string_view token = NextToken(operands); !token.empty(); token = NextToken(operands)) {
        if (RegisterNumber(token) == number) return token;
    }
    return {};
}

Suffix SuffixOf(std::string_view text) {
    if (text.size() <= 3) return Suffix::None;
    std::string_view s = text.substr(text.size() - 3);
    if (s == "_lo") return Suffix::Lo;
    if (s == "_hi") return Suffix::Hi;
    if (s == "_hd") return Suffix::Hd;
    return Suffix::None;
}

namespace {

int32_t ApplySuffix(Suffix suffix, int32_t v) {
    switch (suffix) {
        case Suffix::Lo: return LowHalf(v);
        case Suffix::Hi: return HighHalf(v);
        case Suffix::Hd: return HighHalfDirect(v);
        case Suffix::None: break;
    }
    return v;
}

}  // namespace

int32_t HighHalf(int32_t v) { return (v >> 16) + ((v & 0xFFFF) >= 0x8000 ? 1 : 0); }
int32_t HighHalfDirect(int32_t v) { return v >> 16; }
int32_t LowHalf(int32_t v) { return v & 0xFFFF; }

OffsetToken NextOffsetToken(std::string_view& line) {
    // As NextToken, counting the '(' skipped before the token and a ')' that ends it.
    int parentheses = 0;
    size_t start = 0;
    while (start < line.size() && IsLeadingSeparator(line[start])) {
        if (line[start] == '(') ++parentheses;
        ++start;
    }
    size_t end = start;
    while (end < line.size() && !EndsToken(line[end])) ++end;
    if (end < line.size() && line[end] == ')') ++parentheses;
    OffsetToken result{line.substr(start, end - start), false};
    result.baseOnly = parentheses == 2 && result.token.size() == 2;
    line.remove_prefix(end);
    return result;
}

namespace {

// What a label stands for in a value.
enum class LabelValue {
    WordIndex,       // its word index, whole or halved
    HalvedAddress,   // its word index, or a half of its address with a suffix
    Address,         // its address, whole or halved
};

struct Resolution {
    int32_t value = 0;
    int32_t kind = 0;
    bool deferred = false;
    bool halved = false;  // the value is a half that a suffix asked for
};

// ResolveValue; with `deferVariables`, a variable written with a suffix keeps
// its unsplit address and is reported as deferred. A name that is itself a
// symbol is that symbol, whatever it ends with.
Resolution Resolve(const OperandEnv& env, std::string_view text, LabelValue labels, bool deferVariables) {
    env.Mark(text);
    if (IsEmptyNumber(text)) env.Raise(&errStruct::valueError, 2);
    if (auto number = ParseHexNumber(text)) return {static_cast<int32_t>(*number), kConstant};
    if (const Symbol* symbol = env.Find(text)) {
        int32_t v = symbol->value;
        if (labels == LabelValue::Address && symbol->kind == kLabel) v = static_cast<int32_t>(LabelAddress(env.codeStart, v));
        return {v, symbol->kind};
    }
    const Suffix suffix = SuffixOf(text);
    if (suffix != Suffix::None) {
        if (const Symbol* base = env.Find(text.substr(0, text.size() - 3))) {
            int32_t v = base->value;
            if (deferVariables && base->kind == kVariable) return {v, kVariable, true};
            if (labels != LabelValue::WordIndex && base->kind == kLabel) {
                v = static_cast<int32_t>(LabelAddress(env.codeStart, v));
            }
            return {ApplySuffix(suffix, v), base->kind, false, true};
        }
    }
    env.err.subject.assign(suffix != Suffix::None ? text.substr(0, text.size() - 3) : text);
    env.Raise(&errStruct::constantError, 1);
}

}  // namespace

ResolvedValue ResolveValue(const OperandEnv& env, std::string_view text, bool labelAddresses) {
    Resolution v = Resolve(env, text, labelAddresses ? LabelValue::HalvedAddress : LabelValue::WordIndex, false);
    return {v.value, v.kind};
}

ResolvedValue ResolveDataValue(const OperandEnv& env, std::string_view text, uint32_t placeBytes) {
    Resolution v = Resolve(env, text, LabelValue::Address, false);
    // The sign that the shift of a high half keeps has no room in a place of
    // 16 bits or less: there a half is its 16 bits.
    if (v.halved && placeBytes < 4) v.value &= 0xFFFF;
    return {v.value, v.kind};
}

LayoutValue ResolveLayoutValue(const OperandEnv& env, std::string_view text) {
    Resolution v = Resolve(env, text, LabelValue::WordIndex, true);
    return {v.value, v.kind, v.deferred};
}

ProbedValue TryResolveValue(const SymbolLookup& symbols, std::string_view text) {
    if (text.empty()) return {};
    if (auto number = ParseHexNumber(text)) return {true, static_cast<int32_t>(*number), kConstant, false};
    if (const Symbol* symbol = symbols.Find(text)) return {true, symbol->value, symbol->kind, false};
    if (SuffixOf(text) == Suffix::None) return {};
    if (const Symbol* base = symbols.Find(text.substr(0, text.size() - 3))) return {true, base->value, base->kind, true};
    return {false, 0, 0, true};
}

ResolvedValue ResolveBranchValue(const OperandEnv& env, std::string_view text) {
    if (!text.empty() && text.front() == '@') {
        ResolvedValue v = ResolveValue(env, text.substr(1), false);
        // The checks of the target that follow are about the whole token.
        env.Mark(text);
        if (v.kind != kConstant) env.Raise(&errStruct::directiveError, 17);
        return {v.value, kAbsoluteTarget};
    }
    return ResolveValue(env, text, false);
}

int32_t ResolveShiftArgument(const SymbolLookup& symbols, errStruct& err, std::string_view text) {
    if (text.empty()) RaiseError(err, &errStruct::directiveError, 5, err.line, kBuildError);
    if (auto number = ParseHexNumber(text)) return static_cast<int32_t>(*number);
    if (const Symbol* symbol = symbols.Find(text)) return symbol->value;
    RaiseError(err, &errStruct::directiveError, 4, err.line, kBuildError);
}

}  // namespace vexa
