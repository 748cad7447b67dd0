#pragma once
// One cycle of the map view's blink thread, as a plain object the thread runs and a test can
// step: Begin counts the cycle and says how long to wait (200 ms, or 1000 ms in programming
// mode); Finish runs the rest after the wait and says what the view has to show. It sounds the
// alarm itself and drops alarms whose site is gone; everything a person sees is left to the
// GUI thread, which gets the outcome by a posted message.

#include "console/mapview/BlinkWorkerHost.h"
#include "console/mapview/TopBarButtons.h"

#include <cstdint>
#include <optional>
#include <vector>

struct BlinkTiming {
    unsigned cycleMs = 200;
    unsigned pausedCycleMs = 1000; // programming mode
};

// What one cycle asks of the view.
struct BlinkOutcome {
    // Programming mode: nothing blinks and nothing sounds this cycle.
    bool paused = false;
    // No map view to tell: the cycle stopped after the alarm scan.
    bool noView = false;
    // Alarm numbers whose icon blinks, and whether their rectangles show inverted now. The
    // view inverts them while painting; an icon leaves the list when it stops blinking.
    std::vector<uint16_t> blinking;
    bool inverted = false;
    // The Pending button's flash changes (every 400 ms while alarms are active), or goes off.
    bool toggleFlash = false;
    bool clearFlash = false;
    // The blink pause after a change of map ended: the view redraws the old map's sites.
    bool redrawMapSites = false;
    // The capture countdown ran out: the top bar takes its still.
    bool capture = false;
    // m_nFlags asked for the whole view to be painted again.
    bool repaintView = false;
    // The top bar's buttons, when they differ from what the bar shows. Worked out in the
    // same cycle and from the same alarm count as the flash, so a flashing Pending is enabled.
    std::optional<TopBarButtons> buttons;
};

class BlinkCycle {
public:
    static constexpr const char* kAlarmSound = "alarms";
    static constexpr const char* kModuleDownSound = "exclamation";
    // The capture countdown takes the still when it passes this.
    static constexpr int kCaptureCycles = 4;

    explicit BlinkCycle(BlinkWorkerHost& host, BlinkTiming timing = {});

    // Steps before the wait; returns the wait in milliseconds.
    unsigned Begin();
    // The rest of the cycle, after the wait.
    BlinkOutcome Finish();

private:
    // Whether alarm `point` in state `word` still has its site.
    bool SiteExists(const mor::devices::SerialSiteSnapshot& sites, int point, uint32_t word) const;
    void ScanActiveAlarms(const mor::devices::SerialSiteSnapshot& sites, BlinkOutcome& out);
    void ScanAcknowledgedAlarms(const mor::devices::SerialSiteSnapshot& sites, bool monitorPlan,
                                BlinkOutcome& out);
    // The buttons for `activeAlarms` active alarms, when the bar shows others.
    std::optional<TopBarButtons> ButtonsToShow(int activeAlarms) const;

    BlinkWorkerHost& m_host;
    BlinkTiming m_timing;
    BlinkOutcome m_next;
    bool m_paused = false;
    bool m_inverted = false;
    // "No handle" is logged once for each time the view goes missing.
    bool m_viewMissingLogged = false;
};
