// The operand rules themselves, inline so that the reader of the lines that
// name no symbol (AloneLineReader) is compiled with them where it is used;
// ParseOperands (operand_rules.cpp) is the same rules for every other caller.
#pragma once

#include <array>

#include "isa/instruction_table.h"
#include "isa/line_syntax.h"
#include "isa/operand_rules.h"
#include "isa/pseudo_forms.h"
#include "isa/registers_keywords.h"
#include "isa/word_encoder.h"

namespace vexa {
namespace line_rules {

// The register count of each row (RegisterCount), looked up once for each
// line; the words of the lines read without symbols take theirs from it too.
inline constexpr std::array<uint8_t, kInstructionCount> kRegisterCounts = [] {
    std::array<uint8_t, kInstructionCount> counts{};
    for (size_t i = 0; i < kInstructionCount; ++i) counts[i] = static_cast<uint8_t>(RegisterCount(InstructionTable[i]));
    return counts;
}();

inline constexpr int32_t kZr = 0;
inline constexpr int32_t kAt = 1;

// The value rule of SUBI, SUBIU, SREG, LREG, SRET, LRET, SPSU and SPSD: the
// field that the value becomes, or the error of the first check it fails.
inline int32_t PseudoValueField(const OperandEnv& env, uint32_t kind, int32_t v) {
    int32_t field = 0;
    switch (PseudoValueRule(kind, v, field)) {
        case PseudoValueFault::None: break;
        case PseudoValueFault::TooLarge: env.Raise(&errStruct::valueError, 4);
        case PseudoValueFault::NotMultipleOf4: env.Raise(&errStruct::evenError, 3);
        case PseudoValueFault::Negative: env.Raise(&errStruct::valueError, 6);
    }
    return field;
}

// The state of one line being parsed: each operand is read once, when its
// place in the line comes, into a typed operand that the rules consume.
struct LineParser {
    const OperandEnv& env;
    const InstructionDef& row;
    std::string_view ops;
    const OperandContext& ctx;
    InstructionRecord& rec;
    InstructionRecord& extra;
    std::string_view* offsetToken;

    // Inline where the rules read each operand, so that what a place does not
    // use of the typed operand is not computed there.
    [[gnu::always_inline]] TypedOperand Next() { return NextTypedOperand(ops, env.text, env.textColumn); }
    // A register operand: `token` as written and the register it names.
    [[gnu::always_inline]] int32_t Register(std::string_view token, int32_t number) {
        if (number >= 0) return CountRegister(number, env.err, env.line);
        // The first register fault of a line keeps its place.
        const bool marked = HasRegisterMarks(env.err);
        CountRegister(number, env.err, env.line);
        if (!marked) env.MarkAlways(token);
        return number;
    }
    [[gnu::always_inline]] int32_t Register(const TypedOperand& operand) {
        return Register(operand.token, operand.reg);
    }
    [[gnu::always_inline]] int32_t Register() { return Register(Next()); }

    // True for a name where the environment's names wait (namesWait): the
    // lookup is asked for it, which notes it, and its value is not resolved.
    [[gnu::always_inline]] bool NameWaits(const Operand& value) const {
        if (!env.namesWait || value.isNumber) return false;
        env.Find(value.token);
        return true;
    }

    // A value operand; labels written with a suffix stand for their address
    // where `labelAddresses` asks for it (build only).
    [[gnu::always_inline]] ResolvedValue Value(const TypedOperand& operand, bool labelAddresses = false) {
        if (NameWaits(operand.AsValue())) return {};
        return ResolveValue(env, operand.AsValue(),
                            ctx.build && labelAddresses ? LabelValue::HalvedAddress : LabelValue::WordIndex);
    }
    [[gnu::always_inline]] ResolvedValue Value(bool labelAddresses = false) { return Value(Next(), labelAddresses); }
    // The value of SUBI, SUBIU, SREG, LREG, SRET, LRET, SPSU and SPSD: a
    // variable, whole or halved, waits until its address is final.
    void PseudoValue(const TypedOperand& operand) {
        if (ctx.build) {
            const Operand value = operand.AsValue();
            if (NameWaits(value)) return;
            LayoutValue v = ResolveLayoutValue(env, value);
            if (v.deferred || v.kind == kVariable) {
                MakePending(rec, value, kFixPseudoValue);
                return;
            }
            rec.op3 = PseudoValueField(env, row.kind, v.value);
            return;
        }
        rec.op3 = PseudoValueField(env, row.kind, Value(operand).value);
    }

