/*
 * Carries out the stored time schedules by the console's clock. Each check takes alarm groups,
 * cameras and keypads in turn, picks the records that apply today, collects the events that fell
 * due since the last processed minute and acts on them in order of time. m_nLastDay and
 * m_nLastMinute carry the progress from one check to the next, and m_cameraEventsRun keeps a
 * camera event from being queued twice in a day. m_bWorkDone is shared by the check and the
 * actions: they set it, and it is both the check's result and the sign that this minute needs no
 * second pass.
 */
#include "console/dialogs/schedules/CTimeScheduleRunner.h"

#include "console/devices/AlarmStateTable.h"
#include "console/devices/SendMacro.h"
#include "console/devices/SerialCommand.h"
#include "console/dialogs/schedules/ScheduleRecords.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CTimeofDaySchedule.h"
#include "platform/archive/MapStringToString.h"
#include "platform/archive/MapWordToOb.h"
#include "platform/base/Format.h"
#include "platform/base/StableSort.h"
#include "platform/win/Clock.h"

#include <algorithm>
#include <array>

namespace State = mor::devices::AlarmState;
using namespace mor::schedules;
using mor::Format;

namespace {

constexpr const char* kByTimeSchedule = "\tby time schedule";
// These bases serve the index checks below, which keep index plus base within 16 bits: 65535 -
// 1000 lets cameras up to 64535 through.
constexpr int kFirstCameraOwner = 1000;
constexpr int kFirstKeypadOwner = 2000;

// Members are keyed by the plain decimal number, so alarm 7 is found under "7" and not under
// "007".
bool IsMember(const CMapStringToString& members, int alarm) {
    return members.Contains(std::to_string(alarm));
}

} // namespace

namespace {

// Builds a table indexed by function number, where a space means the function has no command
// letter. Function 54 gives 'Y', while function 4 stays a space.
constexpr std::array<char, 160> MakeFunctionLetters() {
    std::array<char, 160> letters{};
    letters.fill(' ');
    struct Entry {
        int function;
        char letter;
    };
    constexpr Entry entries[] = {
        {1, 'R'},  {2, 'Q'},   {3, 'E'},  {5, 'M'},  {8, 'U'},  {9, 'V'},  {10, 'D'}, {11, 'A'},
        {12, '^'}, {17, 'L'},  {19, 'K'}, {27, 'J'}, {28, '*'}, {29, 'G'}, {30, ')'}, {32, 'O'},
        {33, 'F'}, {34, 'C'},  {35, 'H'}, {40, 'I'}, {41, 'N'}, {42, 'P'}, {43, 'B'}, {49, 'W'},
        {50, 'X'}, {51, 'S'},  {52, 'T'}, {53, '@'}, {54, 'Y'}, {55, 'Z'}, {64, '#'}, {65, '7'},
        {66, '$'}, {69, ','},  {70, '-'}, {72, '8'}, {74, '='}, {77, '<'}, {81, '/'}, {82, '.'},
        {84, '['}, {86, '\\'}, {92, '%'},
    };
    for (const Entry& entry : entries) {
        letters[static_cast<size_t>(entry.function)] = entry.letter;
    }
    // Functions 136-157.
    constexpr const char* kLower = "rudlkjofchinpbwxst`yzv";
    // The position in the string sets the number: 'r' is function 136 and the final 'v', at
    // position 21, is 157. The table ends at 159, so the string has room for two more letters.
    for (size_t i = 0; kLower[i] != '\0'; ++i) {
        letters[136 + i] = kLower[i];
    }
    return letters;
}

} // namespace

const std::array<char, 160> CTimeScheduleRunner::FunctionCommandLetters = MakeFunctionLetters();

// The runner takes ownership of the host and keeps only a reference to the services, which must
// outlive it.
CTimeScheduleRunner::CTimeScheduleRunner(ConsoleServices& services,
                                         std::unique_ptr<ScheduleRunnerHost> host, int flag)
    : m_nFlag(flag), m_services(services), m_host(std::move(host)) {}

CTimeScheduleRunner::~CTimeScheduleRunner() = default;

// The date is compared by year and day of the year, so the same weekday a week later also counts
// as a new day and camera events can run again.
void CTimeScheduleRunner::StartDay(int year, int yearDay) {
    if (year != m_nRunYear || yearDay != m_nRunYearDay) {
        m_nRunYear = year;
        m_nRunYearDay = yearDay;
        m_cameraEventsRun.clear();
    }
}

