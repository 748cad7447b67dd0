#pragma once
// The unit status reply as the alarm database stores it with each alarm call: one fixed
// mapping, the layout of unit types 2 and 3, whatever the reply's type code and layout flag,
// so that every row of the table means the same. A reply that ends before a byte the mapping
// reads (bytes 0 to 58, and the serial number from byte 80 to its zero byte or byte 99) is an
// error, and nothing is stored.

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

// A reply shorter than the mapping reads is refused, its error naming what is missing.
Result<AlarmUnitStatus> MapAlarmUnitStatus(std::span<const uint8_t> reply);

} // namespace mor::readerctl
