#pragma once
// The records of the time schedules, shared by the schedule dialog, the holiday dates, the
// runner and the programming report: the owner and date keys, the event time words, the six
// events of a day record, and the removal of an owner's schedule.
//
// The document's m_Schedules maps an owner key (group 0-31, 1000 + camera, 2000 + keypad) to
// the owner's day map; a day map holds a CTimeofDaySchedule under each day type 1-13 and an
// empty one under each holiday date (H x 10000 + month x 100 + day). m_ScheduleGroups maps a
// group index to its members ("n" -> "n") and its description (under "-1").

#include <array>
#include <cstdint>
#include <string>

class CLocatorDoc;
class CMapStringToString;
class CMapWordToOb;
class CTimeofDaySchedule;

namespace mor::schedules {

inline constexpr int kGroups = 32;
inline constexpr int kEvents = 6;
inline constexpr int kHolidays = 3;
// Day types: 1-7 Mon-Sun, 8 all days, 9 weekdays, 10 weekends, 11-13 holidays 1-3.
inline constexpr int kDayTypes = 14; // with 0, "None"
inline constexpr int kAllDays = 8;
inline constexpr int kWeekdays = 9;
inline constexpr int kWeekends = 10;
inline constexpr int kFirstHolidayDay = 11;
inline constexpr int kLastHolidayDay = 13;
// The texts of the day types 0 ("None") to 13.
extern const std::array<const char*, kDayTypes> kDayTypeNames;

// The key of a group's description in its member map.
inline constexpr const char* kGroupDescriptionKey = "-1";
// Site function numbers of a camera record (word 9): 0-160 functions, 512 + m macro m.
inline constexpr int kFunctionLines = 161;
inline constexpr int kMacroBase = 512;

inline constexpr uint16_t CameraOwnerKey(int camera) {
    return static_cast<uint16_t>(1000 + camera);
}
inline constexpr uint16_t KeypadOwnerKey(int keypad) {
    return static_cast<uint16_t>(2000 + keypad);
}
inline constexpr uint16_t HolidayDateKey(int holiday, int month, int day) {
    return static_cast<uint16_t>(holiday * 10000 + month * 100 + day);
}
// The first and last key of holiday `holiday`'s dates.
inline constexpr uint16_t FirstHolidayKey(int holiday) {
    return HolidayDateKey(holiday, 1, 1);
}
inline constexpr uint16_t LastHolidayKey(int holiday) {
    return HolidayDateKey(holiday, 12, 31);
}

// The minute value of hour 0-23, minute 0-59: (hour + 1) x 100 + minute + 1, the form of the
// event times and of the runner's clock (00:00 is 101, 23:59 is 2460).
inline constexpr int MinuteValue(int hour, int minute) {
    return (hour + 1) * 100 + minute + 1;
}

// The stored word of an event edited as hour row 0-24 and minute row 0-60 (0: not set):
// a half without the other is not set, and 23:56-23:59 are kept as 23:54. The rows are
// normalised in place, as the dialog shows them after the save.
uint16_t StoredEventTime(int& hourRow, int& minuteRow);

// The six events of a day record, 1-6: function (0 arm, else shunt) and time word.
uint16_t EventFunction(const CTimeofDaySchedule& record, int event);
void SetEventFunction(CTimeofDaySchedule& record, int event, uint16_t function);
uint16_t EventTime(const CTimeofDaySchedule& record, int event);
void SetEventTime(CTimeofDaySchedule& record, int event, uint16_t time);
// Word 9 of a camera's record: the site function it runs.
inline constexpr int kSiteFunctionWord = 9;

// A new record: location (0, 0), empty strings, all words 0, type 7.
CTimeofDaySchedule* NewScheduleRecord();

// The owner's day map, or null.
CMapWordToOb* DayMapOf(const CLocatorDoc& doc, uint16_t ownerKey);
// The owner's day map, made (and filed) when it has none.
CMapWordToOb& DayMapFor(CLocatorDoc& doc, uint16_t ownerKey);
// The record of a day type or date of a day map, or null.
CTimeofDaySchedule* DayRecord(const CMapWordToOb& dayMap, uint16_t key);
// The members of group 0-31, or null.
CMapStringToString* GroupMapOf(const CLocatorDoc& doc, int group);

// Removes and deletes every date of holiday 1-3 from a day map.
void RemoveHolidayDates(CMapWordToOb& dayMap, int holiday);
// Removes the owner's schedule: its day map with every record and date it holds.
void DeleteOwnerSchedule(CLocatorDoc& doc, uint16_t ownerKey);

// Writes the document's third data file whole (save mode 5), as every schedule edit does;
// false when it could not be written.
bool SaveThirdFile(CLocatorDoc& doc);

// The text of a date key of holiday `holiday`: "month/day".
std::string HolidayDateText(uint16_t key, int holiday);

} // namespace mor::schedules
