#include "assembler/warnings.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string_view>

#include "assembler/build_result.h"
#include "assembler/constant_names.h"
#include "assembler/variable_index.h"
#include "assembler/work_split.h"
#include "isa/hex_text.h"
#include "isa/instruction_table.h"
#include "isa/line_syntax.h"
#include "isa/registers_keywords.h"

namespace vexa {
namespace {

// Bytes that a load or store moves, by row; 0 for rows that are none, and
// for the partial-word rows, whose width says nothing about the variable.
constexpr std::array<uint8_t, kInstructionCount> kAccessWidth = [] {
    std::array<uint8_t, kInstructionCount> w{};
    for (uint32_t row : {kRowLB, kRowLBU, kRowSB, kRowSZB}) w[row] = 1;
    for (uint32_t row : {kRowLH, kRowLHU, kRowSH, kRowSZH}) w[row] = 2;
    for (uint32_t row : {kRowLW, kRowSW, kRowSZW, kRowLWC2, kRowSWC2}) w[row] = 4;
    return w;
}();

// What the search reads of an instruction line, by row: the variable that
// a load or store names, and the '@' targets of a branch.
constexpr uint8_t kAccessRow = 1;
constexpr uint8_t kBranchRow = 2;
constexpr std::array<uint8_t, kInstructionCount> kSearchedRows = [] {
    std::array<uint8_t, kInstructionCount> rows{};
    for (uint32_t i = 0; i < kInstructionCount; ++i) {
        rows[i] = static_cast<uint8_t>((kAccessWidth[i] != 0 ? kAccessRow : 0) |
                                       (IsBranchRow(InstructionTable[i]) ? kBranchRow : 0));
    }
    return rows;
}();

// Rows whose first operand is the offset, with no register before it.
bool OffsetFirst(uint32_t row) { return row == kRowSZB || row == kRowSZH || row == kRowSZW; }

std::string_view TypeName(uint32_t type) {
    switch (type) {
        case kByteVariable: return "byte";
        case kWordVariable: return "word";
        case kDwordVariable: return "dword";
        default: return {};
    }
}

std::string Quoted(std::string_view name) {
    std::string quoted(1, '\'');
    quoted.append(name);
    quoted += '\'';
    return quoted;
}

std::string Address(uint32_t address) { return FormatHexWord(address, true); }

std::string Bytes(uint32_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

}  // namespace

// What the search of every module reads: the variables by name, as the
// passes indexed them once they were final, or indexed here after a build
// that failed before.
struct KnownVariables {
    explicit KnownVariables(const BuildResult& a)
        : records(a.variables),
          own(a.finalVariables ? nullptr : std::make_unique<const VariableIndex>(a.variables)),
          byName(a.finalVariables ? *a.finalVariables : *own) {
        for (const VariableRecord& v : a.variables) {
            // The offsets of encoded loads and stores are numbers or, in
            // (reg), register names: only such a variable can be one of them.
            if (!TypeName(v.type).empty() && (ParseHexNumber(v.name) || RegisterNumber(v.name) >= 0)) {
                encodedOffsetsMayNameVariables = true;
            }
        }
    }
    // The type of the first variable of that name; 0 for none.
    uint32_t TypeOf(std::string_view name) const {
        const size_t found = byName.Find(name);
        return found == VariableIndex::kNone ? 0 : records[found].type;
    }
    const std::vector<VariableRecord>& records;
    const std::unique_ptr<const VariableIndex> own;
    const VariableIndex& byName;
    bool encodedOffsetsMayNameVariables = false;
};

namespace {

class WarningFinder {
public:
    WarningFinder(const BuildResult& a, const KnownVariables& variables, bool complete)
        : a_(a), variables_(variables), complete_(complete) {}

