#include "console/services/LoginBrake.h"

#include <algorithm>

namespace {

// Past these the wait is at its longest anyway: 1 s doubled 5 times passes 30 s.
constexpr int kMostDoublings = 5;
constexpr int kMostCounted = 1000;

} // namespace

uint32_t LoginBrake::Failed(uint32_t nowMs) {
    m_failuresInRow = std::min(m_failuresInRow + 1, kMostCounted);
    const int doublings = std::min(m_failuresInRow - kFreeFailures - 1, kMostDoublings);
    m_waitFromMs = nowMs;
    m_waitMs = doublings < 0 ? 0 : std::min(kFirstWaitMs << doublings, kLongestWaitMs);
    return m_waitMs;
}

void LoginBrake::Succeeded() {
    m_failuresInRow = 0;
    m_waitMs = 0;
}

uint32_t LoginBrake::WaitLeftMs(uint32_t nowMs) const {
    // By unsigned difference: the tick count wraps.
    const uint32_t waited = nowMs - m_waitFromMs;
    return waited >= m_waitMs ? 0 : m_waitMs - waited;
}
