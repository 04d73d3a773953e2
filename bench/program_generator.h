// Generates a large VEXA program of many modules that uses every instruction
// kind, and the same native program in GNU assembler syntax.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vexa::bench {

struct ProgramShape {
    uint32_t modules = 50;
    // Lines of each module, every one ending in LF (1,499 is the most a
    // module may have then).
    uint32_t linesPerModule = 1499;
    uint32_t codeStart = 0x80010000;
};

struct GeneratedProgram {
    // The VEXA source text of each module; module 0 holds the layout directives.
    std::vector<std::string> modules;
    // The whole program as one source for mipsel-linux-gnu-as (.set noreorder,
    // .set noat, native instructions only, the variables as data after the code).
    std::string gnuSource;
    // What a new-file build of all modules gives: the code words, then the
    // variables image directly after them.
    uint32_t codeWords = 0;
    uint32_t variableBytes = 0;
    uint32_t sourceLines = 0;

    uint32_t OutputBytes() const { return 4 * codeWords + variableBytes; }
};

// The program is a pure function of the shape.
GeneratedProgram GenerateProgram(const ProgramShape& shape);

// Writes the modules as DIR/mNN.vexa and a project list DIR/NAME that names
// them relative to DIR; returns the list's path.
std::filesystem::path WriteProject(const GeneratedProgram& program, const std::filesystem::path& dir,
                                   const std::string& name = "program.prj");

// Writes bytes to a file, creating its directory; throws std::runtime_error
// when the file cannot be written.
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace vexa::bench