    void Module(const SourceModule& module) {
        // The instruction statement before the current one, when it is a LUI
        // that a half of the current one may pair with.
        const Statement* lui = nullptr;
        for (const Statement& statement : module.statements) {
            switch (statement.kind) {
                case StatementKind::Label: LabelName(module, statement); continue;
                case StatementKind::Directive: DirectiveLine(module, statement); continue;
                case StatementKind::Words:
                    // Lines of registers and numbers: they name no variable, and
                    // no half pairs with a LUI across them.
                    lui = nullptr;
                    continue;
                case StatementKind::Instruction: break;
            }
            InstructionLine(module, statement, lui);
            lui = statement.index == kRowLUI ? &statement : nullptr;
        }
        for (const CodeHazard& h : module.hazards) Hazard(h, ModulePlace(module, h.moduleLine, h.column, h.length));
        // Loads and stores encoded when they were read: only a variable
        // whose name reads as a number can be named by their offsets.
        if (!variables_.encodedOffsetsMayNameVariables) return;
        for (const EncodedOffset& o : module.encodedOffsets) {
            if (kAccessWidth[o.row] != 0) {
                AccessWidth(o.row, module.TextOf(o), ModulePlace(module, o.moduleLine, o.column, o.length));
            }
        }
    }

    // The names of the variables, and where they lie against the code.
    void Variables() {
        for (const VariableRecord& v : a_.variables) NameReadsAsNumber(v.name, PlaceOf(v), "variable");
        for (const VariableRecord& v : a_.includedFiles) NameReadsAsNumber(v.name, PlaceOf(v), "variable");
        if (complete_) {
            VariablesOverCode();
            for (const VariableRecord& v : a_.variables) Misaligned(v);
        }
    }

    std::vector<BuildWarning> Take() { return std::move(warnings_); }

private:
    // An instruction line, or a directive (its row is then its keyword).
    struct Instruction {
        uint32_t row = 0;
        std::string_view operands;
        int32_t line = 0;
        int32_t textColumn = 0;  // of the operands in the line, from 0
        // The place of `token`, a view into the operands.
        SourcePlace At(std::string_view token) const {
            SourcePlace place{line, 0, 0};
            TokenPlace(operands, textColumn, token, place.column, place.endColumn);
            return place;
        }
    };

    static SourcePlace ModulePlace(const SourceModule& module, uint16_t moduleLine, uint16_t column, uint16_t length) {
        const int32_t first = column + 1;
        return {module.StoreLine(moduleLine), first, first + std::max<int32_t>(length, 1)};
    }

    static SourcePlace PlaceOf(const VariableRecord& v) { return {v.line, v.column, v.endColumn}; }

    void Add(SourcePlace place, std::string text, SourcePlace related = {}, std::string relatedText = {}) {
        warnings_.push_back({place, std::move(text), related, std::move(relatedText)});
    }

    void Hazard(const CodeHazard& h, SourcePlace place) {
        switch (h.kind) {
            case HazardKind::StackStep:
                Add(place, "ADDIU sp, sp moves the stack pointer by " + SignedHex(h.value) + " (" + std::to_string(h.value) +
                              " in decimal), which is not a multiple of 8; numbers are hexadecimal here");
                return;
            case HazardKind::JumpInDelaySlot:
                Add(place, "a jump or branch in the delay slot of the jump or branch before it does not run as "
                          "written; put a NOOP between them");
                return;
            case HazardKind::WrappingOffset:
                Add(place, "the branch offset " + SignedHex(h.value) + " is outside -0x8000 to 0x7FFF and is kept as its "
                              "low 16 bits, " + SignedHex(static_cast<int16_t>(h.value & 0xFFFF)) +
                              ", which branches elsewhere");
                return;
        }
    }

    static std::string SignedHex(int32_t value) {
        const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
        return std::string(value < 0 ? "-" : "") + "0x" + FormatHexValue(magnitude);
    }

