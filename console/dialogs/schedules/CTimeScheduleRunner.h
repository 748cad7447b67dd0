#pragma once
// Applies the time schedules from the view timer: several calls a minute, each working out
// the minute and firing, once, every event whose time has come since the last minute it
// processed. A group event arms or shunts the group's points in the console only; a camera
// event queues the camera's function or macro for the interface unit; a keypad event does
// nothing yet. Made by the application at start-up and deleted at exit.
//
// The due events of one owner fire in time order (ties: holiday records, then the weekday's,
// "All Days", "Weekdays"/"Weekends", each in event order), so a catch-up pass leaves a group
// as its latest event says. A login sets both markers to 0 so that the next check catches the
// groups up; a camera event still runs at most once a day.

#include "console/dialogs/schedules/ScheduleRunnerHost.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

class CMapStringToString;
class CMapWordToOb;
class CTimeofDaySchedule;
class ConsoleServices;

class CTimeScheduleRunner {
public:
    // The command characters of the camera functions 0-159; a blank is no command.
    static const std::array<char, 160> FunctionCommandLetters;

    CTimeScheduleRunner(ConsoleServices& services, std::unique_ptr<ScheduleRunnerHost> host,
                        int flag);
    ~CTimeScheduleRunner();
    CTimeScheduleRunner(const CTimeScheduleRunner&) = delete;
    CTimeScheduleRunner& operator=(const CTimeScheduleRunner&) = delete;

    // The view timer, every 70 ticks; returns m_bWorkDone.
    int CheckTimeSchedules();
    // Every fifth minute, and before the events dialog and the activity log browser: warns
    // when the disk runs low, deletes the oldest stills when it runs very low, and starts a
    // new activity log for the user when the current one has grown long.
    void CheckDiskSpace();

    // The day of the week (1 Sunday to 7 Saturday) and the minute value ((hour + 1) x 100 +
    // minute + 1) of the last pass; both 0 at start and after a login.
    int LastDay() const { return m_nLastDay; }
    int LastMinute() const { return m_nLastMinute; }
    // A login: the next pass applies every schedule of the day up to its minute.
    void ForgetLastPass() { SetLastPass(0, 0); }
    // The markers as a pass at `day` and `minute` would leave them.
    void SetLastPass(int day, int minute) {
        m_nLastDay = day;
        m_nLastMinute = minute;
    }

    // The record of the i-th (0-2) day type that applies on weekday d (1-7), or null.
    static CTimeofDaySchedule* PickDaySchedule(const CMapWordToOb& dayMap, int d, int i);
    // Arms (arm = 1) or shunts (arm = 0) the members of group g.
    void UpdateAlarmGroupsBySchedule(const CMapStringToString& members, int arm, int g);
    // Fire the due events (last < time <= now) of one record.
    void ApplyGroupSchedule(const CTimeofDaySchedule& record, const CMapStringToString& members,
                            int now, int last, int g);
    void ApplyCameraSchedule(const CTimeofDaySchedule& record, int camera, int now, int last);
    void ApplyKeypadSchedule(const CTimeofDaySchedule& record, int keypad, int now, int last);
    // Queues camera function f (0-159) or macro f - 512; `action` is not used.
    void QueueCameraFunction(int camera, int f, int action = 0);
    void RunKeypadFunction(int keypad, int action);

    int m_nFlag;
    int m_bWorkDone = 0;

private:
    int m_nLastDay = 0;
    int m_nLastMinute = 0;
    struct DueEvent {
        int time = 0;
        int order = 0; // the place of its record and event, for ties
        const CTimeofDaySchedule* record = nullptr;
        int event = 0;
    };
    // The records of an owner's day map that apply today (holiday or day records).
    std::vector<const CTimeofDaySchedule*> RecordsForToday(const CMapWordToOb& dayMap, int d,
                                                           int month, int day) const;
    // Their events due in (last, now], in time order.
    static std::vector<DueEvent> DueEvents(const std::vector<const CTimeofDaySchedule*>& records,
                                           int now, int last);
    // A new calendar day forgets which camera events ran.
    void StartDay(int year, int yearDay);

    ConsoleServices& m_services;
    std::unique_ptr<ScheduleRunnerHost> m_host;
    // Camera events run today (camera, time, function), kept across logins.
    std::set<std::tuple<int, int, int>> m_cameraEventsRun;
    int m_nRunYear = -1;
    int m_nRunYearDay = -1;
    // Stills that would not be deleted: logged once, then passed over.
    std::set<std::string> m_UndeletableStills;
};
