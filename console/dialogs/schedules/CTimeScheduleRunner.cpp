#include "console/dialogs/schedules/CTimeScheduleRunner.h"

#include "platform/win/Clock.h"

int LastScheduleDay = 0;
int LastScheduleMinute = 0;

CTimeScheduleRunner::CTimeScheduleRunner(int flag) : m_nFlag(flag) {}

void CTimeScheduleRunner::CheckTimeSchedules() {
    const std::tm now = mor::win::CurrentClock().LocalTime();
    const int minute = now.tm_hour * 100 + now.tm_min;
    if (now.tm_mday == LastScheduleDay && minute == LastScheduleMinute) {
        return;
    }
    LastScheduleDay = now.tm_mday;
    LastScheduleMinute = minute;
}

void CTimeScheduleRunner::CheckDiskSpace() {}
