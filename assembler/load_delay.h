// The load-delay check: after a load, the next instruction word may neither
// read nor overwrite the loaded register.
#pragma once

#include <cstdint>

#include "isa/err_struct.h"
#include "isa/instruction_record.h"
#include "isa/instruction_table.h"

namespace vexa {

// Where a word's instruction was written: its store line and the columns of
// its mnemonic (from 1, the end exclusive); line -1 for none.
struct WordPlace {
    int32_t line = -1;
    int32_t column = 0;
    int32_t endColumn = 0;
};

struct LoadDelay {
    int32_t loadedRegister = 0;
    int32_t nextLoadedRegister = 0;
    WordPlace load;  // of the word that loads loadedRegister
    WordPlace nextLoad;

    // Marks instructionError 3 in the record when the instruction names the
    // register that the one before it loads; the load is then the error's
    // related place and the register its subject.
    // Inline for the words that follow no load and load nothing, which most
    // words are: the next ones are then none too (each call sets and takes them).
    void Check(const InstructionRecord& record, errStruct& err, const WordPlace& here = {}) {
        if (loadedRegister == 0 && !IsLoadStoreRow(InstructionTable[record.index])) {
            load = {};
            return;
        }
        CheckAfterLoad(record, err, here);
    }
    // Notes the load's place in the record of a fault.
    void MarkLoad(errStruct& err) const;

private:
    void CheckAfterLoad(const InstructionRecord& record, errStruct& err, const WordPlace& here);
};

// The register that the word of this record loads with a delay; 0 for none.
int32_t LoadedBy(const InstructionRecord& record);

}  // namespace vexa
