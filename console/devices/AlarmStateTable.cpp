/*
 * Keeps the shared words in atomics and reports each change as the word before and after it, so a
 * caller can tell which bits its own change flipped. Points outside the table are refused before
 * any access.
 */
#include "console/devices/AlarmStateTable.h"

namespace mor::devices {

std::optional<uint32_t> AlarmStateTable::Get(int point) const {
    if (!Holds(point)) {
        return std::nullopt;
    }
    return m_words[point].load();
}

std::optional<AlarmStateTable::Change>
AlarmStateTable::Update(int point, const std::function<uint32_t(uint32_t)>& rule) {
    if (!Holds(point)) {
        return std::nullopt;
    }
    std::atomic<uint32_t>& word = m_words[point];
    uint32_t before = word.load();
    uint32_t after = rule(before);
    // A failed exchange reloads `before` with the current word, so the rule runs again on what
    // another thread has just stored.
    while (!word.compare_exchange_weak(before, after)) {
        after = rule(before);
    }
    return Change{before, after};
}

std::optional<AlarmStateTable::Change> AlarmStateTable::SetBits(int point, uint32_t bits) {
    if (!Holds(point)) {
        return std::nullopt;
    }
    const uint32_t before = m_words[point].fetch_or(bits);
    return Change{before, before | bits};
}

std::optional<AlarmStateTable::Change> AlarmStateTable::ClearBits(int point, uint32_t bits) {
    if (!Holds(point)) {
        return std::nullopt;
    }
    const uint32_t before = m_words[point].fetch_and(~bits);
    return Change{before, before & ~bits};
}

void AlarmStateTable::Store(int point, uint32_t word) {
    if (Holds(point)) {
        m_words[point].store(word);
    }
}

void AlarmStateTable::SetMapAlarm(int point, int priority) {
    // The priority goes in first, so a thread that sees the new point does not then read the
    // previous alarm's priority.
    m_mapAlarmPriority.store(priority);
    m_mapAlarm.store(point);
}

} // namespace mor::devices
