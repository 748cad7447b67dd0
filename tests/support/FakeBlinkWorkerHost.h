/*
 * Answers a blink thread's questions from state that the test sets up and changes while the thread
 * runs. Single values are atomics, read without a lock, whereas the active list and the site
 * snapshot share one mutex. A snapshot is never altered once published: a change copies it, edits
 * the copy and swaps the pointer, so a reader keeps a consistent view for as long as it holds its
 * own pointer.
 */
#pragma once
// A blink thread's host for tests: its own alarm table, active list and site snapshot, a
// recording sound player, and switches for the modes the thread asks about. Safe to use from
// the blink thread while the test reads it.

#include "console/devices/SerialSiteSnapshot.h"
#include "console/mapview/BlinkWorkerHost.h"
#include "platform/win/Sound.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace mor::test {

// The snapshot pointer is set from construction on, so readers and the copying methods can
// dereference it without a null check.
class FakeBlinkWorkerHost : public BlinkWorkerHost {
public:
    FakeBlinkWorkerHost() : m_sites(std::make_shared<mor::devices::SerialSiteSnapshot>()) {}

    // Each call is counted, which lets a test see that the thread has come round to ask again.
    bool InProgrammingMode() const override {
        cyclesAsked.fetch_add(1);
        return programming.load();
    }
    bool InMonitorPlanMode() const override { return monitorPlan.load(); }
    bool IsMasterBuild() const override { return master.load(); }
    mor::devices::AlarmStateTable& AlarmStates() override { return table; }
    int AlarmCount() const override { return alarmCount.load(); }
    // Returns a copy, so the caller can walk it while points are added or removed.
    std::vector<uint16_t> ActiveAlarms() const override {
        std::lock_guard guard(m_lock);
        return m_active;
    }
    int ActiveAlarmCount() const override {
        std::lock_guard guard(m_lock);
        return static_cast<int>(m_active.size());
    }
    void RemoveActiveAlarm(int point) override {
        std::lock_guard guard(m_lock);
        // Removes every entry equal to the point, so one listed twice disappears completely; an
        // unlisted point changes nothing.
        std::erase(m_active, static_cast<uint16_t>(point));
    }
    std::shared_ptr<const mor::devices::SerialSiteSnapshot> SiteSnapshot() const override {
        std::lock_guard guard(m_lock);
        return m_sites;
    }
    bool HasActiveView() const override { return viewActive.load(); }
    bool ModuleDown() const override { return moduleDown.load(); }
    // Reading and clearing are one atomic step: a request set once is reported once, and one set
    // just after the exchange stays for the next call.
    bool TakeRepaintRequest() override { return repaintRequest.exchange(false); }
    std::atomic<int>& CaptureCountdown() override { return captureCountdown; }
    mor::win::SoundPlayer& Sounds() override { return sounds; }
    // No top bar: the cycle leaves the buttons alone.
    std::optional<TopBarState> TopBarStateNow() const override { return std::nullopt; }
    std::optional<TopBarButtons> TopBarButtonsShown() const override { return std::nullopt; }

    // An alarm site for `point` on the current map, active and unacknowledged, in the list.
    void AddActiveAlarmSite(int point) {
        // This must run before the lock below is taken, because it locks the same non-recursive
        // mutex. The site and its state are also in place before the point shows up in the active
        // list.
        AddAlarmSite(point);
        table.Store(point, mor::devices::AlarmState::Active |
                               mor::devices::AlarmState::IsAlarmPoint |
                               mor::devices::AlarmState::OnCurrentMap);
        std::lock_guard guard(m_lock);
        m_active.push_back(static_cast<uint16_t>(point));
    }
    void AddAlarmSite(int point) {
        std::lock_guard guard(m_lock);
        auto sites = std::make_shared<mor::devices::SerialSiteSnapshot>(*m_sites);
        // A point that already has a site gets fresh default data.
        sites->alarmSites[point] = mor::devices::AlarmSiteData{};
        m_sites = std::move(sites);
    }
    void RemoveAlarmSite(int point) {
        std::lock_guard guard(m_lock);
        auto sites = std::make_shared<mor::devices::SerialSiteSnapshot>(*m_sites);
        // Only the site goes; the point's table state and its place in the active list stay.
        sites->alarmSites.erase(point);
        m_sites = std::move(sites);
    }
    bool Listed(int point) const {
        std::lock_guard guard(m_lock);
        return std::find(m_active.begin(), m_active.end(), point) != m_active.end();
    }

    std::atomic<bool> programming{false};
    std::atomic<bool> monitorPlan{false};
    std::atomic<bool> master{false};
    std::atomic<bool> viewActive{true};
    std::atomic<bool> moduleDown{false};
    std::atomic<bool> repaintRequest{false};
    std::atomic<int> alarmCount{512};
    std::atomic<int> captureCountdown{0};
    // Mutable because the const InProgrammingMode increments it.
    mutable std::atomic<int> cyclesAsked{0};
    mor::devices::AlarmStateTable table;
    mor::win::RecordingSoundPlayer sounds;

private:
    mutable std::mutex m_lock;
    std::vector<uint16_t> m_active;
    std::shared_ptr<const mor::devices::SerialSiteSnapshot> m_sites;
};

} // namespace mor::test
