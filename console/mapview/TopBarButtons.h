#pragma once
// Which buttons of the top bar work, by the login state, the user's rights and what the screen
// shows. The blink thread works it out each cycle from the state the GUI thread last published
// and hands it back to be applied when the bar shows otherwise; a press asks it again, so a
// button drawn enabled before a logout or a change of mode does nothing.

#include <cstdint>

class CGrantMap;

// What the buttons depend on, as the GUI thread sees it.
struct TopBarState {
    bool loggedIn = false;
    bool monitorToolBarShown = false;
    bool presetPanelShown = false;
    bool captureFileShown = false; // the video window shows a stored still
    bool reportShown = false;      // the system-information report
    bool programMode = false;
    bool monitorPlanMode = false;
    bool monitorMapExists = false; // the plan "monitormap"
    bool hasCurrentMap = false;
    bool hasCurrentCamera = false;
    bool modalOpen = false;
    bool captureCountdownRunning = false;
    bool pendingRequest = false;
    int videoMode = 0;
    int activeAlarms = 0;
    uint32_t rights = 0; // TopBarRight bits of the logged-in user
};

// The user rights the buttons ask for.
namespace TopBarRight {
inline constexpr uint32_t Capture = 0x01;
inline constexpr uint32_t Events = 0x02;
inline constexpr uint32_t Program = 0x04;
inline constexpr uint32_t View = 0x08;
inline constexpr uint32_t Maps = 0x10;
inline constexpr uint32_t Monitor = 0x20;
} // namespace TopBarRight

// The TopBarRight bits a user's rights hold ("Capture Button", "Events Button", ...).
uint32_t TopBarRights(const CGrantMap& rights);

struct TopBarButtons {
    bool capture = false;
    bool events = false;
    bool program = false;
    bool view = false;
    bool maps = false;
    bool monitor = false;
    // Drawn enabled only while something is pending; a press is taken whenever the rest of
    // the rule allows it (the list then shows the event list's alarms).
    bool pending = false;
    bool pendingAllowed = false;
    bool login = false; // the Logout/Login button
    // Its menu holds nothing for a console nobody is logged into; "Close Cap." always works.
    bool help = false;

    // Whether button `id` (CTopBar's ids) is drawn enabled.
    bool Enabled(unsigned id) const;
    // Whether a press of button `id` is taken; ids the rule does not cover always are.
    bool TakesPress(unsigned id) const;
    bool operator==(const TopBarButtons&) const = default;
};

TopBarButtons ComputeTopBarButtons(const TopBarState& state);
