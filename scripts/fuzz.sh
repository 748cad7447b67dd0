#!/usr/bin/env bash
# Builds every fuzz entry point as a libFuzzer target with clang (optimised, with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs each for SECONDS from its corpus
# (fuzz/corpus/<name>/) and, where there is one, its dictionary (fuzz/dict/<name>.dict; the
# three readers of the object archive share fuzz/dict/archive.dict).
#
#   scripts/fuzz.sh [SECONDS] [NAME...]     build, then run the named entry points (all by default)
#   scripts/fuzz.sh --build-only [NAME...]  build only
#
# An input that takes longer than MOR_FUZZ_TIMEOUT seconds (30) or a run that holds more than
# MOR_FUZZ_RSS_MB of memory (2048) fails. As many runs go at once as the free memory holds at
# that much each, one a core at most (MOR_JOBS fixes the number, as it does the build's jobs).
# New inputs a run finds go to a scratch folder in the build, so the seeds stay as they are; an
# input that fails is kept beside its log there, the log's end is printed and the script fails. Each run prints the
# coverage its corpus reached when loaded (libFuzzer's "cov" and "ft") and its speed. A run
# writes its scratch files and temporary ones in a folder of its own (in /dev/shm where there is
# one), removed when the run ends, so nothing is left there or in the temporary folder.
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
timeout_s=${MOR_FUZZ_TIMEOUT:-30}
rss_mb=${MOR_FUZZ_RSS_MB:-2048}
. scripts/build-settings.sh

# Line tables only: enough for the reports of a failing input, and the optimised compiles take
# much less time than with full debug information.
fuzz_cc=clang fuzz_cxx=clang++
if have_clang19; then
    fuzz_cc=clang-19 fuzz_cxx=clang++-19
fi
use_symbolizer
CC=${MOR_FUZZ_CC:-$fuzz_cc} CXX=${MOR_FUZZ_CXX:-$fuzz_cxx} cmake --preset fuzz -B "$build" >/dev/null
if [ $# -gt 0 ]; then
    names=("$@")
else
    mapfile -t names <"$build/fuzz/fuzzers.txt"
fi
cmake --build "$build" -j "$(build_jobs)" --target "${names[@]}"
[ "$build_only" = 0 ] || exit 0

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The entry points that drive forms start Qt, whose system libraries keep some memory for good.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(sanitizer_file "$PWD/tests/lsan.supp")}
runs="$build/fuzz-runs"
rm -rf "$runs"
mkdir -p "$runs"

# The memory a run may hold counts as one job's.
run_jobs=$(fuzz_run_jobs "$rss_mb")

# Shared memory where the system has it (the entries write many files), else the temporary folder.
scratch_root() {
    if [ -d /dev/shm ] && [ -w /dev/shm ]; then
        echo /dev/shm
    else
        echo "${TMPDIR:-/tmp}"
    fi
}
export -f scratch_root

run_one() {
    local name=$1 seconds=$2 build=$3 runs=$4 timeout_s=$5 rss_mb=$6
    local found="$runs/$name/found" log="$runs/$name/log.txt"
    mkdir -p "$found"
    local args=(-max_total_time="$seconds" -timeout="$timeout_s" -rss_limit_mb="$rss_mb"
                -print_final_stats=1 -artifact_prefix="$runs/$name/")
    local dict="fuzz/dict/$name.dict"
    case $name in
    archive_dump | archive_reader | data_files) dict=fuzz/dict/archive.dict ;;
    esac
    [ -f "$dict" ] && args+=(-dict="$dict")
    # The run's scratch files and its temporary folder in one folder of its own, removed
    # however the run ends (a crash or a timeout skips the entry's own clean-up).
    local scratch status=0
    scratch=$(mktemp -d "$(scratch_root)/mor-fuzz-run-$name-XXXXXX")
    MOR_FUZZ_SCRATCH=$scratch TMPDIR=$scratch \
        "$build/fuzz/$name" "${args[@]}" "$found" "fuzz/corpus/$name" >"$log" 2>&1 || status=$?
    rm -rf "$scratch"
    if [ "$status" = 0 ]; then
        local speed loaded
        speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
        loaded=$(sed -n 's/.*INITED cov: \([0-9]*\) ft: \([0-9]*\).*/cov \1 ft \2/p' "$log" | head -n 1)
        printf 'fuzz %-22s ok, at corpus load %s, %s runs/s\n' "$name" "${loaded:-?}" "${speed:-?}"
    else
        printf 'fuzz %-22s FAILED (%s)\n' "$name" "$log"
        tail -n 40 "$log"
        return 1
    fi
}
export -f run_one
printf '%s\n' "${names[@]}" |
    xargs -P "$run_jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$build" "$runs" \
        "$timeout_s" "$rss_mb"
