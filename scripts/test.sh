#!/usr/bin/env bash
# Installs what is needed, builds with AddressSanitizer and UndefinedBehaviorSanitizer, checks
# the layout of the sources and runs every test (fuzz corpora replay as ordinary tests, each
# benchmark runs once for a short time); then the threaded code under ThreadSanitizer and every
# fuzz entry point under libFuzzer for a few seconds. Prints how long each stage took, also
# when one fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${MOR_BUILD_DIR:-build-test}
jobs=$(nproc)

stages=()
times_file=$(mktemp)
report() {
    rm -f "$times_file" "$times_file.before" "$times_file.after"
    [ ${#stages[@]} -eq 0 ] && return
    echo "== stage times (wall m:ss; cpu m:ss, the processor time of all its processes)"
    printf '%s\n' "${stages[@]}"
}
trap report EXIT
# Processor seconds used so far by the script's finished child processes (`times` runs in
# this shell: in a subshell it would count that subshell's children only).
cpu_seconds() {
    times >"$times_file"
    awk 'NR == 2 {
        total = 0
        for (i = 1; i <= 2; ++i) { split($i, t, /[ms]/); total += t[1] * 60 + t[2] }
        printf "%d", total }' "$times_file"
}
mmss() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }
# stage <name> <command...>: runs the command and notes how long it took.
stage() {
    local name=$1 start=$SECONDS cpu_before cpu_after
    cpu_seconds >"$times_file.before"
    cpu_before=$(cat "$times_file.before")
    shift
    echo "== $name"
    local status=0
    "$@" || status=$?
    cpu_seconds >"$times_file.after"
    cpu_after=$(cat "$times_file.after")
    local took=$((SECONDS - start)) used=$((cpu_after - cpu_before))
    stages+=("$(printf '  %-22s wall %6s   cpu %7s%s' "$name" "$(mmss $took)" "$(mmss $used)" \
        "$([ $status = 0 ] || echo "   FAILED ($status)")")")
    return $status
}

run_tests() {
    QT_QPA_PLATFORM=offscreen \
        ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
        LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp} \
        UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
        ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300
}

[ "${MOR_SKIP_INSTALL:-0}" = 1 ] || stage install scripts/install-deps.sh
stage format scripts/check-format.sh
stage configure cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMOR_SANITIZE=ON \
    -DMOR_BUILD_BENCH=ON
stage build cmake --build "$build" -j "$jobs"
stage tests run_tests
# The threaded code once more under ThreadSanitizer.
if [ "${MOR_SKIP_TSAN:-0}" != 1 ]; then
    stage "thread-checked build" scripts/test-threads.sh build
    stage "thread-checked tests" scripts/test-threads.sh test
fi
# Every fuzz entry point under libFuzzer, a few seconds each (the runs share the cores).
if [ "${MOR_SKIP_FUZZ:-0}" != 1 ]; then
    stage "fuzz build" scripts/fuzz.sh --build-only
    stage "fuzz runs" scripts/fuzz.sh "${MOR_FUZZ_SECONDS:-10}"
fi