    void Immediate16(int32_t v) { CheckImmediate16(env, v); }

    // Branch target of the branch shapes, BEQZ, BNEZ, SKIP and SKIR.
    int32_t BranchTarget(const TypedOperand& target) {
        if (!ctx.build) {
            int32_t v = Value(target).value;
            Immediate16(v);
            return v;
        }
        if (target.kind != OperandKind::Address && NameWaits(target.value)) return 0;
        ResolvedValue v = ResolveBranchValue(env, target);
        return ComputeBranchOffset(env, v.value, v.kind, ctx.wordIndex, ctx.patchAddress);
    }

    // A pseudo-instruction's target that names a label further down waits
    // for the code pass.
    void PseudoBranchTarget(const TypedOperand& target) {
        if (ctx.build && target.kind != OperandKind::Missing && target.kind != OperandKind::Address) {
            if (NameWaits(target.value) || !TryResolveValue(env.symbols, target.value).resolved) {
                MakePending(rec, target.value, kFixBranch);
                return;
            }
        }
        rec.op3 = BranchTarget(target);
    }

    static void MakePending(InstructionRecord& r, const Operand& operand, uint8_t fixup) {
        r.pending = true;
        r.operand = operand;
        r.fixup = fixup;
        r.op3 = 0;
    }

    void JumpTarget(const TypedOperand& target) {
        ResolvedValue v = Value(target);
        if (!ctx.build) {
            rec.op3 = v.value % 4 == 0 ? v.value / 4 : -1;
        } else if (v.kind == kVariable) {
            env.Raise(&errStruct::valueError, 5);
        } else if (v.kind == kLabel) {
            rec.op3 = static_cast<int32_t>(LabelAddress(env.codeStart, v.value) / 4);
        } else if (v.value % 4 == 0) {
            rec.op3 = v.value / 4;
        } else {
            env.err.kind = kBuildError;
            env.err.evenError = 1;
            env.err.line = env.line;
            rec.op3 = v.value;
        }
        CheckJumpTarget(env, rec.op3);
    }

    // The extra LUI of a two-word form writes the line's base register.
    void TwoWordForm() {
        InstructionRecord& lui = extra;
        lui.Reset();
        lui.index = kRowLUI;
        lui.regcount = 1;
        lui.op1 = rec.op2;
        lui.pending = rec.pending;
        lui.operand = rec.operand;
        lui.fixup = row.syntax == kShapePseudo ? kFixSplitAddress : kFixSplitValue;
    }
    void KnownSplit(int32_t v, bool isLi) {
        TwoWordForm();
        SplitValue(v, isLi, extra.op3, rec.op3);
    }
    void PendingSplit(const Operand& operand) {
        MakePending(rec, operand, kFixNone);
        TwoWordForm();
    }

