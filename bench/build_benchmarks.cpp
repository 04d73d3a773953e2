// Whole builds of the generated program, from its source files to a new
// output file: the 50-module project, one module as a single source, and
// projects of 1, 10 and 50 modules to show how the time grows.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/bench_support.h"
#include "bench/program_generator.h"
#include "driver/console.h"
#include "shell/common/application.h"

namespace vexa::bench {
namespace {

// One build with a console that keeps its text, to check the files before
// timing anything. Returns an empty text when the build wrote what the
// generator expects, otherwise what went wrong.
std::string CheckBuild(const std::string& input, const std::string& output, const GeneratedProgram& program) {
    MemoryConsole console;
    QuietHost host;
    Application app{console, host};
    app.Driver().BuildOnThisThread(input, output, false);
    if (app.Driver().LastOutcome() != BuildOutcome::Succeeded) return "build failed: " + console.Text();
    std::error_code error;
    const auto size = std::filesystem::file_size(output, error);
    if (error || size != program.OutputBytes()) {
        return "output has " + std::to_string(size) + " bytes, expected " + std::to_string(program.OutputBytes());
    }
    return {};
}

void TimeBuilds(benchmark::State& state, const std::string& input, const std::string& output,
                const GeneratedProgram& program) {
    if (std::string problem = CheckBuild(input, output, program); !problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    NullConsole console;
    QuietHost host;
    Application app{console, host};
    bool failed = false;
    for (auto _ : state) {
        app.Driver().BuildOnThisThread(input, output, false);
        failed |= app.Driver().LastOutcome() != BuildOutcome::Succeeded;
    }
    if (failed) state.SkipWithError("a timed build failed");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * program.sourceLines);
    state.counters["lines"] = program.sourceLines;
    state.counters["words"] = program.codeWords;
}

// A project of range(0) modules of 1,499 lines each.
void BM_ProjectBuild(benchmark::State& state) {
    ProgramShape shape;
    shape.modules = static_cast<uint32_t>(state.range(0));
    const GeneratedProgram program = GenerateProgram(shape);
    ScratchDir dir("project-" + std::to_string(shape.modules));
    const std::string list = WriteProject(program, dir.Path()).string();
    TimeBuilds(state, list, (dir.Path() / "code.psx").string(), program);
}
BENCHMARK(BM_ProjectBuild)->Name("ProjectBuild/modules")->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectBuild)->Name("ProjectBuildScaling/modules")->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// The first module of the program alone, as one source file of 1,499 lines.
void BM_SingleSourceBuild(benchmark::State& state) {
    ProgramShape shape;
    shape.modules = 1;
    const GeneratedProgram program = GenerateProgram(shape);
    ScratchDir dir("single");
    const std::filesystem::path source = dir.Path() / "main.vexa";
    WriteFileBytes(source, program.modules.front());
    TimeBuilds(state, source.string(), (dir.Path() / "code.psx").string(), program);
}
BENCHMARK(BM_SingleSourceBuild)->Name("SingleSourceBuild/lines:1499")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vexa::bench
