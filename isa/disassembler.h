// The disassembler: a 32-bit word back to the native instruction that
// produces it, written in the syntax the single-instruction generator reads.
#pragma once

#include <cstdint>
#include <string>

#include "isa/hex_text.h"

namespace vexa {

// Row of the native instruction whose encoding produces the word, or
// kEndMarkerIndex when none does. Word 0 is NOOP; otherwise the first row in
// table order wins. Pseudo-instruction rows are never returned.
uint32_t FindNativeRow(uint32_t word);

// The instruction text, such as "ADDIU sp, sp, -4", "LW t0, -4(sp)" or
// "J 80010000"; "?" when no native row produces the word.
std::string DisassembleWord(uint32_t word);
// The same for a word at a known address: a branch target is written as
// "@ADDRESS" and a jump target as its whole address, so that the text
// assembles again to the same word at that address.
std::string DisassembleWordAt(uint32_t word, uint32_t address);

}  // namespace vexa
