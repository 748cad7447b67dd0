#pragma once
// The brake on guessing at the console's login box: it counts the failed attempts in a row
// (an unknown name, a wrong password) for the whole console, so closing the box and opening it
// again starts nothing afresh. From the third failure in a row the next entry waits 1 second,
// then 2, 4, ... up to 30; a login that succeeds releases it. Times are the console clock's
// tick count (ConsoleServices::ConsoleClock), so tests run it on virtual time.

#include <cstdint>

class LoginBrake {
public:
    static constexpr int kFreeFailures = 2;
    static constexpr uint32_t kFirstWaitMs = 1000;
    static constexpr uint32_t kLongestWaitMs = 30 * 1000;

    // A failed attempt at `nowMs`; returns the wait it puts before the next entry (0: none).
    uint32_t Failed(uint32_t nowMs);
    // A login that succeeded.
    void Succeeded();
    // How long the next entry must still wait at `nowMs`.
    uint32_t WaitLeftMs(uint32_t nowMs) const;
    int FailuresInRow() const { return m_failuresInRow; }

private:
    int m_failuresInRow = 0;
    uint32_t m_waitFromMs = 0;
    uint32_t m_waitMs = 0;
};
