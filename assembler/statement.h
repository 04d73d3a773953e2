// A module as the statement reader leaves it. Directives keep the text after
// their keyword, labels their name, and instruction lines that name a symbol
// (or that some pass will fault) their row and operand text, all copied into
// the module's own text so that the source can go as soon as it is read.
// Lines of registers and numbers alone are encoded when they are read: a run
// of such lines keeps only its words and what the load-delay check needs at
// its two ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "isa/instruction_record.h"
#include "isa/line_syntax.h"
#include "isa/symbols.h"

namespace vexa {

enum class StatementKind : uint8_t { Directive, Label, Instruction, Words };

struct Statement {
    uint32_t offset = 0;  // the text in SourceModule::texts; for Words, the run in SourceModule::runs
    uint32_t length = 0;  // of the text; for Words, of the first line's mnemonic
    uint16_t moduleLine = 0;  // line in the module, counted from 0 (a module has at most 1,500); StoreLine gives the store line
    StatementKind kind = StatementKind::Instruction;
    uint8_t index = 0;    // keyword or row (the end marker when the mnemonic is unknown)
    // Columns in the line, counted from 0: where the statement begins (its
    // label, keyword or mnemonic) and where its text begins (a Words
    // statement: the first line's mnemonic and text).
    uint16_t column = 0;
    uint16_t textColumn = 0;
};

// A load-delay place: where a word names the register that the word before
// it loads (its module line and columns, from 0), and where that load is.
struct DelayPlace {
    uint16_t moduleLine = 0;
    uint16_t column = 0;
    uint16_t length = 0;
    uint8_t loaded = 0;      // the register
    uint8_t loadLength = 0;  // of the load's mnemonic
    uint16_t loadLine = 0;
    uint16_t loadColumn = 0;
};

constexpr uint8_t kFirstJumps = 1;
constexpr uint8_t kLastJumps = 2;

// Consecutive instruction lines, with no label between them, whose words
// were made when the module was read. No pass can fault such a line except
// the load-delay check, which only needs the first word's registers, the
// register that the last word loads, and the first fault between its words.
// Its first word is on the line of its statement.
struct WordRun {
    uint32_t firstWord = 0;  // in SourceModule::words
    uint32_t firstUses = 0;  // bit r: the first word names register r
    uint16_t words = 0;      // at most two for each of a module's lines
    uint16_t lines = 0;
    int16_t faultLine = -1;  // module line of the first word that names the register loaded by the word before it
    uint8_t exitLoad = 0;    // the register that the last word loads, 0 for none
    uint8_t jumps = 0;       // kFirstJumps, kLastJumps: its first or last word jumps or branches
};

// A word that builds but is probably not what was meant, found as the code
// is read or written; the warnings say it in words.
enum class HazardKind : uint8_t {
    StackStep,         // ADDIU sp, sp, V with V not a multiple of 8
    JumpInDelaySlot,   // a jump or branch in the delay slot of another
    WrappingOffset,    // a branch offset outside -8000 to 7FFF, kept as its 16 bits
};

struct CodeHazard {
    uint16_t moduleLine = 0;
    HazardKind kind = HazardKind::StackStep;
    int32_t value = 0;  // the stack step or the offset as written
    // The token it is about (the mnemonic of a jump in a delay slot, else
    // HazardOperand): its column in the line, from 0, and its length.
    uint16_t column = 0;
    uint16_t length = 0;
};

// The operand that a stack step or a wrapping branch offset is written as:
// the last of a line's operands (empty, at their start, when it has none).
inline std::string_view HazardOperand(std::string_view operands) {
    std::string_view last = operands.substr(0, 0);
    for (std::string_view token = NextToken(operands); !token.empty(); token = NextToken(operands)) last = token;
    return last;
}

// A statement that the address pass works on: a label or a queued line, with
// the module's words before it as read (a queued line counted as one word).
struct AddressStop {
    uint32_t statement = 0;  // in SourceModule::statements
    uint32_t wordsBefore = 0;
};

// The offset of a load or store encoded when it was read, as written: the
// warnings read it (a variable may have a name that reads as a number).
struct EncodedOffset {
    uint32_t offset = 0;  // the text in SourceModule::texts
    uint16_t length = 0;
    uint16_t moduleLine = 0;
    uint8_t row = 0;
    uint16_t column = 0;  // of the token in its line, from 0
};

// One loaded source file: its statements in line order and the counts that
// the passes start from.
struct SourceModule {
    std::string path;
    // The device and inode of the file that was read, which the writer
    // compares with its outputs.
    uint64_t fileDevice = 0;
    uint64_t fileInode = 0;
    std::string texts;
    std::vector<Statement> statements;
    // The runs and their words (with the module line of each word, kept only
    // for listings) live until the code pass has copied them.
    std::vector<WordRun> runs;
    std::vector<uint32_t> words;
    std::vector<uint16_t> wordLines;
    // Loads and stores among the encoded lines, in line order.
    std::vector<EncodedOffset> encodedOffsets;
    // What the reader and the code pass found that the warnings name.
    std::vector<CodeHazard> hazards;
    // The places of the load-delay faults of the runs, which the reader
    // finds (the register before a run's first word is known within a
    // module), and of the loads that end runs, in run order.
    std::vector<DelayPlace> delayFaults;
    std::vector<DelayPlace> exitLoads;
    // With BuildOptions::keepUses, every use of a symbol in the module's
    // operands, as the passes read them (a value read twice, noted twice),
    // until the passes hand them to the symbol table.
    std::vector<SymbolUse> uses;
    // For a fault after a load in the module before: the load that the
    // module's last word makes (loaded 0 for none), and the operands of the
    // first line of a run that starts the module, kept in texts.
    DelayPlace lastLoad;
    uint32_t firstRunText = 0;
    uint16_t firstRunTextLength = 0;
    // The records of the queued lines in line order, the LUI of a two-word
    // form before the line's own: the address pass makes them and the code
    // pass completes them. Room for two a line is made as the module is read,
    // so that the thread that reads it is the one that touches its pages.
    std::vector<InstructionRecord> records;
    uint32_t firstLine = 0;
    uint32_t lineCount = 0;
    // Lines that are neither blank, comment nor directive: one word each
    // until the address pass knows better.
    uint32_t provisionalWords = 0;
    // Instruction statements of pseudo-instructions, loads and stores: what
    // the address pass queues.
    uint32_t queuedLines = 0;
    // The labels and queued lines in line order, and what the address pass
    // counts of the rest, so that it need not walk every statement: the
    // words as read (each queued line as one), the instruction lines, the
    // second words of runs, and the register that the last word loads (-1
    // for no word) unless that word is a queued line's.
    std::vector<AddressStop> addressStops;
    // The directives, which the layout pass reads, by their statement.
    std::vector<uint32_t> directives;
    uint32_t readWords = 0;
    uint32_t instructionLines = 0;
    uint32_t runExtraWords = 0;
    int32_t readExitLoad = -1;
    bool lastWordQueued = false;
    // Where the module's words begin, and the register that its last word
    // loads (0 for none; -1 when it has no words); set by the address pass.
    uint32_t firstWord = 0;
    int32_t exitLoad = -1;

    // Label statements: the address stops that are not queued lines.
    size_t Labels() const { return addressStops.size() - queuedLines; }
    std::string_view TextOf(const Statement& s) const { return std::string_view(texts).substr(s.offset, s.length); }
    std::string_view TextOf(const EncodedOffset& o) const { return std::string_view(texts).substr(o.offset, o.length); }
    int32_t StoreLine(uint32_t line) const { return static_cast<int32_t>(firstLine + line); }
    int32_t StoreLine(const Statement& s) const { return StoreLine(s.moduleLine); }
    // The place of the load-delay fault at this module line, or nullptr.
    const DelayPlace* DelayFaultAt(uint16_t moduleLine) const {
        for (const DelayPlace& d : delayFaults) {
            if (d.moduleLine == moduleLine) return &d;
        }
        return nullptr;
    }
};

}  // namespace vexa
