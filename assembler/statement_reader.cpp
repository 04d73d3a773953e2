// Reading a module's lines into statements: leading spaces, blank and comment
// lines, keywords, labels, mnemonics, and the words of lines without symbols.
#include "assembler/statement_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "assembler/line_words.h"
#include "isa/byte_flags.h"
#include "isa/mnemonic_index.h"
#include "isa/registers_keywords.h"

namespace vexa {

namespace {

// What LineEnd finds on the way: whether an '@' comes before the LF, so that
// the encoder need not look for an absolute target in a line that has none,
// and, when the line's first sixteen bytes tell it, how many bytes come
// before its first space or its end (the length of its mnemonic's name).
struct LineFacts {
    static constexpr size_t kUnknownName = SIZE_MAX;
    bool holdsAt = false;
    size_t nameLength = kUnknownName;
};

#if defined(__SSE2__)
// The bytes of the chunk that equal `c`, one bit each.
inline uint32_t BytesEqual(__m128i chunk, char c) {
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(c))));
}
// The sixteen bytes at `p`.
inline __m128i Chunk16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
#endif

// The LF that ends the line starting at `p`, or `end`. Lines are short, so
// this looks at sixteen bytes at a time itself (where the processor compares
// as many at once; nearly every line ends in its first chunk) instead of
// calling memchr for each of them. Eight bytes at a time (ByteFlags)
// otherwise, and near the end of the text.
inline const char* LineEnd(const char* p, const char* const end, LineFacts& facts) {
    facts = LineFacts{};
#if defined(__SSE2__)
    if (end - p >= 16) {
        // The first chunk starts the line: its spaces tell the name's length.
        const __m128i chunk = Chunk16(p);
        const uint32_t lf = BytesEqual(chunk, '\n');
        const uint32_t at = BytesEqual(chunk, '@');
        const uint32_t spaces = BytesEqual(chunk, ' ');
        // A name of sixteen bytes or more is no mnemonic's, so 16 serves as
        // its length when the chunk holds neither space nor LF.
        facts.nameLength = static_cast<size_t>(std::countr_zero(spaces | lf | 0x10000u));
        if (lf != 0) {
            // Seldom any '@' at all: the positions are compared only then.
            facts.holdsAt = at != 0 && std::countr_zero(at) < std::countr_zero(lf);
            return p + std::countr_zero(lf);
        }
        facts.holdsAt = at != 0;
        p += 16;
    }
    while (end - p >= 16) {
        const __m128i chunk = Chunk16(p);
        const uint32_t lf = BytesEqual(chunk, '\n');
        const uint32_t at = BytesEqual(chunk, '@');
        if (lf != 0) {
            facts.holdsAt = facts.holdsAt || (at != 0 && std::countr_zero(at) < std::countr_zero(lf));
            return p + std::countr_zero(lf);
        }
        facts.holdsAt = facts.holdsAt || at != 0;
        p += 16;
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        while (end - p >= 8) {
            uint64_t chunk = 0;
            std::memcpy(&chunk, p, sizeof chunk);
            const uint64_t lf = ByteFlags(chunk, '\n');
            const uint64_t at = ByteFlags(chunk, '@');
            if (lf != 0) {
                facts.holdsAt = facts.holdsAt || (at != 0 && std::countr_zero(at) < std::countr_zero(lf));
                return p + std::countr_zero(lf) / 8;
            }
            facts.holdsAt = facts.holdsAt || at != 0;
            p += 8;
        }
    }
    for (; p < end && *p != '\n'; ++p) facts.holdsAt = facts.holdsAt || *p == '@';
    return p;
}

struct Reader {
    SourceModule& module;
    bool keepWordLines;
    WordRun run;
    uint32_t runLine = 0;
    uint16_t runColumn = 0;  // of the operands of the run's first line
    uint16_t runMnemonicColumn = 0;  // and of its mnemonic, of this length
    uint8_t runMnemonicLength = 0;
    bool inRun = false;
    uint32_t lastLoad = 0;  // the register that the last word of the run loads
    // The register that the last word read so far in the module loads (0
    // for none), and where that load is.
    uint32_t pendingLoad = 0;
    DelayPlace loadPlace = {};
    const char* lineStart = nullptr;  // the first byte of the line being read
    LineEncoder encoder{};

    uint16_t ColumnOf(const char* p) const {
        return static_cast<uint16_t>(std::min<ptrdiff_t>(p - lineStart, UINT16_MAX));
    }

