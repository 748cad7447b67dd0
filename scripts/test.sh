#!/usr/bin/env bash
# Installs what is needed, builds with AddressSanitizer and UndefinedBehaviorSanitizer, checks
# the layout of the sources and runs every test (fuzz corpora replay as ordinary tests).
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${MOR_SKIP_INSTALL:-0}" = 1 ] || scripts/install-deps.sh
build=${MOR_BUILD_DIR:-build-test}
jobs=$(nproc)
scripts/check-format.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMOR_SANITIZE=ON
cmake --build "$build" -j "$jobs"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300
# The threaded code once more under ThreadSanitizer.
[ "${MOR_SKIP_TSAN:-0}" = 1 ] || scripts/test-threads.sh
