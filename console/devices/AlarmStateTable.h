#pragma once
// One AlarmState word per alarm or access point 0-511, shared by the serial thread (reports),
// the GUI thread (acknowledge, shunt, arm, the idle scan, the alarm initialisation) and the
// blink thread (reads). There is no lock: every change is one atomic read-modify-write of the
// whole word, so a report bit set by one thread is never lost by another's change.
//
// It also keeps which alarm holds the map (MapAlarm, MapAlarmPriority): the serial thread
// sets them when an alarm brings its map up, the GUI thread resets them.

#include "console/devices/AlarmState.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

namespace mor::devices {

class AlarmStateTable {
public:
    static constexpr int Size = 512;
    static constexpr int NoMapAlarm = -1;
    static constexpr int LowestMapPriority = 8;

    AlarmStateTable() = default;
    AlarmStateTable(const AlarmStateTable&) = delete;
    AlarmStateTable& operator=(const AlarmStateTable&) = delete;

    static bool Holds(int point) { return point >= 0 && point < Size; }

    // The word of a point; nullopt outside 0-511.
    std::optional<uint32_t> Get(int point) const;

    struct Change {
        uint32_t before = 0;
        uint32_t after = 0;
    };
    // Replaces the word by `rule(word)` in one compare-and-swap loop; the rule may run more
    // than once and must have no side effects. nullopt (and nothing changed) outside 0-511.
    std::optional<Change> Update(int point, const std::function<uint32_t(uint32_t)>& rule);
    std::optional<Change> SetBits(int point, uint32_t bits);
    std::optional<Change> ClearBits(int point, uint32_t bits);
    // Stores a whole word (login: the words of the alarm count start from 0).
    void Store(int point, uint32_t word);

    int MapAlarm() const { return m_mapAlarm.load(); }
    int MapAlarmPriority() const { return m_mapAlarmPriority.load(); }
    void SetMapAlarm(int point, int priority);
    // The map view's construction and the alarm acknowledge: no alarm holds the map.
    void ReleaseMapAlarm() { m_mapAlarm.store(NoMapAlarm); }
    // The acknowledge of `point`: the map is free again when that alarm holds it, so the next
    // alarm that shows its map brings it up.
    void ReleaseMapAlarmOf(int point) {
        int held = point;
        m_mapAlarm.compare_exchange_strong(held, NoMapAlarm);
    }

private:
    std::array<std::atomic<uint32_t>, Size> m_words{};
    std::atomic<int> m_mapAlarm{NoMapAlarm};
    std::atomic<int> m_mapAlarmPriority{LowestMapPriority};
};

} // namespace mor::devices
