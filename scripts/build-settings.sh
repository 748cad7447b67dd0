# Sourced by the build scripts: the compiler of the sanitized builds, and how many compiles and
# links to run at once.

# clang 19 compiles our sources about a third faster than g++ 12 and checks the same, so the
# sanitized builds use it where it is installed.
have_clang19() {
    command -v clang++-19 >/dev/null && command -v clang-19 >/dev/null
}

# Sanitizers built by clang 19 name the source lines of a report with llvm's symbolizer.
use_symbolizer() {
    local symbolizer=/usr/lib/llvm-19/bin/llvm-symbolizer
    if [ -x "$symbolizer" ]; then
        export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$symbolizer}
        export UBSAN_SYMBOLIZER_PATH=${UBSAN_SYMBOLIZER_PATH:-$symbolizer}
        export TSAN_SYMBOLIZER_PATH=${TSAN_SYMBOLIZER_PATH:-$symbolizer}
    fi
}

# The compiler of the sanitized builds; MOR_CC and MOR_CXX choose another pair.
use_sanitizer_compiler() {
    if [ -n "${MOR_CC:-}" ] || [ -n "${MOR_CXX:-}" ]; then
        export CC=${MOR_CC:-cc} CXX=${MOR_CXX:-c++}
    elif have_clang19; then
        export CC=clang-19 CXX=clang++-19
    fi
    use_symbolizer
}

# One job per core, but no more than the free memory holds: a sanitized compile of our biggest
# sources takes 1.2 GB, and the kernel ends a build that asks for more memory than there is.
# MOR_BUILD_JOBS fixes the number; MOR_GB_PER_JOB changes the memory counted per job (1.5).

# The jobs the free memory holds, whatever the cores.
memory_jobs() {
    local free_kb per_job_kb fit
    free_kb=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2>/dev/null || true)
    if [ -z "$free_kb" ]; then
        nproc
        return
    fi
    per_job_kb=$(awk -v gb="${MOR_GB_PER_JOB:-1.5}" 'BEGIN { printf "%d", gb * 1024 * 1024 }')
    fit=$((free_kb / per_job_kb))
    [ "$fit" -ge 1 ] || fit=1
    echo "$fit"
}

build_jobs() {
    if [ -n "${MOR_BUILD_JOBS:-}" ]; then
        echo "$MOR_BUILD_JOBS"
        return
    fi
    local cores fit
    cores=$(nproc)
    fit=$(memory_jobs)
    echo $((fit < cores ? fit : cores))
}
