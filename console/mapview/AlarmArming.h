#pragma once
// What Shunt, Arm and Stand By of the "H1" menu, and the group forms of Shunt and Arm, do to one
// alarm: the new AlarmState word, the changes of the acknowledged and shunted counters, the
// active-alarm list and the activity line. The word changes are pure functions of the old
// word, applied with one compare-and-swap; the effects are worked out from the word the swap
// replaced, so a report bit the serial thread sets meanwhile is neither lost nor miscounted.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CAlarmSite;
class CLocatorDoc;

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

// The alarm groups (0 to 31 of the document's m_ScheduleGroups) that hold `alarm` as a key,
// in increasing order.
std::vector<int> GroupsHolding(const CLocatorDoc& doc, unsigned alarm);
// The members of group `group`: the alarm numbers 0 to alarmCount - 1, in increasing order,
// that are keys of the group and have a contact in m_AlarmSites.
std::vector<unsigned> GroupMembers(const CLocatorDoc& doc, int group, int alarmCount);
// The lines "List Group" shows for `alarm`: per group holding it, the heading "Group # %u"
// (with " " and the name under the key "-1" when the group has one), a line "Alarm %u", TAB
// and the first line of the instructions per member, and an empty line.
std::vector<std::string> ListGroupLines(const CLocatorDoc& doc, unsigned alarm, int alarmCount);

// Group Shunt or Group Arm (`command`) for the contact `alarm`: the command's step on every
// member of every group that holds it, group by group, each member with its own instructions.
// A member met again in a later group takes the step on its word as it is by then.
void ApplyGroupArming(ArmingCommand command, unsigned alarm, const CLocatorDoc& doc, int alarmCount,
                      mor::devices::AlarmStateTable& states, ArmingHost& host);

// Whether a user of shunt level `userLevel` (m_Word2 of his record) may shunt the contact: its
// shunt level, word 11 + 1, is at least his.
bool MayShunt(const CAlarmSite& contact, uint16_t userLevel);

// Which commands of "H1" are enabled on the selected contact (none when `selected` is null).
struct ArmingMenuState {
    bool shunt = false;
    bool arm = false;
    bool standBy = false;
    bool groupShunt = false;
    bool groupArm = false;
};
ArmingMenuState ArmingMenuStateOf(const CLocatorDoc& doc, const CAlarmSite* selected,
                                  uint16_t userLevel, const mor::devices::AlarmStateTable& states,
                                  int alarmCount);

} // namespace mor::mapview
