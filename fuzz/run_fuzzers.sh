#!/usr/bin/env bash
# Builds the fuzz targets with clang, replays the regression inputs, then runs
# every target for a bounded time and prints what libFuzzer reports.
#
# usage: fuzz/run_fuzzers.sh [BUILD_DIR] [SECONDS]
#   BUILD_DIR  build directory (default out/fuzz under the repo)
#   SECONDS    fuzzing time of each target (default 60); the targets run side by side
# Exit status: 0 when nothing crashed, leaked, hung or reported, 1 otherwise.
set -uo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$repo/out/fuzz}"
seconds="${2:-60}"
targets=(build_source build_project generator lsp_messages disc_image psx_exe)
options=(-timeout=10 -rss_limit_mb=2048)
# Leaks inside the outside libraries that vexa cannot mend (fuzz/lsan.supp).
export LSAN_OPTIONS="suppressions=$repo/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "run_fuzzers.sh: SECONDS must be a positive number" >&2; exit 1; }
mkdir -p "$build"
cmake -S "$repo/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ > "$build/configure.log" 2>&1 \
    || { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build" -j4 --target "${targets[@]/%/_fuzzer}" > "$build/build.log" 2>&1 \
    || { tail -40 "$build/build.log" >&2; exit 1; }

status=0

# Inputs that once failed: each must now pass on its own.
for t in "${targets[@]}"; do
    regressions="$repo/fuzz/regressions/$t"
    [[ -d "$regressions" ]] || continue
    for input in "$regressions"/*; do
        [[ -f "$input" ]] || continue
        if "$build/${t}_fuzzer" "${options[@]}" "$input" > "$build/regression.log" 2>&1; then
            echo "regression $t/$(basename "$input"): passes"
        else
            echo "regression $t/$(basename "$input"): FAILS"
            grep -E "ERROR:|SUMMARY:|check failed|runtime error|#[0-9]+ 0x.* in vexa::" "$build/regression.log" | head -12
            status=1
        fi
    done
done

# Fuzzing: a working corpus per target in the build directory, grown from the
# seeds in fuzz/corpus, which stay as they are.
pids=()
for t in "${targets[@]}"; do
    mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
    "$build/${t}_fuzzer" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 \
        -dict="$repo/fuzz/vexa.dict" -artifact_prefix="$build/artifacts/$t/" \
        "$build/corpus/$t" "$repo/fuzz/corpus/$t" > "$build/$t.log" 2>&1 &
    pids+=($!)
done

for i in "${!targets[@]}"; do
    t="${targets[$i]}"
    wait "${pids[$i]}"
    code=$?
    rm -rf "/tmp/vexa-fuzz-${t#build_}-${pids[$i]}"
    log="$build/$t.log"
    echo "== $t (exit $code)"
    grep -E "INITED|DONE|^Done [0-9]+ runs" "$log"
    grep -E "^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)" "$log"
    artifacts=$(find "$build/artifacts/$t" -type f -newer "$build/build.log" | wc -l)
    if [[ "$code" -ne 0 || "$artifacts" -ne 0 ]] || grep -qE "ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|libFuzzer)|runtime error:" "$log"; then
        echo "FAILED: see $log"
        grep -E "ERROR:|SUMMARY:|check failed|runtime error|Test unit written" "$log" | head -12
        status=1
    fi
done
exit "$status"
