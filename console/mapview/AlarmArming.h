#pragma once
// What Shunt, Arm and Stand By of the "H1" menu, and the group forms of Shunt and Arm, do to one
// alarm: the new AlarmState word, the changes of the acknowledged and shunted counters, the
// active-alarm list and the activity line. The word changes are pure functions of the old
// word, applied with one compare-and-swap; the effects are worked out from the word the swap
// replaced, so a report bit the serial thread sets meanwhile is neither lost nor miscounted.

#include <cstdint>
#include <optional>
#include <string>

namespace mor::devices {
class AlarmStateTable;
} // namespace mor::devices

namespace mor::mapview {

enum class ArmingCommand {
    Shunt,      // 32843
    Arm,        // 32844
    StandBy,    // 32888
    GroupShunt, // 32845, for each member of the groups
    GroupArm,   // 32846, for each member of the groups
};

struct ArmingStep {
    uint32_t word = 0;      // the new word
    int ackedChange = 0;    // added to NoOfAckedAlarms
    int shuntedChange = 0;  // added to NoOfShuntedAlarms
    bool addActive = false; // the alarm goes back on the active list
    bool removeActive = false;
    bool record = false; // the icon is redrawn and the activity line written
};

// The step of `command` on an alarm whose word is `word`.
ArmingStep ArmingStepOf(ArmingCommand command, uint32_t word);

// The activity text of an alarm: "ALARM %u Shunted", "... Armed" or "... Standbyed", a TAB and
// the instructions up to their first carriage return.
std::string ArmingActivityText(ArmingCommand command, unsigned alarm,
                               const std::string& instructions);

// What the commands need of the console, on the GUI thread.
class ArmingHost {
public:
    virtual ~ArmingHost() = default;
    virtual void AddActiveAlarm(int point) = 0;
    virtual void RemoveActiveAlarm(int point) = 0;
    virtual void AddActivity(const std::string& text) = 0;
    // The alarm's icon is drawn again (without erasing).
    virtual void RedrawAlarm(int point) = 0;
};

// Applies `command` to alarm `point`: the word, the counters, the active list, the redraw and
// the activity line. The step taken, or nullopt for a point outside the table.
std::optional<ArmingStep> ApplyArming(ArmingCommand command, int point,
                                      const std::string& instructions,
                                      mor::devices::AlarmStateTable& states, ArmingHost& host);

} // namespace mor::mapview
