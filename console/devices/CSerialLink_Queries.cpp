// The two queries that talk to the unit directly on the serial thread: the EPROM version and
// the date and time. Frames that arrive around an answer go on to the frame reader.
#include "console/devices/CSerialLink_Core.h"

#include "console/devices/SerialReplies.h"
#include "console/services/CLogEntry.h"
#include "platform/base/Format.h"
#include "platform/win/Clock.h"

#include <algorithm>
#include <chrono>

namespace mor::devices {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Reads are cut into steps this long, so that closing the link is seen between them.
constexpr unsigned kReadStepMs = 100;

unsigned MillisecondsUntil(SteadyClock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    return left.count() > 0 ? unsigned(left.count()) : 0;
}

// `bytes` without the `size` bytes at `at`.
std::string Without(const std::string& bytes, size_t at, size_t size) {
    return bytes.substr(0, at) + bytes.substr(at + size);
}

} // namespace

void CSerialLink::Core::QueryEpromVersion() {
    if (m_serialRunning.load() == 0 || m_linkState.load() != 1 || !m_port.isOpen()) {
        return;
    }
    // Long enough for the query and its reply to cross the line at the speed in use.
    const unsigned windowMs = EpromReplyWindowMs(PortSettings().baudRate);
    for (int attempt = 0; attempt < 2 && KeepRunning(); ++attempt) {
        if (!m_port.Write(EpromVersionQuery.text(),
                          std::chrono::milliseconds(m_timings.writeTimeoutMs))) {
            CLogEntry("Error in QueryEpromVersion");
            continue;
        }
        const auto deadline = SteadyClock::now() + std::chrono::milliseconds(windowMs);
        std::string bytes;
        while (KeepRunning()) {
            // Once the time is up, what arrived by then is still looked at: a thread that got
            // the processor late does not lose a reply that came in time.
            const unsigned left = MillisecondsUntil(deadline);
            if (!ReadInto(bytes, std::min(left, kReadStepMs))) {
                break;
            }
            if (const auto at = FindEpromReply(bytes)) {
                {
                    std::lock_guard guard(m_lock);
                    m_epromReply = bytes.substr(*at, EpromReplySize);
                }
                TakeFrameBytes(Without(bytes, *at, EpromReplySize));
                return;
            }
            if (left == 0) {
                break;
            }
        }
        TakeFrameBytes(bytes);
    }
}

void CSerialLink::Core::UpdateCurrentTime() {
    const unsigned delayMs = unsigned(std::max(0, m_settings.dateDelayMs));
    for (int attempt = 0; attempt < 3 && KeepRunning() && m_port.isOpen(); ++attempt) {
        // What waits already is frames, not the answer.
        std::string waiting;
        if (ReadInto(waiting, 0)) {
            TakeFrameBytes(waiting);
        }
        if (!m_port.Write(DateTimeQuery.text(),
                          std::chrono::milliseconds(m_timings.writeTimeoutMs))) {
            CLogEntry("Error in UpdateCurrentTime");
            continue;
        }
        // The answer must begin within one delay and be whole within a second one.
        std::string bytes;
        std::optional<size_t> at;
        for (int window = 0; window < 2 && !at; ++window) {
            if (window == 1 && bytes.empty()) {
                break;
            }
            const auto deadline = SteadyClock::now() + std::chrono::milliseconds(delayMs);
            unsigned left;
            while (!at && (left = MillisecondsUntil(deadline)) > 0 && KeepRunning()) {
                if (!ReadInto(bytes, std::min(left, kReadStepMs))) {
                    break;
                }
                at = FindClockReply(bytes);
            }
        }
        if (!at) {
            TakeFrameBytes(bytes);
            continue;
        }
        const std::string reply = bytes.substr(*at, ClockReplySize);
        TakeFrameBytes(Without(bytes, *at, ClockReplySize));
        const auto time = ParseClockReply(reply);
        if (!time) {
            CLogEntry("Date and time reply refused:", time.error().message);
            continue;
        }
        const auto& t = time.value();
        const auto set = win::CurrentClock().SetLocalTime(
            win::MakeLocalTime(t.year, t.month, t.day, t.hour, t.minute, t.second));
        if (!set) {
            // Another try would meet the same refusal. Without the right to set it every sync
            // fails, so the operator's record says why.
            CLogEntry("Setting the clock failed:", set.error().message);
            m_host.AddEvent("Clock Not Set\t" + set.error().message);
            break;
        }
        m_host.AddEvent("Updated Current Tine");
        break;
    }
    CLogEntry("End of UpdateCurrentTime");
}

} // namespace mor::devices
