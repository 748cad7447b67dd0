/*
 * Gathers notices that arrive while a box is up and shows them together in the next one, looping
 * in the outermost Tell until none wait.
 */
#include "readerctl/unitlink/HeardUnitNotices.h"

namespace mor::readerctl {

HeardUnitNotices::HeardUnitNotices(std::string heading,
                                   std::function<void(const std::string& text)> show)
    : m_heading(std::move(heading)), m_show(std::move(show)) {}

void HeardUnitNotices::Tell(std::string lines, std::function<void()> told) {
    m_waiting.push_back({std::move(lines), std::move(told)});
    if (m_open) {
        return; // named by the next box
    }
    m_open = true;
    // The box or a callback may destroy this object. The weak pointer is a local and survives
    // that, so it is tested before any member is used again.
    const std::weak_ptr<bool> alive = m_alive;
    while (!m_waiting.empty()) {
        std::vector<Waiting> batch;
        batch.swap(m_waiting);
        std::string text = m_heading;
        for (const Waiting& unit : batch) {
            text += "\r\n" + unit.lines;
        }
        m_show(text);
        for (const Waiting& unit : batch) {
            if (alive.expired()) {
                return;
            }
            if (unit.told) {
                unit.told();
            }
        }
        if (alive.expired()) {
            return;
        }
    }
    m_open = false;
}

} // namespace mor::readerctl
