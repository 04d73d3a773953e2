// The assembler state of one build: the loaded modules and their statements,
// the symbol table, the lists the passes share, the code words, the layout
// settings and the packet sharing state.
#pragma once

#include <atomic>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assembler/code_words.h"
#include "assembler/file_access.h"
#include "assembler/layout.h"
#include "assembler/records.h"
#include "assembler/statement.h"
#include "assembler/symbol_table.h"
#include "assembler/variable_index.h"
#include "assembler/warnings.h"
#include "assembler/work_split.h"
#include "isa/err_struct.h"
#include "isa/instruction_record.h"

namespace vexa {

class Assembler {
public:
    // Sources: the modules in store order, and the lines of all of them.
    std::vector<SourceModule> modules;
    uint32_t lineCount = 0;
    std::string baseDirectory;
    const FileAccess* files = nullptr;
    // The threads that read and encode the modules of a project; none for a
    // single source. They wait for work until the reset after the build.
    std::unique_ptr<WorkPool> pool;

    // The code pass's words; with keepWordLines, their store lines too.
    CodeWords code;
    bool keepWordLines = false;
    // Whether the passes note where the operands use symbols
    // (SourceModule::uses; SymbolUses gives them all).
    bool keepUses = false;

    // Whether the build's warnings are wanted: the code pass then searches
    // each module for them as it writes the module's code, and keeps what it
    // found once every module is written.
    bool searchWarnings = false;
    std::shared_ptr<const ModuleWarnings> moduleWarnings;
    // What the address pass found as it read the lines in order.
    std::vector<BuildWarning> addressWarnings;

    // The working error record: marks of the current line, the name and
    // argument number of the current item.
    errStruct err;

    SymbolTable symbolTable;

    std::vector<VariableRecord> variables;
    // The variables by name, once their addresses are final: for the pointer
    // inits and the warnings.
    std::unique_ptr<const VariableIndex> finalVariables;
    std::vector<VariableRecord> includedFiles;
    std::vector<PointerInitRecord> pointerInits;
    std::vector<PatchRecord> patches;

    // Where the code and the variables go; final once the passes have run.
    Layout layout;

    // Counts of the address pass: two-word lines and labels taken off lines;
    // the finalisation of ptci patches numbers its words from them.
    uint32_t extraWords = 0;
    uint32_t labelCount = 0;
    uint32_t instructionLines = 0;

    // Packet sharing state.
    int32_t sharedMode = 0;
    int32_t sharedAddress = -1;
    int32_t sharedRemaining = 0;
    bool sharedLimitSet = false;

    // The "Show user info" option; the window may flip it during a build.
    std::atomic<bool> showUserInfo{false};

    // Symbols.
    const Symbol* LookupSymbol(std::string_view name) const { return symbolTable.Find(name); }
    void DefineConstant(std::string_view name, int32_t value) { symbolTable.Define(name, value, kConstant); }
    void DefineLabel(std::string_view name, int32_t wordIndex) { symbolTable.Define(name, wordIndex, kLabel); }
    void DefineVariable(std::string_view name, int32_t address) { symbolTable.Define(name, address, kVariable); }
    // Raises a redefinition of `name` at `at`, with its first definition
    // (FirstDefinition) as the related place.
    [[noreturn]] void RaiseRedefinition(int32_t errStruct::*field, int32_t code, const SourcePlace& at,
                                        std::string_view name);

    // Raising: sets kind, the field's code and the line, then throws a copy
    // of the working record.
    [[noreturn]] void Raise(int32_t errStruct::*field, int32_t code, int32_t line, int32_t kind = kBuildError);
    [[noreturn]] void RaiseNoLine(int32_t errStruct::*field, int32_t code) { Raise(field, code, -1); }

    // Removes leading spaces; an empty rest raises "Unexpected end of a line".
    void RequireMore(std::string_view& text, int32_t line);
    // Reads a double-quoted text; sets more to true when a ',' follows.
    std::string_view ReadQuotedText(std::string_view& text, int32_t code, int32_t line, bool& more);

    // Empties every per-build table and setting.
    void ResetAssembler();
};

bool IsInPsxRam(uint32_t address);

// Where `name` is first defined, read from the statements and records: as a
// constant, else a variable or included file, else a label (the order in
// which the passes define them); line -1 when it is not defined.
SourcePlace FirstDefinition(const Assembler& a, std::string_view name);

// The instruction or directive of a store line as its statement holds it:
// its mnemonic or keyword, a space and its text (the whole text of an
// unknown mnemonic); empty for a line without one, such as a line of
// registers and numbers, which the reader encoded at once.
std::string StatementLine(const Assembler& a, int32_t storeLine);

// Every use of a symbol that the passes noted (Assembler::keepUses), each
// once, by store line and column.
std::vector<SymbolUse> SymbolUses(const Assembler& a);

}  // namespace vexa
