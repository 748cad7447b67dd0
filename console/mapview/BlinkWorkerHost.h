#pragma once
// What the map view's blink thread (CLocatorView::DoBlink) may use, and nothing more: it runs
// beside the GUI thread and the serial thread, so it reaches neither the view's window nor the
// application object nor the document's collections. Every member is safe to call from the
// blink thread while the other threads run. CMor3App implements it; tests use a fake.
//
// The thread computes and posts: what it decides (which icons blink, a flash of the Pending
// button, the end of the blink pause, a capture, a repaint) reaches the view by posted
// messages, and the view paints on the GUI thread.

#include "console/devices/AlarmStateTable.h"
#include "console/mapview/TopBarButtons.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace mor::devices {
struct SerialSiteSnapshot;
} // namespace mor::devices

namespace mor::win {
class SoundPlayer;
} // namespace mor::win

class BlinkWorkerHost {
public:
    virtual ~BlinkWorkerHost() = default;

    // Programming mode: the thread then only keeps its cycle, once a second instead of every
    // blink cycle.
    virtual bool InProgrammingMode() const = 0;
    // The monitor screen is shown instead of a map.
    virtual bool InMonitorPlanMode() const = 0;
    // The master build plays no sound, blinks nothing and takes no still.
    virtual bool IsMasterBuild() const = 0;
    // The alarm state words, read and changed by atomic read-modify-write only.
    virtual mor::devices::AlarmStateTable& AlarmStates() = 0;
    // The console's alarm count (m_nAlarms): the alarm numbers scanned are 0 to this - 1.
    virtual int AlarmCount() const = 0;
    // A copy of the document's active-alarm list, taken under the alarm lock (empty without a
    // document), and the count of active alarms.
    virtual std::vector<uint16_t> ActiveAlarms() const = 0;
    virtual int ActiveAlarmCount() const = 0;
    // Drops an alarm whose site is gone from the active list, under the alarm lock.
    virtual void RemoveActiveAlarm(int point) = 0;
    // The alarm sites and access points as the GUI thread last published them.
    virtual std::shared_ptr<const mor::devices::SerialSiteSnapshot> SiteSnapshot() const = 0;
    // Whether the map view exists to be told.
    virtual bool HasActiveView() const = 0;
    // The top bar's module list shows a module that is down.
    virtual bool ModuleDown() const = 0;
    // Takes the repaint request of m_nFlags (bit 0x40): true when it was set.
    virtual bool TakeRepaintRequest() = 0;
    // The countdown to a still of the alarm's camera: 0 idle, else the cycles counted since
    // the alarm called the camera up.
    virtual std::atomic<int>& CaptureCountdown() = 0;
    // The alarm and exclamation sounds.
    virtual mor::win::SoundPlayer& Sounds() = 0;
    // What the top bar's buttons depend on, as the GUI thread last published it (the modal
    // flag, the capture countdown and the alarm count as they are now); none: the thread
    // leaves the buttons alone.
    virtual std::optional<TopBarState> TopBarStateNow() const = 0;
    // The buttons as the bar shows them now, whoever set them last (this thread's outcome or
    // the GUI thread at once); none before the bar first showed a set.
    virtual std::optional<TopBarButtons> TopBarButtonsShown() const = 0;
};