    // Inline at each of its few callers, where the kind is known (g++ would
    // otherwise keep it apart, at a call for every statement).
    [[gnu::always_inline]] void Add(uint32_t line, std::string_view text, StatementKind kind, uint32_t index,
                                    const char* start) {
        EndRun();
        const uint32_t offset = static_cast<uint32_t>(module.texts.size());
        module.texts.append(text);
        const uint32_t statement = static_cast<uint32_t>(module.statements.size());
        module.statements.push_back({offset, static_cast<uint32_t>(text.size()), static_cast<uint16_t>(line), kind,
                                     static_cast<uint8_t>(index), ColumnOf(start),
                                     text.empty() ? ColumnOf(start) : ColumnOf(text.data())});
        if (kind == StatementKind::Directive) {
            module.directives.push_back(statement);
            return;
        }
        if (kind == StatementKind::Label) {
            module.addressStops.push_back({statement, module.readWords});
            return;
        }
        // An instruction line (runs are added by EndRun).
        ++module.instructionLines;
        module.lastWordQueued = index != kEndMarkerIndex && TakesQueuedRecord(index);
        pendingLoad = module.lastWordQueued ? PredictedLoad(index, text) : 0;
        if (pendingLoad != 0) NoteLoad(line, index, start);
        if (module.lastWordQueued) {
            ++module.queuedLines;
            module.addressStops.push_back({statement, module.readWords});
        } else {
            module.readExitLoad = 0;
        }
        ++module.readWords;
    }

    // The register that a queued line's last word loads, as the address
    // pass will read it: a load's first register (ra for LRET). A name that
    // is no register is a fault that the address pass reports first.
    static uint32_t PredictedLoad(uint32_t row, std::string_view operands) {
        const InstructionDef& def = InstructionTable[row];
        if (!LoadsWithDelay(def)) return 0;
        if (def.kind == kPseudoLRET) return 31;
        const int32_t reg = RegisterNumber(NextToken(operands));
        return reg > 0 ? static_cast<uint32_t>(reg) : 0;
    }

    void NoteLoad(uint32_t line, uint32_t row, const char* mnemonic) {
        loadPlace.loadLine = static_cast<uint16_t>(line);
        loadPlace.loadColumn = ColumnOf(mnemonic);
        loadPlace.loadLength = static_cast<uint8_t>(InstructionTable[row].name.size());
    }

    void EndRun() {
        if (!inRun) return;
        run.exitLoad = static_cast<uint8_t>(lastLoad);
        pendingLoad = lastLoad;
        if (lastLoad != 0) {
            DelayPlace exit = loadPlace;
            exit.loaded = static_cast<uint8_t>(lastLoad);
            module.exitLoads.push_back(exit);
        }
        run.words = static_cast<uint16_t>(module.words.size() - run.firstWord);
        module.statements.push_back({static_cast<uint32_t>(module.runs.size()), runMnemonicLength,
                                     static_cast<uint16_t>(runLine), StatementKind::Words, 0, runMnemonicColumn,
                                     runColumn});
        module.runs.push_back(run);
        inRun = false;
        module.readWords += run.words;
        module.instructionLines += run.lines;
        module.runExtraWords += run.words - run.lines;
        module.readExitLoad = run.exitLoad;
        module.lastWordQueued = false;
    }

