#pragma once
// What a point's reports record and what the GUI thread's idle alarm scan does with them. Each
// report's events are recorded as it arrives, whatever window is open (ReportEvents); the
// scan, later, consumes the reports the serial thread gathered since the last pass and does
// what waits for it: the alarm's programmed actions and the end of a standby point. Pure
// functions of the word, so the table applies them with one compare-and-swap and the effects
// follow from the word the swap replaced.

#include <cstdint>
#include <vector>

namespace mor::devices {

struct IdleAlarmStep {
    uint32_t word = 0;               // the new word
    std::vector<const char*> events; // the suffixes of the events the reports make, in order
    // The alarm's actions are due (while logged in); they pass over the programmed actions of
    // a deferred or standby alarm themselves.
    bool runActions = false;
    bool leaveActiveList = false; // a standby point's end: off the active list
};

// The pass-0 step for a word; `loggedIn` decides whether the actions run.
IdleAlarmStep IdleAlarmStepOf(uint32_t word, bool loggedIn);

// The suffixes of the events (" On\t", " Off\t", " Trouble\t") that a point report (S, U, V
// or W) on a word `before` makes: those the scan would record had the report come alone since
// the last pass.
std::vector<const char*> ReportEvents(uint32_t before, char letter);

// Whether the alarm belongs on the active list: Active without Acknowledged, Shunted or
// StatusContact; or Active, Shunted and Trouble without Acknowledged or StatusContact.
bool CountsAsActive(uint32_t word);

} // namespace mor::devices
