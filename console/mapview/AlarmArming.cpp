/*
 * Works out and carries out what a shunt, arm or standby does to one alarm or to the members of
 * its groups. ArmingStepOf picks a pure function of the state word; ApplyArming puts the new word
 * in the table and then turns the step into changes of the counters, the active list, the icon and
 * the activity log. ApplyGroupArming goes the same way member by member, with the groups read from
 * the document. ArmingMenuStateOf reads the same words and groups to say what may be offered;
 * ApplyArming checks no user level itself, so callers ask the menu state first.
 */
#include "console/mapview/AlarmArming.h"

#include "console/devices/AlarmStateTable.h"
#include "console/document/CLocatorDoc.h"
#include "console/mapview/AlarmCounters.h"
#include "console/site/CAlarmSite.h"
#include "platform/archive/MapStringToString.h"
#include "platform/base/Format.h"

#include <algorithm>

namespace mor::mapview {

namespace State = mor::devices::AlarmState;

namespace {

constexpr int kGroups = 32;
// The key of a group's name.
constexpr const char* kGroupNameKey = "-1";

// Text without a carriage return comes back whole, because find then gives npos and substr takes
// everything.
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\r'));
}

// Null when the slot is empty or holds another kind of object; callers test for it or take the
// number from GroupsHolding, which has tested it.
const CMapStringToString* Group(const CLocatorDoc& doc, int group) {
    return dynamic_cast<const CMapStringToString*>(
        doc.m_ScheduleGroups.Get(static_cast<uint16_t>(group)));
}

// True when at least one of the bits is set, not only when all are; ArmingMenuStateOf passes
// several at once and relies on this.
bool Has(uint32_t word, uint32_t bits) {
    return (word & bits) != 0;
}

// An acknowledged alarm leaves the acknowledged count, an active one not yet restored leaves the
// active list; one alarm never does both. The shunted count rises without a look at the Shunted
// bit, so the word must not hold it yet; the menu offers Shunt only then.
ArmingStep Shunt(uint32_t s) {
    ArmingStep step;
    if (Has(s, State::Acknowledged)) {
        step.ackedChange = -1;
    } else if (Has(s, State::Active) && !Has(s, State::Restored)) {
        step.removeActive = true;
    }
    step.shuntedChange = 1;
    step.word = (s & ~(State::Acknowledged | State::Standby)) | State::Shunted;
    step.record = true;
    return step;
}

ArmingStep Arm(uint32_t s) {
    ArmingStep step;
    // Tested on the old word, since the new one has lost Standby: an active alarm that was shunted
    // goes back on the list, one that was in standby does not.
    step.addActive = Has(s, State::Active) && !Has(s, State::Standby);
    step.shuntedChange = Has(s, State::Shunted) ? -1 : 0;
    step.word = s & ~(State::Acknowledged | State::Shunted | State::Standby);
    if (Has(s, State::Trouble) && Has(s, State::Acknowledged)) {
        step.ackedChange = -1;
    }
    step.record = true;
    return step;
}

ArmingStep StandBy(uint32_t s) {
    ArmingStep step;
    step.word = s | State::Standby;
    // Each counter falls together with its bit, and at most one of the two falls. The menu does
    // not offer Stand By on an active contact, so no change of the active list is worked out.
    if (Has(s, State::Acknowledged)) {
        step.ackedChange = -1;
        step.word &= ~State::Acknowledged;
    } else if (Has(s, State::Shunted)) {
        step.shuntedChange = -1;
        step.word &= ~State::Shunted;
    }
    step.record = true;
    return step;
}

ArmingStep GroupShunt(uint32_t t) {
    // Already shunted, or active and not yet seen by the operator: left as it is.
    const bool unacknowledgedActive = Has(t, State::Active) && !Has(t, State::Acknowledged);
    if (Has(t, State::Shunted) || unacknowledgedActive) {
        // Only the word is filled in, so ApplyArming has no effect to carry out. A contact in two
        // groups is shunted with the first and stops here with the second: the shunted count rises
        // by 1, not 2.
        return ArmingStep{.word = t};
    }
    ArmingStep step;
    step.ackedChange = Has(t, State::Acknowledged) ? -1 : 0;
    step.word = (t & ~(State::Acknowledged | State::Standby)) | State::Shunted;
    step.shuntedChange = 1;
    step.record = true;
    return step;
}

ArmingStep GroupArm(uint32_t t) {
    ArmingStep step;
    // Acknowledged stays in the word, unlike in Arm, so the acknowledged count needs no change
    // here.
    step.word = t & ~(State::Shunted | State::Standby);
    // A member in standby loses it without a record.
    if (Has(t, State::Shunted)) {
        step.shuntedChange = -1;
        step.addActive = Has(t, State::Active) && !Has(t, State::Standby);
        step.record = true;
    }
    return step;
}

} // namespace

