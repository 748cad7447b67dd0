/*
 * Packs event times and functions into the words of a day record, finds or makes the maps that
 * hold the records, and takes dates or whole schedules out again. A lookup goes from the
 * document's map by owner key to a day map, and from there by day type or date to a record. The
 * maps hold plain pointers, so the removing functions delete the objects themselves. None of the
 * edits writes to disk; that takes a separate call of SaveThirdFile.
 */
#include "console/dialogs/schedules/ScheduleRecords.h"

#include "console/document/CLocatorDoc.h"
#include "console/site/CTimeofDaySchedule.h"
#include "platform/archive/MapStringToString.h"
#include "platform/archive/MapWordToOb.h"
#include "platform/base/Check.h"
#include "platform/base/Format.h"

#include <vector>

namespace mor::schedules {

using mor::Format;

// Indexed by day type, so the order must match the constants: "All Days" at 8, "Holiday 1" at 11.
const std::array<const char*, kDayTypes> kDayTypeNames = {
    "None", "Mon",      "Tue",      "Wed",      "Thu",       "Fri",       "Sat",
    "Sun",  "All Days", "Weekdays", "Weekends", "Holiday 1", "Holiday 2", "Holiday 3",
};

namespace {

// Events 1-3 keep their function in Word2-Word4, events 4-6 in words 0-2; the times of
// events 1-6 are words 3-8.
bool ValidEvent(int event) {
    return event >= 1 && event <= kEvents;
}

} // namespace

uint16_t StoredEventTime(int& hourRow, int& minuteRow) {
    // Either row at 0 clears the other, so a half-set time is stored as 0.
    if (hourRow == 0) {
        minuteRow = 0;
    } else if (minuteRow == 0) {
        hourRow = 0;
    }
    // Rows 24 and 60 (23:59) become 24 and 55, stored as 2455; rows 24 and 56 stay 2456.
    if (hourRow == 24 && minuteRow > 56) {
        minuteRow = 55;
    }
    return static_cast<uint16_t>(hourRow * 100 + minuteRow);
}

uint16_t EventFunction(const CTimeofDaySchedule& record, int event) {
    MOR_CHECK(ValidEvent(event), return 0);
    switch (event) {
    case 1:
        return record.m_Word2;
    case 2:
        return record.m_Word3;
    case 3:
        return record.m_Word4;
    default:
        return record.GetWord(event - 4);
    }
}

void SetEventFunction(CTimeofDaySchedule& record, int event, uint16_t function) {
    MOR_CHECK(ValidEvent(event), return );
    switch (event) {
    case 1:
        record.m_Word2 = function;
        break;
    case 2:
        record.m_Word3 = function;
        break;
    case 3:
        record.m_Word4 = function;
        break;
    default:
        // SetWord takes the value first and the word's index second.
        record.SetWord(function, event - 4);
    }
}

uint16_t EventTime(const CTimeofDaySchedule& record, int event) {
    MOR_CHECK(ValidEvent(event), return 0);
    return record.GetWord(event + 2);
}

void SetEventTime(CTimeofDaySchedule& record, int event, uint16_t time) {
    MOR_CHECK(ValidEvent(event), return );
    record.SetWord(time, event + 2);
}

CTimeofDaySchedule* NewScheduleRecord() {
    auto* record = new CTimeofDaySchedule(CPoint(0, 0), "", 0, 0, "", "", "", 0, 0,
                                          CTimeofDaySchedule::kTypeTag);
    return record;
}

CMapWordToOb* DayMapOf(const CLocatorDoc& doc, uint16_t ownerKey) {
    // Null both when the key is absent and when another kind of object stands under it.
    return dynamic_cast<CMapWordToOb*>(doc.m_Schedules.Get(ownerKey));
}

CMapWordToOb& DayMapFor(CLocatorDoc& doc, uint16_t ownerKey) {
    if (CMapWordToOb* map = DayMapOf(doc, ownerKey)) {
        return *map;
    }
    // Whatever else stood under the key is not a day map and would be lost unowned.
    delete doc.m_Schedules.Get(ownerKey);
    auto* map = new CMapWordToOb;
    doc.m_Schedules.SetAt(ownerKey, map);
    return *map;
}

CTimeofDaySchedule* DayRecord(const CMapWordToOb& dayMap, uint16_t key) {
    return dynamic_cast<CTimeofDaySchedule*>(dayMap.Get(key));
}

CMapStringToString* GroupMapOf(const CLocatorDoc& doc, int group) {
    // Checked before the cast to 16 bits, which would turn 65536 into group 0.
    if (group < 0 || group >= kGroups) {
        return nullptr;
    }
    return dynamic_cast<CMapStringToString*>(
        doc.m_ScheduleGroups.Get(static_cast<uint16_t>(group)));
}

void RemoveHolidayDates(CMapWordToOb& dayMap, int holiday) {
    // The keys are collected first, because removing entries inside the loop would disturb the
    // iteration. Holiday 2 covers 20101 to 21231, so the day types 1-13 are never touched.
    std::vector<uint16_t> keys;
    for (const auto& [key, object] : dayMap) {
        if (key >= FirstHolidayKey(holiday) && key <= LastHolidayKey(holiday)) {
            keys.push_back(key);
        }
    }
    // Every date, however many a file brought: a date left behind would come back.
    for (uint16_t key : keys) {
        delete dayMap.Get(key);
        dayMap.RemoveKey(key);
    }
}

void DeleteOwnerSchedule(CLocatorDoc& doc, uint16_t ownerKey) {
    CObject* object = doc.m_Schedules.Get(ownerKey);
    if (!object) {
        return;
    }
    CLocatorDoc::CollectionChange change(doc);
    if (auto* dayMap = dynamic_cast<CMapWordToOb*>(object)) {
        for (const auto& [key, record] : *dayMap) {
            delete record;
        }
        // The loop left the map with pointers to deleted records; they are dropped before the map
        // itself goes.
        dayMap->RemoveAll();
    }
    doc.m_Schedules.RemoveKey(ownerKey);
    delete object;
}

bool SaveThirdFile(CLocatorDoc& doc) {
    doc.m_nSaveMode = CLocatorDoc::SaveNonIconicInto;
    const BOOL saved = doc.OnSaveDocument(doc.m_str3rdFile);
    // Put back after a failed save too, or the next save would still run in the narrower mode.
    doc.m_nSaveMode = CLocatorDoc::SaveAll;
    return saved != FALSE;
}

std::string HolidayDateText(uint16_t key, int holiday) {
    // Key 21225 of holiday 2 leaves 1225, shown as "12/25".
    const unsigned date = key - static_cast<unsigned>(holiday) * 10000u;
    return Format("%u/%u", date / 100, date % 100);
}

} // namespace mor::schedules