    void AddWords(uint32_t line, uint32_t row, const LineWords& words, std::string_view operands, const char* mnemonic) {
        if (!inRun) {
            run = WordRun{};
            run.firstWord = static_cast<uint32_t>(module.words.size());
            run.firstUses = words.uses[0];
            runLine = line;
            runColumn = ColumnOf(operands.data());
            runMnemonicColumn = ColumnOf(mnemonic);
            runMnemonicLength = static_cast<uint8_t>(InstructionTable[row].name.size());
            if (module.readWords == 0) {
                module.firstRunText = static_cast<uint32_t>(module.texts.size());
                module.firstRunTextLength = static_cast<uint16_t>(std::min<size_t>(operands.size(), UINT16_MAX));
                module.texts.append(operands.substr(0, module.firstRunTextLength));
            }
            inRun = true;
            // The word before the run, of a queued line or of a run before a
            // directive, is known: a fault at the first word is found here.
            lastLoad = pendingLoad;
        }
        // The run's fault is its first word that names the register that the
        // word before it loads (lastLoad is 0 at the run's start).
        for (uint32_t i = 0; i < words.count; ++i) {
            if (lastLoad != 0 && ((words.uses[i] >> lastLoad) & 1u) != 0 && run.faultLine < 0) {
                run.faultLine = static_cast<int16_t>(line);
                const std::string_view token = FindRegisterToken(operands, static_cast<int32_t>(lastLoad));
                DelayPlace fault = loadPlace;
                fault.moduleLine = static_cast<uint16_t>(line);
                fault.column = ColumnOf(token.empty() ? operands.data() : token.data());
                fault.length = static_cast<uint16_t>(std::min<size_t>(token.size(), UINT16_MAX));
                fault.loaded = static_cast<uint8_t>(lastLoad);
                module.delayFaults.push_back(fault);
            }
            const bool jumps = IsJumpOrBranchWord(words.word[i]);
            const bool first = module.words.size() == run.firstWord;
            if (jumps && first) run.jumps |= kFirstJumps;
            if (jumps && !first && (run.jumps & kLastJumps) != 0) {
                Hazard(line, HazardKind::JumpInDelaySlot, 0, {mnemonic, InstructionTable[row].name.size()});
            }
            run.jumps = static_cast<uint8_t>(jumps ? run.jumps | kLastJumps : run.jumps & ~kLastJumps);
            if (row == kRowADDIU && IsStackStepWord(words.word[i]) && (words.word[i] & 7u) != 0) {
                Hazard(line, HazardKind::StackStep, static_cast<int16_t>(words.word[i] & 0xFFFFu),
                       HazardOperand(operands));
            }
            lastLoad = words.loads[i];
            if (lastLoad != 0) NoteLoad(line, row, mnemonic);
            module.words.push_back(words.word[i]);
            if (keepWordLines) module.wordLines.push_back(static_cast<uint16_t>(line));
        }
        if (words.wrappingOffset != 0) {
            Hazard(line, HazardKind::WrappingOffset, words.wrappingOffset, HazardOperand(operands));
        }
        ++run.lines;
    }

    // `token` is a view into the line.
    void Hazard(uint32_t line, HazardKind kind, int32_t value, std::string_view token) {
        module.hazards.push_back({static_cast<uint16_t>(line), kind, value, ColumnOf(token.data()),
                                  static_cast<uint16_t>(std::min<size_t>(token.size(), UINT16_MAX))});
    }

    // The offset token of an encoded load or store, as the encoder cut it.
    void KeepOffset(uint32_t line, uint32_t row, std::string_view token) {
        module.encodedOffsets.push_back({static_cast<uint32_t>(module.texts.size()), static_cast<uint16_t>(token.size()),
                                         static_cast<uint16_t>(line), static_cast<uint8_t>(row),
                                         token.data() != nullptr ? ColumnOf(token.data()) : uint16_t{0}});
        module.texts.append(token);
    }

    // Most lines start with a mnemonic: that case is kept small, so that it
    // is part of the reader's loop (inlined there whatever g++ estimates of
    // its size), and the rest is read apart. A line whose name's length
    // LineEnd found has eight bytes or more after its start.
    [[gnu::always_inline]] void Line(uint32_t i, std::string_view line, const LineFacts& facts) {
        const bool holdsAt = facts.holdsAt;
        const uint32_t row = facts.nameLength != LineFacts::kUnknownName
                                 ? FindMnemonicOfLength(line.data(), facts.nameLength)
                                 : FindMnemonic(line);
        if (row == kEndMarkerIndex) {
            LineWithoutMnemonic(i, line, holdsAt);
            return;
        }
        // A line that starts with a mnemonic has no label (TakeLabels would
        // find none), and its first word is the mnemonic's name.
        ++module.provisionalWords;
        // The name found by its length is that long.
        const size_t nameLength =
            facts.nameLength != LineFacts::kUnknownName ? facts.nameLength : InstructionTable[row].name.size();
        const size_t skip = std::min(line.size(), nameLength + 1);
        Instruction(i, row, {line.data() + skip, line.size() - skip}, holdsAt, line.data());
    }

