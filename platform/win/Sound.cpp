/*
 * Records sound requests instead of playing them: names in order of request, duplicates kept, and
 * a tally of stops. One mutex guards both, so calls from several threads do not tear the record.
 */
#include "platform/win/Sound.h"

#include <algorithm>

namespace mor::win {

void RecordingSoundPlayer::PlaySystemSound(std::string_view name) {
    std::lock_guard guard(m_lock);
    m_played.emplace_back(name);
}

void RecordingSoundPlayer::StopSounds() {
    std::lock_guard guard(m_lock);
    ++m_stops;
}

std::vector<std::string> RecordingSoundPlayer::Played() const {
    std::lock_guard guard(m_lock);
    // Returned as a copy made under the lock, so later requests do not change it.
    return m_played;
}

int RecordingSoundPlayer::Stops() const {
    std::lock_guard guard(m_lock);
    return m_stops;
}

int RecordingSoundPlayer::Count(std::string_view name) const {
    std::lock_guard guard(m_lock);
    return static_cast<int>(std::count(m_played.begin(), m_played.end(), name));
}

void RecordingSoundPlayer::Clear() {
    std::lock_guard guard(m_lock);
    m_played.clear();
    m_stops = 0;
}

} // namespace mor::win
