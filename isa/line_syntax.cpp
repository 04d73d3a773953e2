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

// An instruction that sign-extends a low half with bit 15 set takes 0x10000 away, so the high half
// goes up by one to make up for it: 0x00018000 gives 2, and 0x20000 - 0x8000 is 0x18000 again.
int32_t HighHalf(int32_t v) { return (v >> 16) + ((v & 0xFFFF) >= 0x8000 ? 1 : 0); }
// The shift keeps the sign: 0x80010000 gives -0x7FFF and not 0x8001.
int32_t HighHalfDirect(int32_t v) { return v >> 16; }
int32_t LowHalf(int32_t v) { return v & 0xFFFF; }

namespace {

// ReadWrittenName for a name that is no symbol as a whole.
WrittenName HalfOf(const SymbolLookup& symbols, const Operand& operand) {
    const std::string_view text = operand.token;
    if (operand.suffix == Suffix::None) return {text, Suffix::None, nullptr};
    const std::string_view base = text.substr(0, text.size() - 3);
    return {base, operand.suffix, symbols.Find(base)};
}

// ProbeValue for a name as the rule reads it.
ValueProbe ProbeName(uint32_t codeStart, const WrittenName& name, const ValueRule& rule) {
    ValueProbe probe;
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

}  // namespace

WrittenName ReadWrittenName(const SymbolLookup& symbols, const Operand& operand) {
    if (const Symbol* symbol = symbols.Find(operand.token)) return {operand.token, Suffix::None, symbol};
    return HalfOf(symbols, operand);
}

ValueProbe ProbeValue(const SymbolLookup& symbols, uint32_t codeStart, const Operand& operand, const ValueRule& rule) {
    if (rule.numbers && operand.isNumber) {
        ValueProbe probe;
        probe.noDigits = operand.noDigits;
        probe.defined = true;
        probe.value = static_cast<int32_t>(operand.number);
        return probe;
    }
    const WrittenName name = rule.halves ? ReadWrittenName(symbols, operand)
                                         : WrittenName{operand.token, Suffix::None, symbols.Find(operand.token)};
    return ProbeName(codeStart, name, rule);
}

namespace {

// Raises "Number syntax error" for a number without digits and "Constant
// name is not define" for an unknown name; notes a name's use.
ValueProbe Checked(const OperandEnv& env, const ValueProbe& v) {
    if (v.noDigits) env.Raise(&errStruct::valueError, 2);
    if (!v.defined) {
        env.err.subject.assign(v.name);
        env.Raise(&errStruct::constantError, 1);
    }
    if (!v.name.empty()) env.NoteUse(v.name);
    return v;
}

// ProbeValue, placed at the operand and checked.
ValueProbe Resolve(const OperandEnv& env, const Operand& operand, const ValueRule& rule) {
    env.Mark(operand.token);
    return Checked(env, ProbeValue(env.symbols, env.codeStart, operand, rule));
}

// Most names that the passes resolve are symbols as written, without a half:
// such a name is looked up once, and placed and noted as Resolve would. For
// a number `symbol` is null and `name` false.
struct WholeName {
    const Symbol* symbol = nullptr;
    bool name = false;
};
// Kept apart: few builds note the uses, and the path of those that do not
// then saves no registers for it.
[[gnu::noinline]] void NoteWholeUse(const OperandEnv& env, std::string_view name) { env.NoteUse(name); }

WholeName FindWhole(const OperandEnv& env, const Operand& operand) {
    if (operand.isNumber) return {};
    const Symbol* symbol = env.symbols.Find(operand.token);
    if (symbol == nullptr) return {nullptr, true};
    env.Mark(operand.token);
    if (env.uses != nullptr) NoteWholeUse(env, operand.token);
    return {symbol, true};
}

// Resolve after FindWhole found no symbol: a name is then none as a whole.
ValueProbe ResolveRest(const OperandEnv& env, const Operand& operand, const WholeName& whole, const ValueRule& rule) {
    if (!whole.name) return Resolve(env, operand, rule);
    env.Mark(operand.token);
    return Checked(env, ProbeName(env.codeStart, HalfOf(env.symbols, operand), rule));
}

}  // namespace

ResolvedValue ResolveValue(const OperandEnv& env, std::string_view text, bool labelAddresses) {
    return ResolveValue(env, ReadOperand(text), labelAddresses ? LabelValue::HalvedAddress : LabelValue::WordIndex);
}

ResolvedValue ResolveSymbolValue(const OperandEnv& env, const Operand& operand, LabelValue labels) {
    const WholeName whole = FindWhole(env, operand);
    if (const Symbol* s = whole.symbol) {
        const bool address = labels == LabelValue::Address && s->kind == kLabel;
        return {address ? static_cast<int32_t>(LabelAddress(env.codeStart, s->value)) : s->value, s->kind};
    }
    const ValueProbe v = ResolveRest(env, operand, whole, {labels});
    return {v.value, v.kind};
}

ResolvedValue ResolveDataValue(const OperandEnv& env, std::string_view text, uint32_t placeBytes) {
    const ValueProbe v = Resolve(env, ReadOperand(text), {LabelValue::Address, true, true, false, placeBytes});
    return {v.value, v.kind};
}

namespace {

// ResolveLayoutValue for a name, or a number without digits.
[[gnu::noinline]] LayoutValue ResolveLayoutName(const OperandEnv& env, const Operand& operand) {
    const WholeName whole = FindWhole(env, operand);
    if (const Symbol* s = whole.symbol) return {s->value, s->kind, false};
    const ValueProbe v = ResolveRest(env, operand, whole, {LabelValue::WordIndex, true, true, true});
    return {v.value, v.kind, v.deferred};
}

}  // namespace

// Nearly every value that the reader resolves is a number: that path is kept
// apart from the names', so that it saves no registers.
LayoutValue ResolveLayoutValue(const OperandEnv& env, const Operand& operand) {
    if (!operand.isNumber || operand.noDigits) return ResolveLayoutName(env, operand);
    env.Mark(operand.token);
    return {static_cast<int32_t>(operand.number), kConstant, false};
}

namespace {

// TryResolveValue for a name that is no symbol as a whole.
[[gnu::noinline]] ProbedValue TryHalf(const SymbolLookup& symbols, const Operand& operand) {
    const ValueProbe v = ProbeName(0, HalfOf(symbols, operand), {});
    return {v.defined, v.value, v.kind, v.suffix != Suffix::None};
}

}  // namespace

ProbedValue TryResolveValue(const SymbolLookup& symbols, const Operand& operand) {
    if (operand.token.empty()) return {};
    if (operand.isNumber) return {true, static_cast<int32_t>(operand.number), kConstant, false};
    if (const Symbol* s = symbols.Find(operand.token)) return {true, s->value, s->kind, false};
    return TryHalf(symbols, operand);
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
