#include "console/mapview/AlarmArming.h"

#include "console/devices/AlarmStateTable.h"
#include "console/mapview/AlarmCounters.h"
#include "platform/base/Format.h"

namespace mor::mapview {

namespace State = mor::devices::AlarmState;

namespace {

bool Has(uint32_t word, uint32_t bits) {
    return (word & bits) != 0;
}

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
    return event + "\t" + instructions.substr(0, instructions.find('\r'));
}

std::optional<ArmingStep> ApplyArming(ArmingCommand command, int point,
                                      const std::string& instructions,
                                      mor::devices::AlarmStateTable& states, ArmingHost& host) {
    const auto change =
        states.Update(point, [command](uint32_t word) { return ArmingStepOf(command, word).word; });
    if (!change) {
        return std::nullopt;
    }
    const ArmingStep step = ArmingStepOf(command, change->before);
    NoOfAckedAlarms += step.ackedChange;
    NoOfShuntedAlarms += step.shuntedChange;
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

} // namespace mor::mapview