    // A word or dword variable at an address that is not a multiple of its size.
    void Misaligned(const VariableRecord& v) {
        if (v.type != kWordVariable && v.type != kDwordVariable) return;
        const Symbol* symbol = a_.LookupSymbol(v.name);
        if (!symbol || symbol->kind != kVariable) return;
        const uint32_t address = static_cast<uint32_t>(symbol->value);
        if (address % v.size == 0) return;
        Add(PlaceOf(v), std::string(TypeName(v.type)) + " variable " + Quoted(v.name) + " lies at 0x" + Address(address) +
                        ", which is not a multiple of " + std::to_string(v.size) +
                        ": a load or store of its size there is an address error");
    }

    // string items: a backslash and a letter are two characters here.
    void StringEscapes(const Instruction& in) {
        const std::string_view text = in.operands;
        for (size_t i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != '\\' || std::string_view("ntr0abfve\\\"'x").find(text[i + 1]) == std::string_view::npos) continue;
            const std::string_view escape = text.substr(i, 2);
            Add(in.At(escape), "the string holds " + Quoted(escape) + ", which is the two characters '\\' and " +
                                   Quoted(escape.substr(1)) + " here: strings have no escapes");
            return;
        }
    }

    // A branch to an @ address that is not a word's.
    void AbsoluteTarget(const Instruction& in) {
        // Nearly every branch names a label: only a text with an '@' has a token that starts with one.
        if (in.operands.find('@') == std::string_view::npos) return;
        std::string_view rest = in.operands;
        for (std::string_view token = NextToken(rest); !token.empty(); token = NextToken(rest)) {
            if (token.front() != '@') continue;
            const ProbedValue target = TryResolveValue(a_.symbolTable, token.substr(1));
            if (target.resolved && target.kind == kConstant && target.value % 4 != 0) {
                Add(in.At(token), "the branch target " + Quoted(token) +
                                      " is not a multiple of 4: a branch goes to a word, so it lands elsewhere");
            }
        }
    }

    void NameReadsAsNumber(std::string_view name, SourcePlace place, std::string_view what) {
        const std::optional<uint32_t> number = ParseHexNumber(name);
        if (!number || name.empty()) return;
        Add(place, std::string(what) + " name " + Quoted(name) + " reads as the hexadecimal number 0x" +
                      FormatHexValue(*number) + " (" + std::to_string(*number) + "), so it can never be used: every " + Quoted(name) +
                      " in an operand is that number");
    }

    static Instruction LineOf(const SourceModule& module, const Statement& statement) {
        return {statement.index, module.TextOf(statement), module.StoreLine(statement), statement.textColumn};
    }

    void LabelName(const SourceModule& module, const Statement& statement) {
        const int32_t column = statement.column + 1;
        const SourcePlace place{module.StoreLine(statement), column, column + static_cast<int32_t>(statement.length)};
        NameReadsAsNumber(module.TextOf(statement), place, "label");
    }

    void DirectiveLine(const SourceModule& module, const Statement& statement) {
        if (statement.index == kConst || statement.index == kFaddr) ConstantNames(LineOf(module, statement));
        if (statement.index == kString) StringEscapes(LineOf(module, statement));
    }

    // Only loads and stores, branches and what follows a LUI can warn.
    void InstructionLine(const SourceModule& module, const Statement& statement, const Statement* lui) {
        const uint8_t rows = statement.index < kInstructionCount ? kSearchedRows[statement.index] : 0;
        const bool pairs = complete_ && lui != nullptr;
        if (rows == 0 && !pairs) return;
        const Instruction current = LineOf(module, statement);
        if ((rows & kAccessRow) != 0) AccessWidth(current);
        if ((rows & kBranchRow) != 0) AbsoluteTarget(current);
        if (pairs) HalvesPair(LineOf(module, *lui), current);
    }

    // const and faddr: each name defined.
    void ConstantNames(const Instruction& in) {
        FindConstantName(in.operands, [&](std::string_view name) {
            NameReadsAsNumber(name, in.At(name), "constant");
            return false;
        });
    }

