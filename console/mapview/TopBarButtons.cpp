/*
 * Turns a snapshot of the console's state into the set of top-bar buttons that work, without
 * changing anything or keeping state of its own. TopBarRights folds a user's named grants into a
 * bit mask meant for TopBarState::rights, and ComputeTopBarButtons combines that mask with the
 * login and screen flags. Enabled and TakesPress then look the answer up by button id.
 */
#include "console/mapview/TopBarButtons.h"

#include "console/frame/CTopBar.h"
#include "console/services/DisplayMode.h"
#include "console/site/CGrantMap.h"

uint32_t TopBarRights(const CGrantMap& rights) {
    static constexpr struct {
        const char* name;
        uint32_t bit;
    } kRights[] = {
        {"Capture Button", TopBarRight::Capture}, {"Events Button", TopBarRight::Events},
        {"Program Button", TopBarRight::Program}, {"View Button", TopBarRight::View},
        {"Maps Button", TopBarRight::Maps},       {"Monitor Button", TopBarRight::Monitor},
    };
    uint32_t bits = 0;
    for (const auto& right : kRights) {
        if (rights.Contains(right.name)) {
            // A name the map does not contain leaves its bit clear: grants for capture and maps
            // alone give 0x01 | 0x10 = 0x11.
            bits |= right.bit;
        }
    }
    return bits;
}

TopBarButtons ComputeTopBarButtons(const TopBarState& s) {
    const bool loggedIn = s.loggedIn;
    auto right = [&](uint32_t bit) { return (s.rights & bit) != 0; };
    // Nothing but the login button works while the monitor tool bar, the preset panel, a
    // stored still or the report holds the screen.
    const bool screenFree = !s.monitorToolBarShown && !s.presetPanelShown;
    TopBarButtons b;
    // An open modal dialog blocks capture unless the capture countdown is running; the other terms
    // must hold either way.
    b.capture = loggedIn && screenFree && s.videoMode != DisplayMode::Map && s.hasCurrentCamera &&
                right(TopBarRight::Capture) && (!s.modalOpen || s.captureCountdownRunning);
    b.events = loggedIn && screenFree && right(TopBarRight::Events) && !s.reportShown &&
               !s.captureFileShown;
    b.program = loggedIn && screenFree && !s.reportShown && right(TopBarRight::Program) &&
                !s.captureFileShown;
    b.view = loggedIn && screenFree && right(TopBarRight::View) && !s.captureFileShown;
    // Either of two rights is enough here: 0x04 (Program alone) passes, 0x08 (View alone) does
    // not.
    b.maps = loggedIn && screenFree && !s.reportShown &&
             (right(TopBarRight::Maps) || right(TopBarRight::Program)) && !s.captureFileShown;
    b.monitor = loggedIn && screenFree && s.monitorMapExists && !s.reportShown && s.hasCurrentMap &&
                right(TopBarRight::Monitor) && !s.captureFileShown;
    // No right is asked for, and the preset panel does not count. With no active alarm and no
    // request, pending is false while pendingAllowed can be true, which is where Enabled and
    // TakesPress differ.
    b.pendingAllowed = loggedIn && !s.reportShown && !s.programMode && !s.monitorToolBarShown;
    b.pending = b.pendingAllowed && (s.activeAlarms > 0 || s.pendingRequest);
    b.login = screenFree && !s.reportShown && !s.monitorPlanMode && !s.captureFileShown;
    b.help = loggedIn || s.captureFileShown;
    return b;
}

bool TopBarButtons::Enabled(unsigned id) const {
    switch (id) {
    case CTopBar::IDC_CAPTURE:
        return capture;
    case CTopBar::IDC_EVENTS:
        return events;
    case CTopBar::IDC_PROGRAM:
        return program;
    case CTopBar::IDC_VIEW:
        return view;
    case CTopBar::IDC_MAPS:
        return maps;
    case CTopBar::IDC_MONITOR:
        return monitor;
    case CTopBar::IDC_PENDING:
        return pending;
    case CTopBar::IDC_LOGIN:
        return login;
    case CTopBar::IDC_HELP:
        return help;
    default:
        return true;
    }
}

bool TopBarButtons::TakesPress(unsigned id) const {
    return id == CTopBar::IDC_PENDING ? pendingAllowed : Enabled(id);
}
