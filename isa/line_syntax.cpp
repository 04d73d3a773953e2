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

TypedOperand ReadTypedOperand(std::string_view token) {
    TypedOperand typed;
    if (token.empty()) {
        typed.value = ReadOperand(token);  // a value that is missing reads as a number without digits
        return typed;
    }
    if (token.front() == '@') {
        typed.kind = OperandKind::Address;
        typed.value = ReadOperand(token.substr(1));
        return typed;
    }
    typed.value = ReadOperand(token);
    typed.reg = RegisterNumber(token);
    typed.kind = typed.reg >= 0 ? OperandKind::Register : typed.value.isNumber ? OperandKind::Number : OperandKind::Name;
    return typed;
}

TypedOperand NextTypedOperand(std::string_view& line, std::string_view text, int32_t textColumn) {
    const char* const before = line.data();
    const std::string_view token = NextToken(line);
    size_t open = 0;
    while (open < line.size() && line[open] == ' ') ++open;
    const bool offsetFirst = !token.empty() && open < line.size() && line[open] == '(';
    const bool baseOnly = !offsetFirst && !token.empty() && token.data() > before && token.data()[-1] == '(';
    if (!offsetFirst && !baseOnly) {
        TypedOperand typed = ReadTypedOperand(token);
        TokenPlace(text, textColumn, token, typed.column, typed.endColumn);
        return typed;
    }
    // offset(base) or (base): one operand from the offset, or the '(', to the ')'.
    TypedOperand typed;
    typed.kind = OperandKind::OffsetBase;
    if (offsetFirst) typed.value = ReadOperand(token);
    typed.base = offsetFirst ? NextToken(line) : token;
    typed.reg = RegisterNumber(typed.base);
    const char* const first = offsetFirst ? token.data() : token.data() - 1;
    const char* last = typed.base.data() + typed.base.size();
    if (!line.empty() && line.front() == ')') {
        ++last;
        line.remove_prefix(1);
    }
    TokenPlace(text, textColumn, std::string_view(first, static_cast<size_t>(last - first)), typed.column,
               typed.endColumn);
    return typed;
}

WrittenName ReadWrittenName(const SymbolLookup& symbols, const Operand& operand) {
    const std::string_view text = operand.token;
    if (const Symbol* symbol = symbols.Find(text)) return {text, Suffix::None, symbol};
    if (operand.suffix == Suffix::None) return {text, Suffix::None, nullptr};
    const std::string_view base = text.substr(0, text.size() - 3);
    return {base, operand.suffix, symbols.Find(base)};
}

ValueProbe ProbeValue(const SymbolLookup& symbols, uint32_t codeStart, const Operand& operand, const ValueRule& rule) {
    ValueProbe probe;
    if (rule.numbers && operand.isNumber) {
        probe.noDigits = operand.noDigits;
        probe.defined = true;
        probe.value = static_cast<int32_t>(operand.number);
        return probe;
    }
    const WrittenName name = rule.halves ? ReadWrittenName(symbols, operand)
                                         : WrittenName{operand.token, Suffix::None, symbols.Find(operand.token)};
    probe.name = name.base;
    probe.suffix = name.suffix;
    if (name.symbol == nullptr) return probe;
    probe.defined = true;
    probe.kind = name.symbol->kind;
    int32_t v = name.symbol->value;
    if (name.suffix == Suffix::None) {
        if (rule.labels == LabelValue::Address && probe.kind == kLabel) v = static_cast<int32_t>(LabelAddress(codeStart, v));
        probe.value = v;
        return probe;
    }
    if (rule.deferVariables && probe.kind == kVariable) {
        probe.deferred = true;
        probe.value = v;
        return probe;
    }
    if (rule.labels != LabelValue::WordIndex && probe.kind == kLabel) v = static_cast<int32_t>(LabelAddress(codeStart, v));
    v = ApplySuffix(name.suffix, v);
    // The sign that the shift of a high half keeps has no room in a place of
    // 16 bits or less: there a half is its 16 bits.
    if (rule.placeBytes < 4) v &= 0xFFFF;
    probe.value = v;
    probe.halved = true;
    return probe;
}

namespace {

// ProbeValue, raising "Number syntax error" for a number without digits and
// "Constant name is not define" for an unknown name.
ValueProbe Resolve(const OperandEnv& env, const Operand& operand, const ValueRule& rule) {
    env.Mark(operand.token);
    ValueProbe v = ProbeValue(env.symbols, env.codeStart, operand, rule);
    if (v.noDigits) env.Raise(&errStruct::valueError, 2);
    if (!v.defined) {
        env.err.subject.assign(v.name);
        env.Raise(&errStruct::constantError, 1);
    }
    if (!v.name.empty()) env.NoteUse(v.name);
    return v;
}

}  // namespace

ResolvedValue ResolveValue(const OperandEnv& env, std::string_view text, bool labelAddresses) {
    return ResolveValue(env, ReadOperand(text), labelAddresses ? LabelValue::HalvedAddress : LabelValue::WordIndex);
}

ResolvedValue ResolveValue(const OperandEnv& env, const Operand& operand, LabelValue labels) {
    const ValueProbe v = Resolve(env, operand, {labels});
    return {v.value, v.kind};
}

ResolvedValue ResolveDataValue(const OperandEnv& env, std::string_view text, uint32_t placeBytes) {
    const ValueProbe v = Resolve(env, ReadOperand(text), {LabelValue::Address, true, true, false, placeBytes});
    return {v.value, v.kind};
}

LayoutValue ResolveLayoutValue(const OperandEnv& env, const Operand& operand) {
    const ValueProbe v = Resolve(env, operand, {LabelValue::WordIndex, true, true, true});
    return {v.value, v.kind, v.deferred};
}

ProbedValue TryResolveValue(const SymbolLookup& symbols, const Operand& operand) {
    if (operand.token.empty()) return {};
    const ValueProbe v = ProbeValue(symbols, 0, operand, {});
    return {v.defined, v.value, v.kind, v.suffix != Suffix::None};
}

ResolvedValue ResolveBranchValue(const OperandEnv& env, std::string_view text) {
    const TypedOperand target = ReadTypedOperand(text);
    if (target.kind == OperandKind::Address) {
        ResolvedValue v = ResolveValue(env, target.value, LabelValue::WordIndex);
        // The checks of the target that follow are about the whole token.
        env.Mark(text);
        if (v.kind != kConstant) env.Raise(&errStruct::directiveError, 17);
        return {v.value, kAbsoluteTarget};
    }
    return ResolveValue(env, target.value, LabelValue::WordIndex);
}

int32_t ResolveShiftArgument(const SymbolLookup& symbols, errStruct& err, std::string_view text) {
    if (text.empty()) RaiseError(err, &errStruct::directiveError, 5, err.line, kBuildError);
    const ValueProbe v = ProbeValue(symbols, 0, text, {LabelValue::WordIndex, true, false});
    if (!v.defined) RaiseError(err, &errStruct::directiveError, 4, err.line, kBuildError);
    return v.value;
}

}  // namespace vexa