// Returns 1 if this call did some work, otherwise 0. A second call in the same minute runs no
// event again: either the work flag ends it early, or the minute is no longer later than the last
// one processed.
int CTimeScheduleRunner::CheckTimeSchedules() {
    // The day of the week (1 = Sunday) and the minute of the day, by the console's clock.
    const std::tm now = m_services.ConsoleClock().LocalTime();
    const int d = now.tm_wday + 1;
    const int m = MinuteValue(now.tm_hour, now.tm_min);
    StartDay(now.tm_year, now.tm_yday);
    // A new day starts from its first minute.
    if (d != m_nLastDay) {
        // With 0 as the last minute, the events of the new day up to the present minute are all
        // due at this check.
        m_nLastMinute = 0;
        m_nLastDay = d;
        m_bWorkDone = 0;
    }
    // This minute is done already.
    if (m == m_nLastMinute && m_bWorkDone == 1) {
        return 0;
    }
    // Every event after the last minute processed, up to this one, is due now (so a login or
    // a late tick catches up on the minutes it missed).
    m_bWorkDone = 0;
    const int last = m_nLastMinute;
    CLocatorDoc* doc = m_services.Document();
    if (doc && m_host && m > last) {
        const int month = now.tm_mon + 1;
        const int day = now.tm_mday;
        // The alarm groups' schedules arm or disarm their groups.
        for (int g = 0; g < kGroups; ++g) {
            const CMapStringToString* members = GroupMapOf(*doc, g);
            const CMapWordToOb* dayMap = DayMapOf(*doc, static_cast<uint16_t>(g));
            if (!members || !dayMap) {
                continue;
            }
            for (const DueEvent& due :
                 DueEvents(RecordsForToday(*dayMap, d, month, day), m, last)) {
                // Event function 0 arms the group and any other value shunts it, matching the
                // dialog's action rows.
                UpdateAlarmGroupsBySchedule(*members, EventFunction(*due.record, due.event) == 0,
                                            g);
            }
        }
        // The cameras' schedules queue their functions, each event once a day.
        for (int c = 0; c < m_services.CameraCount(); ++c) {
            const CMapWordToOb* dayMap = DayMapOf(*doc, CameraOwnerKey(c));
            if (!dayMap || c > 0xFFFF - kFirstCameraOwner ||
                !doc->m_Cameras.Get(static_cast<uint16_t>(c))) {
                continue;
            }
            for (const DueEvent& due :
                 DueEvents(RecordsForToday(*dayMap, d, month, day), m, last)) {
                const int f = due.record->GetWord(kSiteFunctionWord);
                // The insert fails if this camera, time and function have already run today. Two
                // records that name the same function at the same time therefore queue it once,
                // while another time queues it again.
                if (m_cameraEventsRun.emplace(c, due.time, f).second) {
                    QueueCameraFunction(c, f);
                }
            }
        }
        // The keypads' schedules run their functions.
        for (int k = 0; k < m_host->KeypadCount(); ++k) {
            const CMapWordToOb* dayMap = DayMapOf(*doc, KeypadOwnerKey(k));
            if (!dayMap || k > 0xFFFF - kFirstKeypadOwner ||
                !doc->m_Keypads.Get(static_cast<uint16_t>(k))) {
                continue;
            }
            for (const DueEvent& due :
                 DueEvents(RecordsForToday(*dayMap, d, month, day), m, last)) {
                RunKeypadFunction(k, EventFunction(*due.record, due.event));
            }
        }
    }
    // The disk space check, every fifth minute (minute values 04, 09, ..., 59).
    if (m % 5 == 0) {
        CheckDiskSpace();
        // Marking the minute as done keeps a second call within it from repeating the disk check.
        m_bWorkDone = 1;
    }
    // A clock set back within the day waits for the minute already processed.
    m_nLastMinute = std::max(m, last);
    return m_bWorkDone;
}

// Maps a weekday (1 = Sunday) and a choice to a day type: choice 0 is the day itself, 1 is all
// days, 2 is weekdays or weekends. Null means a bad argument or no record of that type.
CTimeofDaySchedule* CTimeScheduleRunner::PickDaySchedule(const CMapWordToOb& dayMap, int d, int i) {
    if (d < 1 || d > 7) {
        return nullptr;
    }
    const bool weekend = d == 1 || d == 7;
    int type = 0;
    switch (i) {
    case 0:
        // Here d counts from Sunday but day types count from Monday: Sunday 1 becomes 7, Monday 2
        // becomes 1 and Saturday 7 becomes 6.
        type = d == 1 ? 7 : d == 7 ? 6 : d - 1;
        break;
    case 1:
        type = kAllDays;
        break;
    case 2:
        type = weekend ? kWeekends : kWeekdays;
        break;
    default:
        return nullptr;
    }
    return DayRecord(dayMap, static_cast<uint16_t>(type));
}

