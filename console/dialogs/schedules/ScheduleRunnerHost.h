#pragma once
// What the schedule runner needs of the console beyond ConsoleServices, on the GUI thread: the
// alarm state table, the keypad count, the active-alarm list, the map view's icons and the
// alarm counters. The application gives one to its runner; tests give a fake.

#include <atomic>

namespace mor::devices {
class AlarmStateTable;
} // namespace mor::devices

class ScheduleRunnerHost {
public:
    virtual ~ScheduleRunnerHost() = default;

    virtual mor::devices::AlarmStateTable& AlarmStates() = 0;
    virtual int KeypadCount() const = 0;
    virtual void AddActiveAlarm(int point) = 0;
    // Takes the alarm off the active list through the map view; false when there is no view.
    virtual bool RemoveActiveAlarm(int point) = 0;
    // Draws the alarm's icon again when a map view shows it.
    virtual void RedrawAlarm(int point) = 0;
    // NoOfShuntedAlarms and NoOfAckedAlarms of the map view.
    virtual std::atomic<int>& ShuntedCount() = 0;
    virtual std::atomic<int>& AcknowledgedCount() = 0;
};
