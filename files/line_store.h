// The line store: every source line of one build, walked by one cursor.
#pragma once

#include <cstdint>
#include <string_view>

namespace vexa {

class Assembler;

constexpr uint32_t kLinesPerSource = 1500;

// Loads one source file; returns lineCount.
uint32_t LoadSource(Assembler& a, std::string_view path);
// Clears the load-related fields of the working record and the counters.
void PrepareLoad(Assembler& a);
// Keeps the text (LF-separated) and appends its lines to the store. False,
// with nothing appended, when it holds more than `limit` entries.
bool AppendLines(Assembler& a, std::string&& text, uint32_t limit);
void SetBaseDirectory(Assembler& a, std::string_view inputPath);
// True when the line at cursor is to be handled; otherwise skips it.
bool NextLine(Assembler& a);
uint32_t RewindForPass(Assembler& a);
void ResetLines(Assembler& a);

}  // namespace vexa
