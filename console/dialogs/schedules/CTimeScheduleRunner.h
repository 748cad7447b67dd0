#pragma once
// Applies the time schedules to the alarm groups from the view timer. Made by the application
// at start-up (one flag, 0) and deleted at exit; the time is the services' clock.
//
// The runner keeps the day and the minute of its last check; a login sets both to 0 so that
// the next check runs the schedules at once, and the view reads them. Applying the schedules
// and the disk check come with the schedule operations: here a check only moves the markers.

// The day of the month and the minute (hour x 100 + minute) of the last check.
extern int LastScheduleDay;
extern int LastScheduleMinute;

#include <set>
#include <string>

class ConsoleServices;

class CTimeScheduleRunner {
public:
    CTimeScheduleRunner(ConsoleServices& services, int flag);
    ~CTimeScheduleRunner() = default;
    CTimeScheduleRunner(const CTimeScheduleRunner&) = delete;
    CTimeScheduleRunner& operator=(const CTimeScheduleRunner&) = delete;

    // The view timer, every 70 ticks.
    void CheckTimeSchedules();
    // Every fifth minute, and before the events dialog and the activity log browser: warns
    // when the disk runs low, deletes the oldest stills when it runs very low, and starts a
    // new activity log for the user when the current one has grown long.
    void CheckDiskSpace();

    int m_nFlag;

private:
    ConsoleServices& m_services;
    // Stills that would not be deleted: logged once, then passed over.
    std::set<std::string> m_UndeletableStills;
};
