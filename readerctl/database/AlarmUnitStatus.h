#pragma once
// The unit status reply as the alarm database stores it with each alarm call: every column
// taken from where the reply's own layout (by the unit type in its first byte) puts it. A
// column the layout has no place for, or that lies past the end of a short reply, is 0 or
// empty; a serial number that the reply's end cuts short is an error, and nothing is stored.

#include "platform/base/Result.h"

#include <cstdint>
#include <span>
#include <string>

namespace mor::readerctl {

struct AlarmUnitStatus {
    uint8_t responseVersion = 0;
    uint8_t serverSocketPriority = 0;
    uint8_t streamSocketPriority = 0;
    std::string serverSocketIP;
    std::string streamSocketIP;
    uint8_t recordStatus = 0;
    uint32_t recordDuration = 0;
    uint32_t recordTimeLeft = 0;
    uint8_t archiveStatus = 0;
    uint32_t archiveDuration = 0;
    uint32_t archiveTimeLeft = 0;
    uint32_t currentTime = 0;
    uint32_t powerOnDuration = 0;
    std::string mainSWVersion;
    std::string ppcSWVersion;
    std::string diskCapacity;
    // Cameras 1 to 16 of each mask (bit n = camera n + 1).
    uint16_t currentAlarm = 0;
    uint16_t currentVidloss = 0;
    uint16_t historyAlarm = 0;
    uint16_t historyVidloss = 0;
    std::string serialNumber;
    bool operator==(const AlarmUnitStatus&) const = default;
};

// An empty reply has no unit type and is refused.
Result<AlarmUnitStatus> MapAlarmUnitStatus(std::span<const uint8_t> reply);

} // namespace mor::readerctl
