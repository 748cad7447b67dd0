#pragma once
// The alarm log window as the alarm database reaches it while a download writes: a line for its
// system log and a row of its grid of alarm groups. The database tells the log when one is
// loaded; a download goes on storing when none is.

#include <cstdint>
#include <string>

namespace mor::readerctl {

// One AlarmInfo row as the grid shows it.
struct AlarmGridRow {
    int32_t index = 0;
    std::string localTime; // "YYYY-MM-DD HH:MM:SS", the PC's time when the row was added
    uint32_t timeDate = 0; // UnitTime of the alarm
    int32_t cameraNumber = 0;
    std::string cameraTitle;
    int32_t blockNumber = 0;
    uint8_t fieldNumber = 0;
    uint8_t videoFormat = 0;
    int32_t alarmGroup = 0;
    uint8_t alarmType = 0;
    int32_t imageCount = 0;
    int32_t imageTotal = 0;
    int32_t captureStatus = 0;
    std::string unitSerialNumber;
    std::string phoneIP;
    int32_t unitStatusIndex = 0;
    uint8_t userFlags = 0;
};

class ActiveAlarmLog {
public:
    virtual ~ActiveAlarmLog() = default;
    // A line of the system log: the unit's address, the event's time and the log text.
    virtual void AddLogItem(const std::string& unitAddress, uint32_t unitTime,
                            const std::string& logText) = 0;
    // Adds the row's line to the grid, or refreshes it; scrolls it into view when asked.
    virtual void UpdateGridRow(const AlarmGridRow& row, bool scroll) = 0;
};

} // namespace mor::readerctl