ArmingStep ArmingStepOf(ArmingCommand command, uint32_t word) {
    switch (command) {
    case ArmingCommand::Shunt:
        return Shunt(word);
    case ArmingCommand::Arm:
        return Arm(word);
    case ArmingCommand::StandBy:
        return StandBy(word);
    case ArmingCommand::GroupShunt:
        return GroupShunt(word);
    case ArmingCommand::GroupArm:
        return GroupArm(word);
    }
    // Reached only by a value that is none of the enumerators: the word stays and no effect
    // follows.
    return ArmingStep{.word = word};
}

std::string ArmingActivityText(ArmingCommand command, unsigned alarm,
                               const std::string& instructions) {
    std::string event;
    if (command == ArmingCommand::Shunt || command == ArmingCommand::GroupShunt) {
        event = Format("ALARM %u Shunted", alarm);
    } else if (command == ArmingCommand::StandBy) {
        event = Format("ALARM %u Standbyed", alarm);
    } else {
        event = Format("ALARM %u Armed", alarm);
    }
    return event + "\t" + FirstLine(instructions);
}

std::optional<ArmingStep> ApplyArming(ArmingCommand command, int point,
                                      const std::string& instructions,
                                      mor::devices::AlarmStateTable& states, ArmingHost& host) {
    const auto change =
        states.Update(point, [command](uint32_t word) { return ArmingStepOf(command, word).word; });
    if (!change) {
        return std::nullopt;
    }
    // Worked out again from the replaced word, because a word read earlier may be out of date by
    // the time of the swap. ArmingStepOf is pure, so this is the very step whose word was stored.
    const ArmingStep step = ArmingStepOf(command, change->before);
    NoOfAckedAlarms() += step.ackedChange;
    NoOfShuntedAlarms() += step.shuntedChange;
    if (step.removeActive) {
        host.RemoveActiveAlarm(point);
    }
    if (step.addActive) {
        host.AddActiveAlarm(point);
    }
    if (step.record) {
        host.RedrawAlarm(point);
        host.AddActivity(ArmingActivityText(command, static_cast<unsigned>(point), instructions));
    }
    return step;
}

std::vector<int> GroupsHolding(const CLocatorDoc& doc, unsigned alarm) {
    std::vector<int> groups;
    std::string unused;
    // The keys are plain decimal text: alarm 7 is found under "7", not under "007".
    const std::string key = std::to_string(alarm);
    for (int g = 0; g < kGroups; ++g) {
        if (const CMapStringToString* group = Group(doc, g); group && group->Lookup(key, unused)) {
            groups.push_back(g);
        }
    }
    return groups;
}

std::vector<unsigned> GroupMembers(const CLocatorDoc& doc, int group, int alarmCount) {
    std::vector<unsigned> members;
    const CMapStringToString* map = Group(doc, group);
    if (!map) {
        return members;
    }
    std::string unused;
    // The alarm keys of the document stop at 4000.
    const int last = std::min(alarmCount, CLocatorDoc::kLastAlarmKey + 1);
    // Trying the numbers one by one gives the increasing order and passes over the name key "-1".
    // With the key limit at 4000, a count of 5000 tries 0 to 4000 and a count of 100 tries 0 to
    // 99.
    for (int v = 0; v < last; ++v) {
        if (map->Lookup(std::to_string(v), unused) &&
            doc.m_AlarmSites.Get(static_cast<uint16_t>(v)) != nullptr) {
            members.push_back(static_cast<unsigned>(v));
        }
    }
    return members;
}

