// The statement reader: cuts every line of a module's text once into its
// statements, and encodes the lines that name no symbol. It raises nothing;
// each pass reports the faults it owns.
#pragma once

#include <cstdint>
#include <string_view>

#include "assembler/statement.h"

namespace vexa {

// Fills the statements, runs, words and counts of the module from the text;
// with `keepWordLines` also the line of every word. The module's lineCount
// is the number of the text's entries: its LF characters plus one.
void ReadStatements(SourceModule& module, std::string_view text, bool keepWordLines);
// The same for a text of at most `lineLimit` entries: for a longer text,
// false, and the module is left with no lines (the text is read no further).
bool ReadStatements(SourceModule& module, std::string_view text, bool keepWordLines, uint32_t lineLimit);

// Labels at the front of an instruction line, as the address pass takes them
// off: each label's name is passed to `onLabel`; returns the rest of the line
// (its leading spaces removed), empty when nothing but a comment is left,
// and `row` receives the row of its mnemonic.
template <typename OnLabel>
std::string_view TakeLabels(std::string_view text, OnLabel onLabel, uint32_t& row);

}  // namespace vexa

#include "assembler/statement_reader_inl.h"