// Holiday records take the place of the ordinary ones, and several holidays can apply on one date.
// A holiday counts only if it has both a record and an entry for today's date; otherwise the
// ordinary schedule runs.
std::vector<const CTimeofDaySchedule*>
CTimeScheduleRunner::RecordsForToday(const CMapWordToOb& dayMap, int d, int month, int day) const {
    std::vector<const CTimeofDaySchedule*> records;
    for (int h = 1; h <= kHolidays; ++h) {
        const CTimeofDaySchedule* record =
            DayRecord(dayMap, static_cast<uint16_t>(kFirstHolidayDay - 1 + h));
        if (record && dayMap.Get(HolidayDateKey(h, month, day))) {
            records.push_back(record);
        }
    }
    if (records.empty()) {
        // Up to three records apply together: a Monday can use its own, the one for all days and
        // the one for weekdays.
        for (int i = 0; i < 3; ++i) {
            if (const CTimeofDaySchedule* record = PickDaySchedule(dayMap, d, i)) {
                records.push_back(record);
            }
        }
    }
    return records;
}

// The window leaves out its start and includes its end: with last 1301 and now 1305, an event at
// 1301 is not due again, but those at 1302 and 1305 are. A time of 0 is an event that is not set.
std::vector<CTimeScheduleRunner::DueEvent>
CTimeScheduleRunner::DueEvents(const std::vector<const CTimeofDaySchedule*>& records, int now,
                               int last) {
    std::vector<DueEvent> due;
    int order = 0;
    for (const CTimeofDaySchedule* record : records) {
        for (int event = 1; event <= kEvents; ++event, ++order) {
            const int t = EventTime(*record, event);
            if (t != 0 && last < t && t <= now) {
                due.push_back({t, order, record, event});
            }
        }
    }
    // Only times are compared, so the sort must be stable: events at the same minute keep the
    // order of their records and then of their numbers. For a group this decides whether arm or
    // shunt has the last word.
    mor::StableSort(due, [](const DueEvent& a, const DueEvent& b) { return a.time < b.time; });
    return due;
}

// Applies a single record over a window given by the caller. It neither checks that the record is
// meant for today nor moves m_nLastMinute.
void CTimeScheduleRunner::ApplyGroupSchedule(const CTimeofDaySchedule& record,
                                             const CMapStringToString& members, int now, int last,
                                             int g) {
    for (const DueEvent& due : DueEvents({&record}, now, last)) {
        UpdateAlarmGroupsBySchedule(members, EventFunction(record, due.event) == 0, g);
    }
}

void CTimeScheduleRunner::ApplyCameraSchedule(const CTimeofDaySchedule& record, int camera, int now,
                                              int last) {
    for (const DueEvent& due : DueEvents({&record}, now, last)) {
        const int f = record.GetWord(kSiteFunctionWord);
        // The set is shared with CheckTimeSchedules, so an event queued by one is not queued again
        // by the other on the same day.
        if (m_cameraEventsRun.emplace(camera, due.time, f).second) {
            QueueCameraFunction(camera, f);
        }
    }
}

void CTimeScheduleRunner::ApplyKeypadSchedule(const CTimeofDaySchedule& record, int keypad, int now,
                                              int last) {
    for (const DueEvent& due : DueEvents({&record}, now, last)) {
        RunKeypadFunction(keypad, EventFunction(record, due.event));
    }
}

