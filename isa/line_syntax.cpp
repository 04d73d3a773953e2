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

ResolvedValue ResolveSymbolValue(const OperandEnv& env, const Operand& operand, LabelValue labels) {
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

ResolvedValue ResolveBranchValue(const OperandEnv& env, const TypedOperand& target) {
    if (target.kind == OperandKind::Address) {
        ResolvedValue v = ResolveValue(env, target.value, LabelValue::WordIndex);
        // The checks of the target that follow are about the whole token.
        env.Mark(target.token);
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