    // The variable a load or store names in its offset, when it is one.
    void AccessWidth(const Instruction& in) {
        std::string_view rest = in.operands;
        if (!OffsetFirst(in.row)) NextToken(rest);
        const std::string_view offset = NextOffsetOperand(rest).value.token;
        AccessWidth(in.row, offset, in.At(offset));
    }

    void AccessWidth(uint32_t row, std::string_view offset, SourcePlace place) {
        const WrittenName written = ReadWrittenName(a_.symbolTable, offset);
        const uint32_t type = variables_.TypeOf(written.base);
        if (TypeName(type).empty()) return;
        const Symbol* symbol = a_.LookupSymbol(written.base);
        if (!symbol || symbol->kind != kVariable) return;
        const uint32_t width = kAccessWidth[row];
        if (width == type) return;
        const InstructionDef& def = InstructionTable[row];
        const VariableRecord& declared = variables_.records[variables_.byName.Find(written.base)];
        Add(place,
            std::string(def.name) + (IsStoreCode(def.code) ? " writes " : " reads ") + Bytes(width) + " of " +
                Quoted(written.base) + ", a " + std::string(TypeName(type)) + " variable of " + Bytes(type),
            PlaceOf(declared), Quoted(written.base) + " is declared here");
    }

    // The value of a symbol named whole, a label standing for its address.
    bool Value(std::string_view name, uint32_t& value) const {
        const ValueProbe probe = ProbeValue(a_.symbolTable, a_.layout.codeStart, name, {LabelValue::Address, true, false});
        if (!probe.defined || probe.name.empty()) return false;
        value = static_cast<uint32_t>(probe.value);
        return true;
    }

    // LUI r, X_hi then ORI or LI with X_lo, or LUI r, X_hd then an adding low half:
    // each pair builds another address when the low half has its top bit set.
    void HalvesPair(const Instruction& lui, const Instruction& next) {
        std::string_view luiRest = lui.operands;
        const std::string_view high = NextToken(luiRest);
        const std::string_view luiText = NextToken(luiRest);
        const WrittenName luiName = ReadWrittenName(a_.symbolTable, luiText);
        if (luiName.suffix != Suffix::Hi && luiName.suffix != Suffix::Hd) return;

        std::string_view rest = next.operands;
        std::string_view lowText;
        std::string_view base;
        const bool orLow = next.row == kRowORI || next.row == kRowLI;
        if (next.row == kRowORI || next.row == kRowADDIU || next.row == kRowADDI) {
            NextToken(rest);
            base = NextToken(rest);
            lowText = NextToken(rest);
        } else if (next.row == kRowLI || next.row == kRowLA) {
            // LI is ORI and LA is ADDIU with a half, on the register written
            // after the destination or else on the destination.
            base = NextToken(rest);
            lowText = NextToken(rest);
            if (RegisterNumber(lowText) >= 1) {
                base = lowText;
                lowText = NextToken(rest);
            }
        } else if (kAccessWidth[next.row] != 0 || (next.row >= kRowLB && next.row <= kRowSWR)) {
            if (!OffsetFirst(next.row)) NextToken(rest);
            const TypedOperand offset = NextOffsetOperand(rest);
            lowText = offset.value.token;
            base = offset.base;
        } else {
            return;
        }
        const WrittenName low = ReadWrittenName(a_.symbolTable, lowText);
        if (low.suffix != Suffix::Lo || low.base != luiName.base || base != high) return;
        uint32_t value = 0;
        if (!Value(low.base, value) || (value & 0x8000u) == 0) return;
        const bool wrong = orLow ? luiName.suffix == Suffix::Hi : luiName.suffix == Suffix::Hd;
        if (!wrong) return;
        const uint32_t upper = (value >> 16) + (luiName.suffix == Suffix::Hi ? 1u : 0u);
        const uint32_t made = orLow ? (upper << 16) | (value & 0xFFFFu)
                                    : (upper << 16) + static_cast<uint32_t>(static_cast<int16_t>(value & 0xFFFFu));
        const std::string_view mnemonic = InstructionTable[next.row].name;
        Add(next.At(lowText), "LUI with " + Quoted(luiText) + " and " +
                           std::string(mnemonic) + " with " + Quoted(lowText) + " make 0x" + Address(made) +
                           ", not 0x" + Address(value) + ": " +
                           (orLow ? "_hi counts on a low half that is added; pair " + std::string(mnemonic) + " with _hd"
                                  : std::string("the low half is added with its sign; pair it with _hi")),
            lui.At(luiText), "the LUI with " + Quoted(luiText) + " is here");
    }

