// vexa_program_gen: writes the benchmark program as a VEXA project and as one
// GNU assembler source, for the comparison script.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "bench/program_generator.h"

namespace {

int Usage() {
    std::fputs("usage: vexa_program_gen --out DIR [--modules N] [--lines L]\n"
               "  writes DIR/vexa/m00.vexa ... and DIR/vexa/program.prj, DIR/gnu/program.s,\n"
               "  and prints: modules lines code-words variable-bytes output-bytes\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    vexa::bench::ProgramShape shape;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Each option takes a value, so a last argument with nothing after it is a usage error
        // whatever it says; the branches below can read argv[++i] unchecked.
        if (i + 1 >= argc) return Usage();
        if (arg == "--out") {
            out = argv[++i];
        } else if (arg == "--modules") {
            // Text that is not a number reads as 0, which GenerateProgram refuses with an
            // exception for either option, giving exit status 1 and not the usage text.
            shape.modules = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--lines") {
            shape.linesPerModule = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else {
            return Usage();
        }
    }
    // Only --out is required; the other two keep what ProgramShape starts with.
    if (out.empty()) return Usage();
    try {
        const vexa::bench::GeneratedProgram program = vexa::bench::GenerateProgram(shape);
        const std::filesystem::path dir(out);
        vexa::bench::WriteProject(program, dir / "vexa");
        vexa::bench::WriteFileBytes(dir / "gnu" / "program.s", program.gnuSource);
        // Printed after both writes, in the order the usage text gives, so a script that gets this
        // line has all the files.
        std::printf("%u %u %u %u %u\n", shape.modules, program.sourceLines, program.codeWords,
                    program.variableBytes, program.OutputBytes());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vexa_program_gen: %s\n", e.what());
        return 1;
    }
    return 0;
}
