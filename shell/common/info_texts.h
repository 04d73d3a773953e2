// Fixed texts of the info console: the pseudo-instruction list, the About
// text and the file report.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vexa {

class Console;

extern const std::array<std::string_view, 46> PseudoInstructionLines;

// ClearText, then the 46 lines, each with CR LF.
void PrintPseudoInstructions(Console& console);
// ClearText, then the four About lines.
void PrintAbout(Console& console);
// ClearText, then "In: " and "Out: " with each file's name and directory.
void PrintFilesInfo(Console& console, std::string_view inputPath, std::string_view outputPath);

}  // namespace vexa
