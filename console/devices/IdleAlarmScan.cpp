#include "console/devices/IdleAlarmScan.h"

#include "console/devices/AlarmState.h"

namespace mor::devices {

using namespace AlarmState;

namespace {

constexpr const char* kOn = " On\t";
constexpr const char* kOff = " Off\t";
constexpr const char* kTrouble = " Trouble\t";

bool EndRecorded(const IdleAlarmStep& step) {
    return (step.word & (IsAccessPoint | Shunted)) == 0;
}

// The end of a report: an access point or a shunted alarm records nothing; a standby point
// ends its alarm.
void EndOfReport(IdleAlarmStep& step) {
    if (!EndRecorded(step)) {
        return;
    }
    if (step.word & Standby) {
        step.word &= ~(Active | Restored);
        step.leaveActiveList = true;
    }
    step.events.push_back(kOff);
}

} // namespace

IdleAlarmStep IdleAlarmStepOf(uint32_t word, bool loggedIn) {
    IdleAlarmStep step;
    step.word = word & ~History;
    const uint32_t reports = word & History;
    if ((word & Trouble) && (reports & ReportedOn)) {
        step.events.push_back(kTrouble);
        return step;
    }
    // Only these three combinations of the report bits mean anything.
    if (reports == (ReportedOn | ReportedOff)) {
        step.events.push_back(kOn);
        step.runActions = loggedIn;
        EndOfReport(step);
    } else if (reports == ReportedOff) {
        EndOfReport(step);
    } else if (reports == ReportedOn) {
        step.events.push_back(kOn);
        step.runActions = loggedIn;
    } else if (reports == History) {
        // An end, then a report again: the report's actions are due as any report's. The
        // point is restored only when an end came after that report too.
        if (EndRecorded(step)) {
            step.events.push_back(kOff);
        }
        step.events.push_back(kOn);
        step.runActions = loggedIn;
        if (word & Restored) {
            EndOfReport(step);
        }
    }
    return step;
}

std::vector<const char*> ReportEvents(uint32_t before, char letter) {
    const uint32_t alone = ApplyPointReportBits(before & ~History, letter).word;
    return IdleAlarmStepOf(alone, false).events;
}

bool CountsAsActive(uint32_t word) {
    return (word & 0x8000D) == 0x1 || (word & 0x8008D) == 0x89;
}

} // namespace mor::devices
