#pragma once
// What the GUI thread's idle alarm scan does with one alarm's word: the reports the serial
// thread gathered since the last pass are consumed, and turned into the alarm's events
// (" On\t", " Off\t", " Trouble\t"), its programmed actions and the end of a standby point.
// A pure function of the word, so the table applies it with one compare-and-swap and the
// effects follow from the word the swap replaced.

#include <cstdint>
#include <vector>

namespace mor::devices {

struct IdleAlarmStep {
    uint32_t word = 0;               // the new word
    std::vector<const char*> events; // the suffixes of the events to record, in order
    // The alarm's actions are due (while logged in); they pass over the programmed actions of
    // a deferred or standby alarm themselves.
    bool runActions = false;
    bool leaveActiveList = false; // a standby point's end: off the active list
};

// The pass-0 step for a word; `loggedIn` decides whether the actions run.
IdleAlarmStep IdleAlarmStepOf(uint32_t word, bool loggedIn);

// Whether the alarm belongs on the active list: Active without Acknowledged, Shunted or
// StatusContact; or Active, Shunted and Trouble without Acknowledged or StatusContact.
bool CountsAsActive(uint32_t word);

} // namespace mor::devices
