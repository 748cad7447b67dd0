#include "console/dialogs/schedules/CTimeScheduleRunner.h"

#include "console/app/ConsoleServices.h"
#include "platform/win/Clock.h"

int LastScheduleDay = 0;
int LastScheduleMinute = 0;

CTimeScheduleRunner::CTimeScheduleRunner(ConsoleServices& services, int flag)
    : m_nFlag(flag), m_services(services) {}

void CTimeScheduleRunner::CheckTimeSchedules() {
    const std::tm now = m_services.ConsoleClock().LocalTime();
    const int minute = now.tm_hour * 100 + now.tm_min;
    if (now.tm_mday == LastScheduleDay && minute == LastScheduleMinute) {
        return;
    }
    LastScheduleDay = now.tm_mday;
    LastScheduleMinute = minute;
    // Minutes 04, 09, ..., 59 of every hour.
    if ((now.tm_min + 1) % 5 == 0) {
        CheckDiskSpace();
    }
}
