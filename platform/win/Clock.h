#pragma once
// Time for the whole suite through one replaceable clock: wall-clock time, local broken-down
// time, a millisecond tick count in the shape of GetTickCount, and setting the local time
// (the clock synchronisation with the interface unit). Tests put a FakeClock in place with a
// ScopedClock so that stamps and timeouts are fixed.

#include "platform/base/Result.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>

namespace mor::win {

class Clock {
public:
    virtual ~Clock() = default;

    virtual std::chrono::system_clock::time_point Now() const = 0;
    virtual std::tm LocalTime() const = 0;
    // Milliseconds since an arbitrary start, wrapping at 2^32 like the Windows tick count;
    // compare two ticks by unsigned difference.
    virtual uint32_t TickCountMs() const = 0;
    // Sets the computer's local time; the error names the system's reason.
    virtual Result<void> SetLocalTime(const std::tm& local) = 0;
};

class SystemClock final : public Clock {
public:
    std::chrono::system_clock::time_point Now() const override;
    std::tm LocalTime() const override;
    uint32_t TickCountMs() const override;
    Result<void> SetLocalTime(const std::tm& local) override;
};

// A clock that stands still until told to move. Setting the local time succeeds and moves the
// clock there, unless the fake was told to fail.
class FakeClock final : public Clock {
public:
    explicit FakeClock(const std::tm& local, uint32_t tickMs = 0);

    std::chrono::system_clock::time_point Now() const override;
    std::tm LocalTime() const override;
    uint32_t TickCountMs() const override;
    Result<void> SetLocalTime(const std::tm& local) override;

    void SetLocal(const std::tm& local);
    // Moves both the local time and the tick count forward.
    void Advance(std::chrono::milliseconds step);
    // Makes the next calls of SetLocalTime fail with this text (empty: succeed again).
    void FailSetLocalTime(std::string errorText);
    int SetLocalTimeCalls() const;

private:
    mutable std::mutex m_lock;
    std::tm m_local;
    long long m_subSecondMs = 0;
    uint32_t m_tickMs;
    std::string m_setError;
    int m_setCalls = 0;
};

// A broken-down local time from its parts (month 1-12), with weekday and day of year filled in.
std::tm MakeLocalTime(int year, int month, int day, int hour, int minute, int second);

// The clock in force for the process: the system clock unless a test put another in place.
Clock& CurrentClock();

// Puts a clock in force for one scope and restores the previous one.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* m_previous;
};

// Sleeps the calling thread (the Windows Sleep).
void SleepMs(unsigned milliseconds);

// The download's and dome commands' pause: the count is taken as 16 bits (70000 waits 4464
// ms), measured on the steady clock so that a change of the wall clock neither cuts nor
// stretches it; 0 returns at once. The thread sleeps rather than spins.
constexpr unsigned WaitMillisecondsOf(unsigned count) {
    return count % 65536u;
}
void WaitMilliseconds(unsigned count);

} // namespace mor::win
