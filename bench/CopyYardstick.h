#pragma once
// A bare copy as a yardstick that cannot be optimised away, and a check that a yardstick took
// time at all. A copy into a buffer whose address never leaves the function is dead code to the
// compiler, and a ratio over a yardstick of 0 ns means nothing: each copy's buffers are handed
// to the optimiser's barrier, and a yardstick faster than any memory can copy is refused.

#include "ThreadCpuClock.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstring>

namespace benchtool {

// No processor copies a terabyte a second: a copy that took less did not happen.
inline constexpr double kFastestCopyBytesPerSecond = 1e12;

// One copy the compiler must make: both buffers escape, and memory is clobbered after it.
inline void ObservableCopy(void* to, const void* from, size_t bytes) {
    benchmark::DoNotOptimize(from);
    benchmark::DoNotOptimize(to);
    std::memcpy(to, from, bytes);
    benchmark::ClobberMemory();
}

// True when `seconds` for `bytes` copied is a time a copy can take; otherwise the benchmark is
// failed with the reason.
inline bool CopyTookTime(benchmark::State& state, double seconds, size_t bytes) {
    if (bytes != 0 && seconds < double(bytes) / kFastestCopyBytesPerSecond) {
        state.SkipWithError("the yardstick's copy took no time: it was optimised away");
        return false;
    }
    return true;
}

// The thread's CPU time of one copy of `bytes`, the mean of `rounds`.
inline double CopyCpuSeconds(void* to, const void* from, size_t bytes, int rounds) {
    const double start = ThreadCpuSeconds();
    for (int i = 0; i < rounds; ++i) {
        ObservableCopy(to, from, bytes);
    }
    return (ThreadCpuSeconds() - start) / rounds;
}

// A benchmark whose loop is a copy yardstick: the loop's own thread CPU time is taken beside
// the library's, and a loop that copied nothing fails the benchmark.
class CopyLoopCheck {
public:
    CopyLoopCheck() : m_start(ThreadCpuSeconds()) {}
    bool Check(benchmark::State& state, size_t bytesPerIteration) const {
        const double rounds = double(state.iterations() > 0 ? state.iterations() : 1);
        return CopyTookTime(state, (ThreadCpuSeconds() - m_start) / rounds, bytesPerIteration);
    }

private:
    double m_start;
};

} // namespace benchtool
