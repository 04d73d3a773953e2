// The statement reader: cuts every line of a module's text once into its
// statements. It raises nothing; each pass reports the faults it owns.
#pragma once

#include <cstdint>

#include "assembler/statement.h"

namespace vexa {

// Entries of a text: its LF characters plus one.
uint32_t CountLines(std::string_view text);

// Fills the statements and counts of the module from its text; lines are
// numbered from `firstLine`.
void ReadStatements(SourceModule& module, uint32_t firstLine);

// Labels at the front of an instruction line, as the address pass takes them
// off: each label's name is passed to `onLabel`; returns the rest of the line
// (its leading spaces removed), empty when nothing but a comment is left,
// and `row` receives the row of its mnemonic.
template <typename OnLabel>
std::string_view TakeLabels(std::string_view text, OnLabel onLabel, uint32_t& row);

}  // namespace vexa

#include "assembler/statement_reader_inl.h"
