#pragma once
// What the map view's blink thread (CLocatorView::DoBlink) may use, and nothing more: it runs
// beside the GUI thread and the serial thread, so it reaches neither the view's window nor the
// application object nor the document's collections. Every member is safe to call from the
// blink thread while the other threads run. CMor3App implements it; tests use a fake.
//
// The alarm display adds here what its steps need as they come: the post that asks the view
// to redraw the sites of the map shown before, and the alarm sounds.

#include "console/devices/AlarmStateTable.h"

#include <cstdint>
#include <vector>

class BlinkWorkerHost {
public:
    virtual ~BlinkWorkerHost() = default;

    // Programming mode: the thread then only keeps the top bar's buttons up to date, once a
    // second instead of every blink cycle.
    virtual bool InProgrammingMode() const = 0;
    // The alarm state words, read and changed by atomic read-modify-write only.
    virtual mor::devices::AlarmStateTable& AlarmStates() = 0;
    // A copy of the document's active-alarm list, taken under the alarm lock (empty without a
    // document), and the count of active alarms.
    virtual std::vector<uint16_t> ActiveAlarms() const = 0;
    virtual int ActiveAlarmCount() const = 0;
    // Drops an alarm whose site is gone from the active list, under the alarm lock.
    virtual void RemoveActiveAlarm(int point) = 0;
};
