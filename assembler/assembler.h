// The assembler state: the line store, the working records, the symbol table,
// the lists the passes share, the layout settings and the packet sharing state.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assembler/records.h"
#include "build/err_struct.h"

namespace vexa {

enum SymbolKind : int32_t {
    kConstant = 0,
    kLabel = 1,
    kVariable = 2,
    kAbsoluteTarget = 3,  // an operand written with '@'; never stored
};

struct Symbol {
    int32_t value = 0;
    int32_t kind = kConstant;
};

// Ordered by bytes, case-sensitive; std::less<> allows lookups by string_view.
using SymbolTable = std::map<std::string, Symbol, std::less<>>;

class Assembler {
public:
    // Fixed indexes and counts.
    static constexpr uint32_t kNotFound = 110;
    static constexpr uint32_t kKeywordCount = 21;
    static constexpr uint32_t kLuiIndex = 11;
    static constexpr uint32_t kDefaultFileIndex = 0xF800;

    // Line store. The lines are views into the loaded texts; the passes only
    // ever shorten a line from its front or blank it.
    std::vector<std::string_view> lines;
    std::deque<std::string> sourceTexts;
    uint32_t lineCount = 0;
    uint32_t cursor = 0;
    uint32_t skippedLines = 0;
    uint32_t extraWords = 0;
    std::vector<uint32_t> codeWords;
    uint32_t codeWordCount = 0;
    // Store line of each code word, for listings.
    std::vector<uint32_t> wordLines;
    std::string baseDirectory;

    // Working records.
    InstructionRecord current;
    InstructionRecord extra;
    errStruct err;

    SymbolTable symbolTable;

    std::vector<VariableRecord> variables;
    std::vector<VariableRecord> includedFiles;
    std::deque<InstructionRecord> pendingRecords;
    std::deque<int32_t> pendingPairs;
    std::deque<PointerInitRecord> pointerInits;
    std::vector<PatchRecord> patches;

    std::string lineText;
    std::string labelName;
    int32_t tableIndex = 0;

    // Layout settings.
    uint32_t codeStart = 0;
    uint32_t fileIndex = kDefaultFileIndex;
    uint32_t variablesStart = 0;
    uint32_t codeLimit = 0;
    uint32_t variablesLimit = 0;
    uint32_t variablesSize = 0;
    bool codeStartGiven = false;
    bool variablesStartGiven = false;
    bool fileIndexGiven = false;
    bool codeLimitGiven = false;
    bool variablesLimitGiven = false;

    // Packet sharing state.
    int32_t sharedMode = 0;
    int32_t sharedAddress = -1;
    int32_t sharedRemaining = 0;
    bool sharedLimitSet = false;

    // The "Show user info" option; the window may flip it during a build.
    std::atomic<bool> showUserInfo{false};

    // Code pass counters.
    int32_t expansionsDone = 0;
    int32_t loadedRegister = 0;
    int32_t nextLoadedRegister = 0;

    // Symbols.
    std::optional<Symbol> LookupSymbol(std::string_view name) const;
    void DefineConstant(std::string_view name, int32_t value);
    void DefineLabel(std::string_view name, int32_t wordIndex);
    void DefineVariable(std::string_view name, int32_t address);

    // Raising: sets kind, the field's code and the line, then throws a copy
    // of the working record.
    [[noreturn]] void Raise(int32_t errStruct::*field, int32_t code, int32_t line, int32_t kind = kBuildError);
    [[noreturn]] void RaiseAtCursor(int32_t errStruct::*field, int32_t code, int32_t kind = kBuildError) {
        Raise(field, code, static_cast<int32_t>(cursor), kind);
    }
    [[noreturn]] void RaiseNoLine(int32_t errStruct::*field, int32_t code) { Raise(field, code, -1); }
    // Throws the working record as it stands, with the given kind and line.
    [[noreturn]] void ThrowMarked(int32_t kind, int32_t line);
    // True when register errors or other marks wait to be thrown.
    bool HasMarks() const;

    // Removes leading spaces; an empty rest raises "Unexpected end of a line".
    void RequireMore(std::string_view& text, int32_t line);
    // Reads a double-quoted text; sets more to true when a ',' follows.
    std::string ReadQuotedText(std::string_view& text, int32_t code, int32_t line, bool& more);

    // Empties every per-build table and setting.
    void ResetAssembler();
};

bool IsInPsxRam(uint32_t address);

// An address without its segment bits.
constexpr uint32_t PlainAddress(uint32_t address) { return address & 0x0FFFFFFFu; }

}  // namespace vexa
