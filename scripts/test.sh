#!/usr/bin/env bash
# Installs what is needed, builds with AddressSanitizer and UndefinedBehaviorSanitizer, checks
# the layout of the sources and runs every test (fuzz corpora replay as ordinary tests, each
# benchmark runs once for a short time); then the threaded code under ThreadSanitizer and every
# fuzz entry point under libFuzzer for a few seconds; and fails when the tests left a file in
# the source tree or changed one there (the build folders aside). Prints how long each stage
# took, also when one fails. MOR_JOBS=N bounds every stage to N things at once
# (scripts/build-settings.sh). It runs from a clone under any folder, blanks and accents too.
#   scripts/test.sh          the whole run
#   scripts/test.sh --jobs   prints how many jobs each stage would take now, and runs nothing
#   scripts/test.sh --rerun-failed   builds again and runs only the tests that failed in the last
#                                    run of the main build's tests; every test when that run
#                                    did not end with its tests run (or there was none)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${MOR_BUILD_DIR:-build-test}
cores=$(nproc)
. scripts/build-settings.sh
build_jobs=$(build_jobs)
jobs=$(test_jobs)

work=$(mktemp -d)
side_pid=
report() {
    # A failed stage ends the builds beside it too (their own process group).
    if [ -n "$side_pid" ] && kill -0 "$side_pid" 2>/dev/null; then
        kill -- -"$side_pid" 2>/dev/null || true
    fi
    if [ -s "$work/stages" ]; then
        echo "== stage times (wall m:ss; cpu m:ss, the processor time of all its processes)"
        cat "$work/stages"
        if grep -q ' \* ' "$work/stages"; then
            echo "  (* beside the build and the tests, at the lowest priority)"
        fi
        printf '  %-22s wall %6s\n' "all" "$(mmss $SECONDS)"
    fi
    if grep -q FAILED "$work/stages" 2>/dev/null; then
        failed_tests "tests" "$build"
        failed_tests "thread-checked tests" "${MOR_TSAN_BUILD_DIR:-build-tsan}"
        machine_state
    fi
    rm -rf "$work"
}
# The tests a failed test stage lost, each with the end of its output (the whole of it stays in
# the build folder).
failed_tests() {
    local stage=$1 folder=$2
    if grep -q "^  $stage  .*FAILED" "$work/stages"; then
        echo "== the failed tests of the stage \"$stage\""
        python3 scripts/failed-tests.py "$folder/Testing/results.xml" || true
    fi
}
# What a failed build most often ran out of, so that the end of the log says so.
machine_state() {
    echo "== the machine at the end"
    df -h . "${TMPDIR:-/tmp}" 2>/dev/null | sed 's/^/  /' || true
    free -m 2>/dev/null | sed 's/^/  /' || true
    local errors
    errors=$(grep -E 'error:|Killed|No space left|terminated' "$work/build.log" 2>/dev/null |
        head -20 || true)
    if [ -n "$errors" ]; then
        echo "== the build's errors"
        printf '%s\n' "$errors" | sed 's/^/  /'
    fi
}
trap report EXIT
# Processor seconds used so far by the shell's finished child processes (`times` runs in this
# shell: in a command substitution it would count that subshell's children only).
cpu_seconds() {
    times >"$1"
    awk 'NR == 2 {
        total = 0
        for (i = 1; i <= 2; ++i) { split($i, t, /[ms]/); total += t[1] * 60 + t[2] }
        printf "%d", total }' "$1"
}
mmss() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }
# stage <name> <command...>: runs the command and notes how long it took.
stage() {
    local name=$1 start=$SECONDS cpu_before cpu_after side_running=0
    # Files of this shell's own (the builds beside run in another).
    local times="$work/times.$BASHPID" seconds="$work/seconds.$BASHPID"
    if [ -n "$side_pid" ] && kill -0 "$side_pid" 2>/dev/null; then side_running=1; fi
    cpu_seconds "$times" >"$seconds"
    cpu_before=$(cat "$seconds")
    shift
    echo "== $name"
    local status=0
    "$@" || status=$?
    cpu_seconds "$times" >"$seconds"
    cpu_after=$(cat "$seconds")
    local took=$((SECONDS - start)) used=$((cpu_after - cpu_before))
    # The builds beside ended during this stage: their time is counted in theirs, not here.
    if [ $side_running = 1 ] && ! kill -0 "$side_pid" 2>/dev/null; then
        local side_cpu
        side_cpu=$(cat "$work/side.cpu" 2>/dev/null || true)
        used=$((used - ${side_cpu:-0}))
    fi
    printf '  %-22s wall %6s   cpu %7s%s\n' "$name" "$(mmss $took)" "$(mmss $used)" \
        "$([ $status = 0 ] || echo "   FAILED ($status)")" >>"$work/stages"
    return $status
}