    // Variables placed over the code that is written before them.
    void VariablesOverCode() {
        if (a_.layout.VariablesFollowCode() || a_.layout.variablesSize == 0 || a_.code.count == 0) return;
        const uint32_t codeBegin = PlainAddress(a_.layout.codeStart);
        const uint32_t codeEnd = codeBegin + 4u * a_.code.count;
        const uint32_t varBegin = PlainAddress(a_.layout.variablesStart);
        const uint32_t varEnd = varBegin + a_.layout.variablesSize;
        if (varBegin >= codeEnd || codeBegin >= varEnd) return;
        Add({}, "the variables at 0x" + Address(a_.layout.variablesStart) + " to 0x" +
                    Address(a_.layout.variablesStart + a_.layout.variablesSize) + " lie over the code at 0x" +
                    Address(a_.layout.codeStart) + " to 0x" + Address(a_.layout.codeStart + 4u * a_.code.count) +
                    ", and are written over it");
    }

    const BuildResult& a_;
    const KnownVariables& variables_;
    const bool complete_;
    std::vector<BuildWarning> warnings_;
};

}  // namespace

BuildWarning LabelNamedBeforeItIsDefined(std::string_view name, SourcePlace definition, SourcePlace firstUse) {
    const std::string_view base = name.substr(0, name.size() - 3);
    return {definition,
            "label " + Quoted(name) + " is named before it is defined: a line read before then cannot know the name "
            "and takes it for a half of " + Quoted(base) + ", one word without the label's address; define the label "
            "before its first use or give it a name that does not end in _lo, _hi or _hd",
            firstUse, Quoted(name) + " is named here before it is defined"};
}

ModuleWarnings::ModuleWarnings(const BuildResult& a, bool complete)
    : a_(a), complete_(complete), known_(std::make_unique<const KnownVariables>(a)), found_(a.modules.size()) {}

ModuleWarnings::~ModuleWarnings() = default;

void ModuleWarnings::Search(size_t module) {
    WarningFinder finder(a_, *known_, complete_);
    finder.Module(a_.modules[module]);
    found_[module] = finder.Take();
}

// The parts are put together in module order, so that the result is the same
// on any number of threads.
std::vector<BuildWarning> ModuleWarnings::Collect() const {
    std::vector<BuildWarning> warnings;
    for (const std::vector<BuildWarning>& part : found_) warnings.insert(warnings.end(), part.begin(), part.end());
    WarningFinder rest(a_, *known_, complete_);
    rest.Variables();
    for (BuildWarning& w : rest.Take()) warnings.push_back(std::move(w));
    warnings.insert(warnings.end(), a_.addressWarnings.begin(), a_.addressWarnings.end());
    std::stable_sort(warnings.begin(), warnings.end(),
                     [](const BuildWarning& x, const BuildWarning& y) { return x.place.line < y.place.line; });
    return warnings;
}

// The modules are searched side by side, unless the code pass has searched
// them already.
std::vector<BuildWarning> FindWarnings(const BuildResult& a, WorkPool* pool, bool complete) {
    if (complete && a.moduleWarnings) return a.moduleWarnings->Collect();
    ModuleWarnings search(a, complete);
    std::vector<std::exception_ptr> failures;
    ForEachItem(pool, a.modules.size(), [&](size_t m) { search.Search(m); }, failures);
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
    return search.Collect();
}

}  // namespace vexa