    // Keywords are lower case and mnemonics upper case: only a line that
    // starts with no mnemonic can start with a keyword, or with labels.
    void LineWithoutMnemonic(uint32_t i, std::string_view line, bool holdsAt) {
        const int32_t keyword = FindKeyword(line);
        if (keyword != kNoKeyword) {
            Add(i, OperandsAfterMnemonic(line), StatementKind::Directive, static_cast<uint32_t>(keyword), line.data());
            return;
        }
        ++module.provisionalWords;
        uint32_t row = kEndMarkerIndex;
        const std::string_view instruction =
            TakeLabels(line, [&](std::string_view label) { Add(i, label, StatementKind::Label, 0, label.data()); }, row);
        if (instruction.empty()) return;
        if (row == kEndMarkerIndex) {
            Add(i, instruction, StatementKind::Instruction, row, instruction.data());
            return;
        }
        Instruction(i, row, OperandsAfterMnemonic(instruction), holdsAt, instruction.data());
    }

    // Flattened: the operand rules are compiled here with their context
    // and their lookup known.
    [[gnu::flatten]] void Instruction(uint32_t i, uint32_t row, std::string_view operands, bool holdsAt,
                                      const char* mnemonic) {
        LineWords words;
        if (encoder.Encode(row, operands, words, holdsAt)) {
            AddWords(i, row, words, operands, mnemonic);
            if (InstructionTable[row].syntax == kShapeLoadStore) KeepOffset(i, row, words.offset);
            return;
        }
        Add(i, operands, StatementKind::Instruction, row, mnemonic);
    }
};

}  // namespace

void ReadStatements(SourceModule& module, std::string_view text, bool keepWordLines) {
    ReadStatements(module, text, keepWordLines, UINT32_MAX);
}

namespace {
void ClearModule(SourceModule& module) {
    module.lineCount = 0;
    module.provisionalWords = 0;
    module.queuedLines = 0;
    module.addressStops.clear();
    module.directives.clear();
    module.readWords = 0;
    module.instructionLines = 0;
    module.runExtraWords = 0;
    module.readExitLoad = -1;
    module.lastWordQueued = false;
    module.statements.clear();
    module.runs.clear();
    module.words.clear();
    module.wordLines.clear();
    module.texts.clear();
    module.encodedOffsets.clear();
    module.hazards.clear();
    module.delayFaults.clear();
    module.uses.clear();
    module.exitLoads.clear();
    module.lastLoad = {};
    module.firstRunText = 0;
    module.firstRunTextLength = 0;
    module.records.clear();
}
}  // namespace

bool ReadStatements(SourceModule& module, std::string_view text, bool keepWordLines, uint32_t lineLimit) {
    ClearModule(module);
    // Room up front for what a module of this many lines usually keeps, so
    // that the vectors seldom grow; each is cut to its size at the end. The
    // lines are counted as they are read, so their number is estimated here.
    const uint32_t lines = static_cast<uint32_t>(std::min<size_t>(lineLimit, text.size() / 8 + 16));
    module.words.reserve(lines);
    if (keepWordLines) module.wordLines.reserve(lines);
    module.statements.reserve(lines / 2 + 16);
    module.addressStops.reserve(lines / 8 + 16);
    module.directives.reserve(16);
    module.runs.reserve(lines / 4 + 8);
    module.encodedOffsets.reserve(lines / 4 + 8);
    module.texts.reserve(text.size() / 4 + 256);
    Reader reader{module, keepWordLines, {}, 0};

    const char* p = text.data();
    const char* const end = p + text.size();
    // Every LF ends an entry, and the text after the last one is one more.
    uint32_t i = 0;
    for (;; ++i) {
        if (i == lineLimit) {
            ClearModule(module);
            return false;
        }
        reader.lineStart = p;
        while (p < end && *p == ' ') ++p;
        LineFacts facts;
        const char* const lineEnd = LineEnd(p, end, facts);
        const std::string_view line(p, static_cast<size_t>(lineEnd - p));
        if (!line.empty() && line.front() != '#' && line.front() != ';') reader.Line(i, line, facts);
        if (lineEnd == end) break;
        p = lineEnd + 1;
    }
    module.lineCount = i + 1;
    reader.EndRun();
    if (reader.pendingLoad != 0) {
        module.lastLoad = reader.loadPlace;
        module.lastLoad.loaded = static_cast<uint8_t>(reader.pendingLoad);
    }
    module.words.shrink_to_fit();
    module.statements.shrink_to_fit();
    module.runs.shrink_to_fit();
    module.texts.shrink_to_fit();
    module.encodedOffsets.shrink_to_fit();
    module.addressStops.shrink_to_fit();
    module.directives.shrink_to_fit();
    module.records.resize(2 * size_t{module.queuedLines});
    return true;
}

}  // namespace vexa
