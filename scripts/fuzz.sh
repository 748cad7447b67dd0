#!/usr/bin/env bash
# Builds every fuzz entry point as a libFuzzer target with clang (optimised, with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs each for SECONDS from its corpus
# (fuzz/corpus/<name>/) and, where there is one, its dictionary (fuzz/dict/<name>.dict).
#
#   scripts/fuzz.sh [SECONDS] [NAME...]     build, then run the named entry points (all by default)
#   scripts/fuzz.sh --build-only [NAME...]  build only
#
# The runs share the machine's cores. New inputs a run finds go to a scratch folder in the
# build, so the seeds stay as they are; an input that fails is kept beside its log there, the
# log's end is printed and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=0
if [ "${1:-}" = --build-only ]; then
    build_only=1
    shift
fi
seconds=60
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
    seconds=$1
    shift
fi
build=${MOR_FUZZ_BUILD_DIR:-build-fuzz}
jobs=$(nproc)
. scripts/build-settings.sh

# Line tables only: enough for the reports of a failing input, and the optimised compiles take
# much less time than with full debug information.
fuzz_cc=clang fuzz_cxx=clang++
if have_clang19; then
    fuzz_cc=clang-19 fuzz_cxx=clang++-19
fi
use_symbolizer
CC=${MOR_FUZZ_CC:-$fuzz_cc} CXX=${MOR_FUZZ_CXX:-$fuzz_cxx} cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOR_SANITIZE=ON -DMOR_LIBFUZZER=ON \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG" >/dev/null
if [ $# -gt 0 ]; then
    names=("$@")
else
    mapfile -t names <"$build/fuzz/fuzzers.txt"
fi
cmake --build "$build" -j "$(build_jobs)" --target "${names[@]}"
[ "$build_only" = 0 ] || exit 0

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
runs="$build/fuzz-runs"
rm -rf "$runs"
mkdir -p "$runs"

run_one() {
    local name=$1 seconds=$2 build=$3 runs=$4
    local found="$runs/$name/found" log="$runs/$name/log.txt"
    mkdir -p "$found"
    local args=(-max_total_time="$seconds" -print_final_stats=1
                -artifact_prefix="$runs/$name/")
    [ -f "fuzz/dict/$name.dict" ] && args+=(-dict="fuzz/dict/$name.dict")
    if "$build/fuzz/$name" "${args[@]}" "$found" "fuzz/corpus/$name" >"$log" 2>&1; then
        local speed
        speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
        printf 'fuzz %-18s ok, %s runs/s\n' "$name" "${speed:-?}"
    else
        printf 'fuzz %-18s FAILED (%s)\n' "$name" "$log"
        tail -n 40 "$log"
        return 1
    fi
}
export -f run_one
printf '%s\n' "${names[@]}" |
    xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$build" "$runs"
