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
# MOR_GB_PER_JOB changes the memory counted per job (1.5).
#
# MOR_JOBS=N is the one bound of every stage on a shared machine: N compiles and links at once
# (the main build and the builds beside it together), N tests at once, N thread-checked tests,
# N fuzz runs. MOR_BUILD_JOBS is its older name and still works; MOR_JOBS wins where both are set.

# The bound asked for, or nothing.
jobs_limit() {
    local limit=${MOR_JOBS:-${MOR_BUILD_JOBS:-}}
    [ -n "$limit" ] || return 0
    if ! [[ "$limit" =~ ^[0-9]+$ ]] || [ "$limit" -lt 1 ]; then
        echo "MOR_JOBS (or MOR_BUILD_JOBS) must be a whole number above 0, not '$limit'" >&2
        return 2
    fi
    echo "$limit"
}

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

# Compiles and links at once (and, with a memory per job, fuzz runs at once).
build_jobs() {
    local limit cores fit
    limit=$(jobs_limit)
    if [ -n "$limit" ]; then
        echo "$limit"
        return
    fi
    cores=$(nproc)
    fit=$(memory_jobs)
    echo $((fit < cores ? fit : cores))
}

# Tests at once: one a core unless bounded.
test_jobs() {
    local limit
    limit=$(jobs_limit)
    echo "${limit:-$(nproc)}"
}

# Fuzz runs at once: as many as the free memory holds at `rss_mb` each, one a core at most.
fuzz_run_jobs() {
    local rss_mb=$1
    MOR_GB_PER_JOB=$(awk -v mb="$rss_mb" 'BEGIN { printf "%.2f", mb / 1024 }') build_jobs
}

# A bound that is no whole number ends the script that reads this file, before it starts.
jobs_limit >/dev/null || exit 2

# A file as a value of the sanitizers' options (ASAN_OPTIONS and the like), which split at
# blanks: in quotes, which their parser takes away, so that a clone under a folder whose name
# holds a blank works.
sanitizer_file() {
    case $1 in
    *'"'*) printf "'%s'" "$1" ;;
    *) printf '"%s"' "$1" ;;
    esac
}