# Left by a run of the tests that ended with every test it ran passed: without it and without a
# list of failed tests, the last run ended before it ran its tests (or there was none).
passed_mark() { echo "$build/Testing/Temporary/all-passed"; }
run_tests() { # [ctest options...]
    rm -f "$(passed_mark)"
    QT_QPA_PLATFORM=offscreen \
        ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
        LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(sanitizer_file "$PWD/tests/lsan.supp")} \
        UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
        ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300 \
        --output-junit "$(cd "$build" && pwd)/Testing/results.xml" "$@" || return
    # CTest lists a run's failed tests there, but leaves the list of an earlier run in place
    # when none failed: --rerun-failed would run those again.
    rm -f "$build/Testing/Temporary/LastTestsFailed.log"
    touch "$(passed_mark)"
}

# The source tree's state but for the build folders: each file git does not hold as it is
# (new, changed, ignored), with its size and time. A test that leaves a file in the sources
# shows as a difference between the states before and after the tests.
source_state() {
    local excludes=(':(exclude,glob)build*/**') folder relative
    for folder in "$build" "${MOR_TSAN_BUILD_DIR:-build-tsan}" "${MOR_FUZZ_BUILD_DIR:-build-fuzz}"; do
        relative=$(realpath -m --relative-to=. "$folder")
        case $relative in
        . | .. | ../*) ;;
        *) excludes+=(":(exclude)$relative") ;;
        esac
    done
    git status --porcelain -z --ignored --untracked-files=all -- . "${excludes[@]}" |
        while IFS= read -r -d '' entry; do
            if [ -f "${entry:3}" ]; then
                printf '%s %s\n' "$entry" "$(stat -c '%s %Y' -- "${entry:3}")"
            else
                printf '%s\n' "$entry"
            fi
        done
}
in_git=0
git rev-parse --is-inside-work-tree >/dev/null 2>&1 && in_git=1
[ $in_git = 0 ] || source_state >"$work/sources-before"
sources_unchanged() {
    if [ $in_git = 0 ]; then
        echo "test.sh: not a git work tree: what the tests leave in the sources is not checked"
        return 0
    fi
    source_state >"$work/sources-after"
    if ! diff "$work/sources-before" "$work/sources-after" >"$work/sources-diff"; then
        echo "test.sh: the tests changed the source tree (> new or changed since the start," \
            "< as it was):"
        grep '^[<>]' "$work/sources-diff" | sed 's/^/  /'
        return 1
    fi
    echo "test.sh: the source tree is as the run found it"
}

tsan=1
fuzz=1
[ "${MOR_SKIP_TSAN:-0}" != 1 ] || tsan=0
[ "${MOR_SKIP_FUZZ:-0}" != 1 ] || fuzz=0
# The builds beside get the jobs the free memory holds beyond the main build's. Under MOR_JOBS
# there are none to spare: they run after the tests, so that the bound holds at every moment.
side_jobs_now() {
    local side
    if [ -n "$(jobs_limit)" ]; then
        echo 0
        return
    fi
    side=$(($(memory_jobs) - build_jobs))
    [ "$side" -le "$cores" ] || side=$cores
    echo "$side"
}
# With fewer than two jobs to spare the builds beside wait and run after the tests.
side_beside() {
    { [ $tsan = 1 ] || [ $fuzz = 1 ]; } && [ "$1" -ge 2 ]
}
show_jobs() {
    local side
    side=$(side_jobs_now)
    echo "build: $build_jobs jobs at once"
    if side_beside "$side"; then
        echo "thread-checked and fuzz builds: $side jobs, beside the build and the tests"
    elif [ $tsan = 1 ] || [ $fuzz = 1 ]; then
        echo "thread-checked and fuzz builds: $build_jobs jobs, after the tests"
    fi
    echo "tests: $jobs at once"
    [ $tsan = 0 ] || echo "thread-checked tests: $jobs at once"
    [ $fuzz = 0 ] || echo "fuzz runs: $(fuzz_run_jobs "${MOR_FUZZ_RSS_MB:-2048}") at once"
}
build_main() {
    echo "($build_jobs jobs at once; ${side_jobs:-0} beside)"
    cmake --build "$build" -j "$build_jobs" 2>&1 | tee "$work/build.log"
}
if [ "${1:-}" = --jobs ]; then
    show_jobs
    exit 0
elif [ "${1:-}" = --rerun-failed ] && [ $# = 1 ]; then
    # CTest keeps the names of the last run's failed tests in the build folder.
    rerun=(--rerun-failed)
    if [ ! -s "$build/Testing/Temporary/LastTestsFailed.log" ]; then
        if [ -e "$(passed_mark)" ]; then
            echo "test.sh: no test of $build failed in its last run" >&2
            exit 0
        fi
        echo "test.sh: the last run of $build's tests did not end (or there was none):" \
            "every test runs" >&2
        rerun=()
    fi
    if [ ! -d "$build" ]; then
        use_sanitizer_compiler
        stage configure cmake --preset sanitized -B "$build"
    fi
    stage build build_main
    stage tests run_tests "${rerun[@]}"
    stage "source tree" sources_unchanged
    exit 0
elif [ $# -gt 0 ]; then
    echo "usage: scripts/test.sh [--jobs | --rerun-failed]" >&2
    exit 2
fi
# The thread-checked and fuzz builds share nothing with the main one. They are made beside it
# and the tests at the lowest priority, so they take only the processor time those leave
# (links, the tests that wait), and the stages that follow find them done.
#   side_builds [after]   after: in turn, once the tests are done
side_builds() {
    local mark=" *" run=(nice -n 19)
    if [ "${1:-}" = after ]; then
        mark= run=()
    fi
    trap 'cpu_seconds "$work/times.side" >"$work/side.cpu"' EXIT
    if [ $tsan = 1 ]; then
        stage "thread-checked build$mark" "${run[@]}" scripts/test-threads.sh build
    fi
    if [ $fuzz = 1 ]; then
        stage "fuzz build$mark" "${run[@]}" scripts/fuzz.sh --build-only
    fi
}
join_side_builds() {
    local status=0
    wait "$side_pid" || status=$?
    side_pid=
    echo "== the builds beside (thread-checked, fuzz)"
    cat "$work/side.log"
    return $status
}

# Until this run's tests have run, --rerun-failed finds nothing of an earlier run's: a run that
# ends before them leaves every test to run again.
rm -f "$(passed_mark)" "$build/Testing/Temporary/LastTestsFailed.log"
[ "${MOR_SKIP_INSTALL:-0}" = 1 ] || stage install scripts/install-deps.sh
# Chosen once the packages are in: on a fresh machine clang 19 comes with them.
use_sanitizer_compiler
echo "== compiler of the sanitized builds: ${CXX:-the default c++}"
stage format scripts/check-format.sh
# No function of the reader control runs past 150 lines.
stage "function size" scripts/check-function-size.sh
# The preset "sanitized" (CMakePresets.json): a Debug build with line tables only (-g1), enough
# for every sanitizer report and lighter to compile and link than full debug information.
stage configure cmake --preset sanitized -B "$build"
side_jobs=$(side_jobs_now)
if side_beside "$side_jobs"; then
    # A process group of their own (job control), so that a failure here ends them all.
    set -m
    MOR_JOBS=$side_jobs side_builds >"$work/side.log" 2>&1 &
    side_pid=$!
    set +m
fi
stage build build_main
stage tests run_tests
if [ -n "$side_pid" ]; then
    join_side_builds
else
    (side_builds after)
fi
if [ $tsan = 1 ]; then
    stage "thread-checked tests" scripts/test-threads.sh test
fi
# Every fuzz entry point under libFuzzer, a few seconds each (the runs share the cores).
if [ $fuzz = 1 ]; then
    stage "fuzz runs" scripts/fuzz.sh "${MOR_FUZZ_SECONDS:-10}"
fi
# No test leaves a file in the sources: each writes in a folder of its own.
stage "source tree" sources_unchanged
