/*
 * Starts the measure at the first request only; a repeat while it runs leaves the start alone, so
 * unanswered retries cannot hide a silence.
 */
#include "readerctl/unitlink/UnitSilenceWatch.h"

#include "platform/win/Clock.h"

namespace mor::readerctl {

void UnitSilenceWatch::RequestSent() {
    if (!m_running) {
        m_running = true;
        m_sinceTick = win::CurrentClock().TickCountMs();
    }
}

uint32_t UnitSilenceWatch::SilentMs() const {
    // Unsigned difference: the tick count wraps.
    return m_running ? win::CurrentClock().TickCountMs() - m_sinceTick : 0;
}

} // namespace mor::readerctl
