/*
 * Tells the time from the clock in force, which one atomic pointer names for the whole process;
 * null stands for the system clock. The fake clock holds local time as calendar fields plus
 * left-over milliseconds under a mutex, and passes changes through one normalising step. Scoped
 * clocks save and restore the pointer, so they have to end in the reverse order of their making,
 * and a clock must outlive its scope. The two pauses at the end really sleep, even while a fake
 * clock is in force.
 */
#include "Clock.h"

#include "SysCalls.h"

#include <atomic>
#include <cerrno>
#include <thread>
#include <time.h>

namespace mor::win {
namespace {

// Normalises a broken-down time as plain calendar arithmetic (no time zone involved).
std::tm Normalised(std::tm time) {
    // Reading the fields as UTC means no daylight-saving change can shift them; 23:59:60 simply
    // becomes 00:00:00 of the next day.
    const time_t seconds = ::timegm(&time);
    std::tm out{};
    ::gmtime_r(&seconds, &out);
    // The UTC conversion marks the time as not daylight saving; -1 leaves that for mktime to
    // settle from the date.
    out.tm_isdst = -1;
    return out;
}

// Never destroyed, so a thread that asks the time during exit never finds it gone.
SystemClock& TheSystemClock() {
    static SystemClock* clock = new SystemClock;
    return *clock;
}

std::atomic<Clock*> g_current{nullptr};

} // namespace

std::chrono::system_clock::time_point SystemClock::Now() const {
    return std::chrono::system_clock::now();
}

std::tm SystemClock::LocalTime() const {
    const time_t now = std::chrono::system_clock::to_time_t(Now());
    std::tm local{};
    ::localtime_r(&now, &local);
    return local;
}

uint32_t SystemClock::TickCountMs() const {
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so the count starts again from 0 after about 49.7 days.
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

Result<void> SystemClock::SetLocalTime(const std::tm& local) {
    std::tm copy = local;
    // The caller's daylight-saving flag is ignored, and the zone's rules for that date decide.
    copy.tm_isdst = -1;
    const time_t seconds = ::mktime(&copy);
    if (seconds == time_t(-1)) {
        return MakeError("the local time given is not valid");
    }
    const timespec target{seconds, 0};
    if (::clock_settime(CLOCK_REALTIME, &target) != 0) {
        return MakeError("cannot set the clock: " + ErrnoText(errno));
    }
    return Ok();
}

FakeClock::FakeClock(const std::tm& local, uint32_t tickMs)
    : m_local(Normalised(local)), m_tickMs(tickMs) {}

std::chrono::system_clock::time_point FakeClock::Now() const {
    std::lock_guard guard(m_lock);
    // mktime may rewrite the fields it is given, so it works on a copy.
    std::tm copy = m_local;
    copy.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(::mktime(&copy)) +
           std::chrono::milliseconds(m_subSecondMs);
}

std::tm FakeClock::LocalTime() const {
    std::lock_guard guard(m_lock);
    return m_local;
}

uint32_t FakeClock::TickCountMs() const {
    std::lock_guard guard(m_lock);
    return m_tickMs;
}

Result<void> FakeClock::SetLocalTime(const std::tm& local) {
    std::lock_guard guard(m_lock);
    // Counted before the failure test, so refused calls count too.
    ++m_setCalls;
    if (!m_setError.empty()) {
        return MakeError(m_setError);
    }
    m_local = Normalised(local);
    // The new time starts on a whole second. The tick count stays as it was, so intervals measured
    // by it are not disturbed.
    m_subSecondMs = 0;
    return Ok();
}

void FakeClock::SetLocal(const std::tm& local) {
    std::lock_guard guard(m_lock);
    m_local = Normalised(local);
    m_subSecondMs = 0;
}

void FakeClock::Advance(std::chrono::milliseconds step) {
    std::lock_guard guard(m_lock);
    m_tickMs += static_cast<uint32_t>(step.count());
    // Milliseconds short of a second are carried to the next step: with 700 held, a step of 1500
    // makes 2200, which adds 2 seconds and keeps 200.
    const long long total = m_subSecondMs + step.count();
    m_local.tm_sec += static_cast<int>(total / 1000);
    m_subSecondMs = total % 1000;
    m_local = Normalised(m_local);
}

void FakeClock::FailSetLocalTime(std::string errorText) {
    std::lock_guard guard(m_lock);
    m_setError = std::move(errorText);
}

int FakeClock::SetLocalTimeCalls() const {
    std::lock_guard guard(m_lock);
    return m_setCalls;
}

std::tm MakeLocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm time{};
    // The tm fields count years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return Normalised(time);
}

Clock& CurrentClock() {
    Clock* clock = g_current.load(std::memory_order_acquire);
    return clock != nullptr ? *clock : TheSystemClock();
}

ScopedClock::ScopedClock(Clock& clock)
    : m_previous(g_current.exchange(&clock, std::memory_order_acq_rel)) {}

ScopedClock::~ScopedClock() {
    g_current.store(m_previous, std::memory_order_release);
}

void SleepMs(unsigned milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void WaitMilliseconds(unsigned count) {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMillisecondsOf(count));
    // A sleep that ends early is taken up again until the fixed end time is reached.
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_until(until);
    }
}

} // namespace mor::win