    bool Native();
    bool LoadStore();
    bool Pseudo();
    bool LoadImmediate(const TypedOperand& second);
    void Subtract(const TypedOperand& second);
    void Fill(int32_t& field, PseudoSource source, const PseudoForm& form, const TypedOperand& second,
              const TypedOperand& operand);
};

inline bool LineParser::Native() {
    switch (row.syntax) {
        case kNoOperands: break;
        case kShapeR: rec.op1 = Register(); break;
        case kShapeRR:
            rec.op1 = Register();
            rec.op2 = Register();
            break;
        case kShapeRRR:
            rec.op1 = Register();
            rec.op2 = Register();
            rec.op3 = Register();
            break;
        case kShapeRI16:
            rec.op1 = Register();
            rec.op3 = Value(true).value;
            Immediate16(rec.op3);
            break;
        case kShapeRRU5:
            rec.op1 = Register();
            rec.op2 = Register();
            rec.op3 = Value(true).value;
            CheckUpperBound(env, rec.op3, 0x1F);
            break;
        case kShapeRRI16:
            rec.op1 = Register();
            rec.op2 = Register();
            rec.op3 = Value(true).value;
            Immediate16(rec.op3);
            break;
        case kShapeJump: JumpTarget(Next()); break;
        case kShapeU20:
            rec.op3 = Value().value;
            CheckUpperBound(env, rec.op3, 0xFFFFF);
            break;
        case kShapeU25:
            rec.op3 = Value().value;
            CheckUpperBound(env, rec.op3, 0x1FFFFFF);
            break;
        case kShapeRRBranch:
            rec.op1 = Register();
            rec.op2 = Register();
            rec.op3 = BranchTarget(Next());
            break;
        case kShapeRBranch:
            rec.op1 = Register();
            rec.op3 = BranchTarget(Next());
            break;
        default: break;
    }
    return false;
}

inline bool LineParser::LoadStore() {
    const bool zeroStore = row.kind == kPseudoSZX;
    if (!zeroStore) rec.op1 = Register();
    if (!ctx.build) {
        // The generator takes the offset and the base as the next two tokens.
        rec.op3 = Value().value;
        rec.op2 = Register();
        CheckUpperBound(env, rec.op3, 0xFFFF);
        return false;
    }
    const TypedOperand offset = NextOffsetOperand(ops, env.text, env.textColumn);
    if (offsetToken != nullptr) *offsetToken = offset.value.token;
    if (offset.BaseAlone()) {
        rec.op3 = 0;
        rec.op2 = Register(offset.base, offset.reg);
        return false;
    }
    const Operand& value = offset.value;
    if (NameWaits(value)) {
        MakePending(rec, value, kFixValue);
        return false;
    }
    LayoutValue v = ResolveLayoutValue(env, value);
    const bool baseGiven = offset.kind == OperandKind::OffsetBase || zeroStore;
    rec.op2 = baseGiven ? Register(offset.base, offset.reg) : rec.op1;

    const bool pendingAddress = v.kind == kVariable && !v.deferred;
    const bool large = !pendingAddress && !v.deferred && (v.value > 0xFFFF || v.value < -0x10000);
    // A store without a base register would have its own register overwritten
    // by the LUI: the two-word form addresses through at instead.
    if ((pendingAddress || large) && !baseGiven && IsStoreCode(row.code)) rec.op2 = kAt;
    if (pendingAddress) {
        PendingSplit(value);
        return true;
    }
    if (v.deferred) {
        MakePending(rec, value, kFixValue);
        return false;
    }
    if (large) {
        KnownSplit(v.value, false);
        return true;
    }
    rec.op3 = v.value;
    return false;
}

// LI and LA.
inline bool LineParser::LoadImmediate(const TypedOperand& second) {
    const bool isLi = row.kind == kPseudoLI;
    int32_t base = ProbeRegister(second.reg, env.err);
    const bool baseGiven = ctx.build ? base >= 1 : base >= 0;
    TypedOperand written = second;
    if (baseGiven) {
        rec.op2 = base;
        written = Next();
        // LI t0, a0: the register a0 is the base, and the value is missing.
        if (written.kind == OperandKind::Missing) {
            env.MarkAlways(second.token);
            env.err.subject.assign(second.token);
            env.Raise(&errStruct::valueError, 2);
        }
    }
    if (!ctx.build) {
        rec.op3 = Value(written).value;
        if ((static_cast<uint32_t>(rec.op3) & 0xFFFF0000u) != 0) env.Raise(&errStruct::valueError, 4);
        return false;
    }
    const Operand value = written.AsValue();
    if (NameWaits(value)) {
        MakePending(rec, value, kFixAddressValue);
        return false;
    }
    ProbedValue probe = TryResolveValue(env.symbols, value);
    const bool label = probe.resolved && probe.kind == kLabel;
    if (!baseGiven) rec.op2 = rec.op1;  // the two-word forms and suffixed values use the destination as base
    if ((!probe.resolved || label) && probe.suffix) {
        MakePending(rec, value, kFixAddressValue);
        return false;
    }
    if (!probe.resolved || label) {
        PendingSplit(value);
        return true;
    }
    LayoutValue v = ResolveLayoutValue(env, value);
    if (v.kind == kVariable) {
        if (v.deferred) {
            MakePending(rec, value, kFixAddressValue);
            return false;
        }
        PendingSplit(value);
        return true;
    }
    if (v.value > 0xFFFF || v.value < -0x10000) {
        KnownSplit(v.value, isLi);
        return true;
    }
    rec.op3 = v.value;
    if (!baseGiven && !probe.suffix) rec.op2 = kZr;
    return false;
}

// SUBI and SUBIU: a source register may come before the value.
inline void LineParser::Subtract(const TypedOperand& second) {
    const int32_t source = ProbeRegister(second.reg, env.err);
    if (source >= 0) {
        rec.op2 = source;
        PseudoValue(Next());
        return;
    }
    rec.op2 = rec.op1;
    PseudoValue(second);
}

// A field of a pseudo-instruction's word as its form says; `operand` is the
// operand that a value, a branch target or a register without the first
// register reads.
inline void LineParser::Fill(int32_t& field, PseudoSource source, const PseudoForm& form, const TypedOperand& second,
                      const TypedOperand& operand) {
    switch (source) {
        case PseudoSource::Zero:
        case PseudoSource::Sp:
        case PseudoSource::Ra: field = FixedRegister(source); break;
        case PseudoSource::First:
            if (!form.firstRegister) field = Register(operand);
            break;
        case PseudoSource::Second: field = Register(second); break;
        case PseudoSource::SecondOrFirst:
            field = second.kind == OperandKind::Missing ? rec.op1 : Register(second);
            break;
        case PseudoSource::Constant: field = form.constant; break;
        case PseudoSource::Value: PseudoValue(operand); break;
        case PseudoSource::Branch: PseudoBranchTarget(operand); break;
        case PseudoSource::Rule: break;
    }
}

inline bool LineParser::Pseudo() {
    const uint32_t kind = row.kind;
    const PseudoForm& form = FormOfPseudo(kind);
    TypedOperand second;
    if (form.firstRegister) {
        rec.op1 = Register();
        second = Next();
        if (HasMarks(env.err)) env.ThrowMarked(env.errorKind);
    }
    if (kind == kPseudoLI || kind == kPseudoLA) return LoadImmediate(second);
    if (kind == kPseudoSUBI) {
        Subtract(second);
        return false;
    }
    if (form.op1 == PseudoSource::Rule) env.Raise(&errStruct::instructionError, 4);
    const TypedOperand operand = form.firstRegister ? second : Next();
    Fill(rec.op1, form.op1, form, second, operand);
    Fill(rec.op2, form.op2, form, second, operand);
    Fill(rec.op3, form.op3, form, second, operand);
    return false;
}

inline bool ParseLine(const OperandEnv& env, uint32_t index, std::string_view operands, const OperandContext& context,
                      InstructionRecord& rec, InstructionRecord& extra, std::string_view* offsetToken) {
    const InstructionDef& row = InstructionTable[index];
    rec.index = index;
    rec.regcount = kRegisterCounts[index];
    LineParser parser{env, row, operands, context, rec, extra, offsetToken};
    if (row.syntax == kShapePseudo) return parser.Pseudo();
    if (row.syntax == kShapeLoadStore) return parser.LoadStore();
    return parser.Native();
}

}  // namespace line_rules

inline bool AloneLineReader::Read(uint32_t index, std::string_view operands, InstructionRecord& rec,
                                  InstructionRecord& extra, bool& twoWords, std::string_view& offsetToken) {
    twoWords = false;
    // A row that takes no operands has nothing to read.
    if (InstructionTable[index].syntax == kNoOperands) {
        rec.index = index;
        rec.regcount = 0;
        return true;
    }
    lookup_.asked = false;
    scratch_.regIndex = 0;
    try {
        twoWords = line_rules::ParseLine(env_, index, operands, BuildContext(0, 0), rec, extra, &offsetToken);
    } catch (const errStruct&) {
        scratch_.Reset();
        return false;
    }
    // A mark that the rules leave without raising sets the record's kind
    // (CountRegister, the jump target's evenError): one field tells them all.
    if (scratch_.kind != 0) {
        scratch_.Reset();
        return false;
    }
    return !lookup_.asked && !rec.pending;
}

}  // namespace vexa