std::vector<std::string> ListGroupLines(const CLocatorDoc& doc, unsigned alarm, int alarmCount) {
    std::vector<std::string> lines;
    // These groups all hold the alarm, so Group(doc, g) is not null below. Groups are shown
    // counted from 1, index 0 as "Group # 1", while alarm numbers are shown as stored.
    for (int g : GroupsHolding(doc, alarm)) {
        std::string name;
        lines.push_back(Group(doc, g)->Lookup(kGroupNameKey, name)
                            ? Format("Group # %u %s", unsigned(g + 1), name.c_str())
                            : Format("Group # %u", unsigned(g + 1)));
        for (unsigned v : GroupMembers(doc, g, alarmCount)) {
            const auto* site =
                dynamic_cast<const CAlarmSite*>(doc.m_AlarmSites.Get(static_cast<uint16_t>(v)));
            lines.push_back(Format("Alarm %u", v) + "\t" +
                            (site ? FirstLine(site->m_String3) : ""));
        }
        lines.emplace_back();
    }
    return lines;
}

void ApplyGroupArming(ArmingCommand command, unsigned alarm, const CLocatorDoc& doc, int alarmCount,
                      mor::devices::AlarmStateTable& states, ArmingHost& host) {
    for (int g : GroupsHolding(doc, alarm)) {
        for (unsigned v : GroupMembers(doc, g, alarmCount)) {
            const auto* site =
                dynamic_cast<const CAlarmSite*>(doc.m_AlarmSites.Get(static_cast<uint16_t>(v)));
            // A member whose site is no CAlarmSite still takes the step, with empty instructions
            // in its activity line.
            ApplyArming(command, static_cast<int>(v), site ? site->m_String3 : std::string(),
                        states, host);
        }
    }
}

bool MayShunt(const CAlarmSite& contact, uint16_t userLevel) {
    constexpr int kShuntLevelWord = 11;
    // With word 11 at 2 the contact's level is 3: a user of level 3 may shunt it, a user of level
    // 4 may not.
    return contact.GetWord(kShuntLevelWord) + 1 >= userLevel;
}

ArmingMenuState ArmingMenuStateOf(const CLocatorDoc& doc, const CAlarmSite* selected,
                                  uint16_t userLevel, const mor::devices::AlarmStateTable& states,
                                  int alarmCount) {
    ArmingMenuState menu;
    if (!selected) {
        return menu;
    }
    const unsigned n = selected->m_Word2;
    // A number outside the table has no state to change: nothing is offered.
    const std::optional<uint32_t> word = states.Get(static_cast<int>(n));
    if (!word) {
        return menu;
    }
    const uint32_t s = *word;
    const bool mayShunt = MayShunt(*selected, userLevel);
    const bool shuntedOrStandby = Has(s, State::Shunted | State::Standby);
    // Active does not bar Shunt, which takes such an alarm off the active list itself.
    menu.shunt = mayShunt && !Has(s, State::StatusContact | State::Trouble | State::Shunted);
    menu.arm = shuntedOrStandby;
    // A shunted contact may go to standby, where StandBy trades the one bit for the other; an
    // active contact may not.
    menu.standBy = mayShunt && !Has(s, State::StatusContact | State::Standby | State::Active);
    const std::vector<int> groups = GroupsHolding(doc, n);
    menu.groupArm = !groups.empty() && shuntedOrStandby;
    if (groups.empty() || Has(s, State::StatusContact) || !mayShunt ||
        Has(s, State::Trouble | State::Shunted)) {
        return menu;
    }
    // The first group holding the contact decides.
    menu.groupShunt = true;
    for (unsigned v : GroupMembers(doc, groups.front(), alarmCount)) {
        const auto* member =
            dynamic_cast<const CAlarmSite*>(doc.m_AlarmSites.Get(static_cast<uint16_t>(v)));
        // A member number outside the table counts as a word with no bits set, so its state does
        // not stand in the way; ApplyArming passes over such a number.
        const uint32_t t = states.Get(static_cast<int>(v)).value_or(0);
        if (!member || !MayShunt(*member, userLevel) || Has(t, State::Trouble)) {
            menu.groupShunt = false;
            break;
        }
    }
    return menu;
}

} // namespace mor::mapview