// An arm value of 1 arms the members and any other value shunts them. The group index g serves
// only the event text, which counts from 1.
void CTimeScheduleRunner::UpdateAlarmGroupsBySchedule(const CMapStringToString& members, int arm,
                                                      int g) {
    CLocatorDoc* doc = m_services.Document();
    if (!doc || !m_host) {
        return;
    }
    // The update is recorded first, whatever it then changes.
    m_services.AddEvent(Format("Updating Alarm Group %u", static_cast<unsigned>(g + 1)));
    mor::devices::AlarmStateTable& states = m_host->AlarmStates();
    // The state table has a fixed size, so alarms beyond it are left out even if the console has
    // more.
    const int alarms = std::min(m_services.AlarmCount(), mor::devices::AlarmStateTable::Size);
    // Arming takes the shunt off every member; an active member goes back on the active list.
    if (arm == 1) {
        for (int n = 0; n < alarms; ++n) {
            if (!IsMember(members, n)) {
                continue;
            }
            m_bWorkDone = 1;
            const auto change = states.ClearBits(n, State::Shunted);
            // Only a member that was shunted until this call goes on. Otherwise the count would
            // fall and "Armed" would be logged for alarms that were armed already.
            if (!change || (change->before & State::Shunted) == 0) {
                continue;
            }
            --m_host->ShuntedCount();
            m_services.AddEvent(Format("ALARM %u Armed", static_cast<unsigned>(n)) +
                                kByTimeSchedule);
            // The Active bit outlives a shunt, as the disarming branch below leaves it set, so an
            // alarm still active can be listed again here.
            if (change->before & State::Active) {
                m_host->AddActiveAlarm(n);
            }
            if ((change->before & State::OnCurrentMap) &&
                doc->m_AlarmSites.Get(static_cast<uint16_t>(n))) {
                m_host->RedrawAlarm(n);
            }
        }
        return;
    }
    // Disarming shunts every member that is not shunted yet; an alarm that is active or
    // restored stays as it is unless the profile lets active alarms be shunted.
    const bool shuntActive = m_services.Settings().Get(Profile::ShuntActiveAlarm) != 0;
    for (int n = 0; n < alarms; ++n) {
        if (!IsMember(members, n) || !doc->m_AlarmSites.Get(static_cast<uint16_t>(n))) {
            continue;
        }
        // One swap decides from the word it replaces, so a report of the serial thread is
        // neither lost nor miscounted.
        const auto change = states.Update(n, [shuntActive](uint32_t s) {
            if (s & State::Shunted) {
                return s;
            }
            if (!shuntActive && (s & (State::Active | State::Restored))) {
                return s;
            }
            // Acknowledged and Standby are dropped as the shunt goes on; the other bits, Active
            // among them, are kept for a later arming.
            return (s & ~(State::Acknowledged | State::Standby)) | State::Shunted;
        });
        if (!change) {
            continue;
        }
        const uint32_t s = change->before;
        // Repeats the lambda's tests on the word it replaced to learn which way it went, so the
        // two must be changed together.
        if (!shuntActive && (s & (State::Active | State::Restored)) && !(s & State::Shunted)) {
            m_services.AddEvent(Format("ALARM %u Active, Not Shunted", static_cast<unsigned>(n)) +
                                kByTimeSchedule);
            continue;
        }
        if (s & State::Shunted) {
            continue;
        }
        if (s & State::Acknowledged) {
            m_services.AddEvent(
                Format("ALARM %u Acknowledged and Shunted", static_cast<unsigned>(n)) +
                kByTimeSchedule);
            int acked = m_host->AcknowledgedCount().load();
            // A failed exchange reloads acked and tries again, so the count cannot drop below 0:
            // if another thread takes it from 1 to 0 first, the loop ends without subtracting.
            while (acked > 0 &&
                   !m_host->AcknowledgedCount().compare_exchange_weak(acked, acked - 1)) {
            }
        } else if ((s & State::Active) && !m_host->RemoveActiveAlarm(n)) {
            m_services.AddEvent("NoView");
        }
        ++m_host->ShuntedCount();
        m_services.AddEvent(Format("ALARM %u Shunted", static_cast<unsigned>(n)) + kByTimeSchedule);
        if (s & State::OnCurrentMap) {
            m_host->RedrawAlarm(n);
        }
    }
    m_bWorkDone = 1;
}

void CTimeScheduleRunner::QueueCameraFunction(int camera, int f, int /*action*/) {
    CLocatorDoc* doc = m_services.Document();
    // Nothing is sent before a map is shown.
    if (!doc || !doc->m_pCurrentMap) {
        return;
    }
    // A function with a command letter goes to the camera's dome; one without (and 160) sends
    // nothing.
    if (f >= 0 && f < 160 && FunctionCommandLetters[static_cast<size_t>(f)] != ' ') {
        const auto addressed =
            mor::devices::SetCommandAddress(camera, mor::devices::DomeCommandTemplate);
        // Without a valid address no command is queued, but the macro step below is still tried.
        if (addressed) {
            m_services.LinkSendQueue().QueueSerialCommand(mor::devices::SetCommandLetter(
                FunctionCommandLetters[static_cast<size_t>(f)], addressed.value()));
        }
    }
    // A function past the macro base runs that macro.
    const int macro = f - kMacroBase;
    // Macro numbers start at 1, so kMacroBase itself runs nothing and kMacroBase + 1 runs macro 1.
    // A number past the end of the list is ignored.
    if (macro >= 1 && macro < doc->m_Macros.GetSize()) {
        mor::devices::SendMacro(m_services.LinkSendQueue(), doc->m_Macros.GetAt(macro),
                                m_services.Settings().Get(Profile::MacroDelay));
    }
    // Once a map is shown, the call counts as work even if the function had neither a letter nor a
    // macro.
    m_bWorkDone = 1;
}

void CTimeScheduleRunner::RunKeypadFunction(int /*keypad*/, int /*action*/) {
    m_bWorkDone = 1;
}
