// The Generate command on one typed instruction: a native instruction, a
// pseudo-instruction and a branch, forward and byte-reversed.
#include <benchmark/benchmark.h>

#include <string_view>

#include "bench/bench_support.h"
#include "shell/common/application.h"

namespace vexa::bench {
namespace {

void BM_Generate(benchmark::State& state, std::string_view text, Direction direction) {
    NullConsole console;
    QuietHost host;
    Application app{console, host};
    bool failed = false;
    for (auto _ : state) {
        auto line = app.Generate(text, direction);
        // Failures are only remembered here and reported once after the loop, so that a single
        // empty result marks the whole benchmark as failed.
        failed |= !line.has_value();
        // Counts as a use of the result, so the compiler cannot drop the work being timed.
        benchmark::DoNotOptimize(line);
    }
    if (failed) state.SkipWithError("the instruction was not generated");
}
// The second argument names the case in the benchmark's name; those after it are passed to
// BM_Generate as text and direction.
BENCHMARK_CAPTURE(BM_Generate, native, std::string_view("ADDIU sp, sp, -4"), Direction::Forward);
BENCHMARK_CAPTURE(BM_Generate, native_reverse, std::string_view("ADDIU sp, sp, -4"), Direction::Reverse);
BENCHMARK_CAPTURE(BM_Generate, pseudo, std::string_view("LI v0, ffff"), Direction::Forward);
BENCHMARK_CAPTURE(BM_Generate, branch, std::string_view("BEQ a0, a1, 5"), Direction::Forward);
BENCHMARK_CAPTURE(BM_Generate, load, std::string_view("LW t0, 10(sp)"), Direction::Forward);

}  // namespace
}  // namespace vexa::bench
