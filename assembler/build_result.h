// What one build makes, step by step: the loaded modules and their
// statements, the symbol table, the layout, the records of the layout pass,
// the code words and the warnings found on the way. A build starts with an
// empty one; the writer, the symbol file, the listing and the editors read it
// once the passes have run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assembler/code_words.h"
#include "assembler/layout.h"
#include "assembler/records.h"
#include "assembler/statement.h"
#include "assembler/symbol_table.h"
#include "assembler/variable_index.h"
#include "assembler/warnings.h"

namespace vexa {

struct BuildResult {
    // The loader's: the modules in store order, and the lines of all of them.
    std::vector<SourceModule> modules;
    uint32_t lineCount = 0;

    SymbolTable symbolTable;
    // Where the code and the variables go; final once the passes have run.
    Layout layout;

    // The layout pass's records; the addresses and values of the variables
    // and patches are final once the passes have run.
    std::vector<VariableRecord> variables;
    // The variables by name, once their addresses are final: for the pointer
    // inits and the warnings.
    std::unique_ptr<const VariableIndex> finalVariables;
    std::vector<VariableRecord> includedFiles;
    std::vector<PointerInitRecord> pointerInits;
    std::vector<PatchRecord> patches;
    // The user_info lines, when "Show user info" is on.
    std::vector<UserInfoRecord> userInfo;

    // Counts of the address pass: two-word lines and labels taken off lines;
    // the finalisation of ptci patches numbers its words from them.
    uint32_t extraWords = 0;
    uint32_t labelCount = 0;
    uint32_t instructionLines = 0;

    // The code pass's words; with BuildOptions::keepWordLines, their store
    // lines too.
    CodeWords code;

    // What the address pass found as it read the lines in order, and what
    // the code pass found in each module as it wrote the module's code (when
    // the warnings are wanted).
    std::vector<BuildWarning> addressWarnings;
    std::shared_ptr<const ModuleWarnings> moduleWarnings;

    const Symbol* LookupSymbol(std::string_view name) const { return symbolTable.Find(name); }
    // Each with the place of the name where it is defined.
    void DefineConstant(std::string_view name, int32_t value, const SourcePlace& at = {}) {
        symbolTable.Define(name, value, kConstant, at);
    }
    void DefineLabel(std::string_view name, int32_t wordIndex, const SourcePlace& at = {}) {
        symbolTable.Define(name, wordIndex, kLabel, at);
    }
    void DefineVariable(std::string_view name, int32_t address, const SourcePlace& at = {}) {
        symbolTable.Define(name, address, kVariable, at);
    }
    // A label or variable whose name no symbol has yet: false, defining
    // nothing, when one has.
    bool DefineNewLabel(std::string_view name, int32_t wordIndex, const SourcePlace& at) {
        return symbolTable.DefineNew(name, wordIndex, kLabel, at);
    }
    bool DefineNewVariable(std::string_view name, int32_t address, const SourcePlace& at) {
        return symbolTable.DefineNew(name, address, kVariable, at);
    }
};

bool IsInPsxRam(uint32_t address);

// Where `name` is first defined, as the symbol table holds it; line -1 when
// it is not defined.
inline SourcePlace FirstDefinition(const BuildResult& build, std::string_view name) {
    return build.symbolTable.DefinitionOf(name);
}

// The instruction or directive of a store line as its statement holds it:
// its mnemonic or keyword, a space and its text (the whole text of an
// unknown mnemonic); empty for a line without one, such as a line of
// registers and numbers, which the reader encoded at once.
std::string StatementLine(const BuildResult& build, int32_t storeLine);

// Every use of a symbol that the passes noted (BuildOptions::keepUses), each
// once, by store line and column, as the symbol table holds them.
inline const std::vector<SymbolUse>& SymbolUses(const BuildResult& build) { return build.symbolTable.References(); }

}  // namespace vexa
