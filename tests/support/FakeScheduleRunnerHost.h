#pragma once
// The console as the schedule runner sees it, for tests: an alarm state table of its own, a
// record of the active-list changes and redraws, the counters, and whether a map view is up.

#include "console/devices/AlarmStateTable.h"
#include "console/dialogs/schedules/ScheduleRunnerHost.h"

#include <atomic>
#include <vector>

class FakeScheduleRunnerHost : public ScheduleRunnerHost {
public:
    mor::devices::AlarmStateTable& AlarmStates() override { return states; }
    int KeypadCount() const override { return keypads; }
    void AddActiveAlarm(int point) override { added.push_back(point); }
    bool RemoveActiveAlarm(int point) override {
        if (!hasView) {
            return false;
        }
        removed.push_back(point);
        return true;
    }
    void RedrawAlarm(int point) override { redrawn.push_back(point); }
    std::atomic<int>& ShuntedCount() override { return shunted; }
    std::atomic<int>& AcknowledgedCount() override { return acknowledged; }

    mor::devices::AlarmStateTable states;
    int keypads = 64;
    bool hasView = true;
    std::vector<int> added;
    std::vector<int> removed;
    std::vector<int> redrawn;
    std::atomic<int> shunted{0};
    std::atomic<int> acknowledged{0};
};
