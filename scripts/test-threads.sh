#!/usr/bin/env bash
# Runs the suites of the threaded code (system services, the serial link, the document) once
# more under ThreadSanitizer, in a build of their own. MOR_JOBS bounds the compiles and the tests
# at once (scripts/build-settings.sh).
#   scripts/test-threads.sh [build|test]    both by default
set -euo pipefail
cd "$(dirname "$0")/.."
build=${MOR_TSAN_BUILD_DIR:-build-tsan}
. scripts/build-settings.sh
jobs=$(test_jobs)
use_sanitizer_compiler
suites=(win_services_tests win_serial_tests devices_protocol_tests interface_unit_tests
        serial_link_tests document_tests)
step=${1:-all}
if [ "$step" = all ] || [ "$step" = build ]; then
    # Line tables (-g1) are all the reports need, and they build faster than full debug
    # information (MOR_CMAKE_ARGS=-DCMAKE_CXX_FLAGS_DEBUG=-g brings that back).
    cmake --preset threads -B "$build" ${MOR_CMAKE_ARGS:-}
    cmake --build "$build" -j "$(build_jobs)" --target "${suites[@]}"
fi
if [ "$step" = all ] || [ "$step" = test ]; then
    export QT_QPA_PLATFORM=offscreen
    suppressions=$(sanitizer_file "$PWD/tests/tsan.supp")
    export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$suppressions}
    label=$(IFS='|'; echo "^(${suites[*]})\$")
    # The results file names a failed test and keeps its output for scripts/test.sh's summary.
    ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300 -L "$label" \
        --output-junit "$(cd "$build" && pwd)/Testing/results.xml"
fi
