// Address pass: label definitions, the word index of every instruction, and
// the records of pseudo-instruction and load/store lines that name symbols,
// parsed here once. It visits only the labels and those lines: the reader
// counted the words of everything else, so a statement's word index is the
// module's first word, the words before it as read, and the second words of
// the queued lines before it.
#include <algorithm>
#include <unordered_map>

#include "assembler/build_run.h"
#include "assembler/load_delay.h"
#include "assembler/passes.h"
#include "assembler/statement_reader.h"
#include "assembler/warnings.h"
#include "isa/instruction_table.h"
#include "isa/line_syntax.h"
#include "isa/operand_rules.h"

namespace vexa {
namespace {

// Labels whose names end like a half (_lo, _hi, _hd). A line that this pass
// reads before such a label is defined cannot know the name yet and takes it
// for a half of the name without the suffix, in one word. Each one named so
// is warned about where it is defined.
class HalfNamedLabels {
public:
    explicit HalfNamedLabels(const BuildResult& a) : a_(a) {
        for (const SourceModule& module : a.modules) {
            for (const AddressStop& stop : module.addressStops) {
                const Statement& statement = module.statements[stop.statement];
                if (statement.kind != StatementKind::Label) continue;
                const std::string_view name = module.TextOf(statement);
                if (SuffixOf(name) == Suffix::None) continue;
                const int32_t column = statement.column + 1;
                const int32_t end = column + static_cast<int32_t>(name.size());
                labels_.emplace(name, Label{{module.StoreLine(statement), column, end}, {}});
            }
        }
    }

    // The names of a line as this pass reads them. The targets of BEQZ, BNEZ,
    // SKIP and SKIR wait for the code pass and are read as whole names there.
    void Read(const SourceModule& module, const Statement& statement) {
        if (labels_.empty()) return;
        const uint32_t kind = InstructionTable[statement.index].kind;
        if (kind == kPseudoBRZ || kind == kPseudoSKIP) return;
        std::string_view rest = module.TextOf(statement);
        for (std::string_view token = NextToken(rest); !token.empty(); token = NextToken(rest)) {
            if (ReadWrittenName(a_.symbolTable, token).suffix == Suffix::None) continue;
            const auto label = labels_.find(token);
            if (label == labels_.end() || label->second.firstUse.line >= 0) continue;
            SourcePlace& use = label->second.firstUse;
            use.line = module.StoreLine(statement);
            TokenPlace(module.TextOf(statement), statement.textColumn, token, use.column, use.endColumn);
        }
    }

    void Warn(std::vector<BuildWarning>& warnings) const {
        for (const auto& [name, label] : labels_) {
            if (label.firstUse.line >= 0) {
                warnings.push_back(LabelNamedBeforeItIsDefined(name, label.definition, label.firstUse));
            }
        }
    }

private:
    struct Label {
        SourcePlace definition;
        SourcePlace firstUse;  // line -1 while no line before it names it
    };
    const BuildResult& a_;
    std::unordered_map<std::string_view, Label> labels_;
};

}  // namespace

void AddressPass(BuildRun& run) {
    BuildResult& a = run.result;
    int32_t word = 0;  // the word index of the module's first instruction
    size_t labels = 0;
    for (const SourceModule& module : a.modules) labels += module.Labels();
    a.symbolTable.Reserve(a.symbolTable.size() + labels);
    HalfNamedLabels halfNamed(a);
    for (SourceModule& module : a.modules) {
        module.firstWord = static_cast<uint32_t>(word);
        // A queued line has one record or two; the reader made room for two.
        std::vector<InstructionRecord>& records = module.records;
        size_t made = 0;
        int32_t extra = 0;  // second words of the module's queued lines so far
        int32_t lastQueuedLoad = 0;
        // The module's; each queued line gives it its line, text and column.
        OperandEnv env{a.symbolTable, run.err, -1, a.layout.codeStart, kBuildError, {}, 0,
                       run.options.keepUses ? &module.uses : nullptr};
        for (const AddressStop& stop : module.addressStops) {
            const Statement& statement = module.statements[stop.statement];
            const int32_t here = word + static_cast<int32_t>(stop.wordsBefore) + extra;
            if (statement.kind == StatementKind::Label) {
                const std::string_view name = module.TextOf(statement);
                const int32_t column = statement.column + 1;
                const SourcePlace at{module.StoreLine(statement), column,
                                     column + std::max<int32_t>(static_cast<int32_t>(name.size()), 1)};
                if (!a.DefineNewLabel(name, here, at)) run.RaiseRedefinition(&errStruct::constantError, 3, at, name);
                ++a.labelCount;
                continue;
            }
            halfNamed.Read(module, statement);
            ClearLineMarks(run.err);
            const std::string_view text = module.TextOf(statement);
            run.err.column = statement.column + 1;
            run.err.endColumn = run.err.column + static_cast<int32_t>(InstructionTable[statement.index].name.size());
            env.line = module.StoreLine(statement);
            env.text = text;
            env.textColumn = statement.textColumn;
            InstructionRecord record;
            InstructionRecord lui;
            const bool twoWords = ParseOperands(env, statement.index, text, BuildContext(here, 0), record, lui);
            if (HasMarks(run.err)) env.ThrowMarked(kBuildError);
            if (twoWords) {
                records[made++] = lui;
                ++extra;
            }
            records[made++] = record;
            lastQueuedLoad = LoadedBy(record);
        }
        records.resize(made);
        a.instructionLines += module.instructionLines;
        a.extraWords += module.runExtraWords + static_cast<uint32_t>(extra);
        module.exitLoad = module.lastWordQueued ? lastQueuedLoad : module.readExitLoad;
        word += static_cast<int32_t>(module.readWords) + extra;
    }
    halfNamed.Warn(a.addressWarnings);
}

}  // namespace vexa
