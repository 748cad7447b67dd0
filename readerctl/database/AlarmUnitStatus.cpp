/*
 * Turns a raw status reply into the row the alarm database stores. MapAlarmUnitStatus checks the
 * length, then the serial number, and only then reads the columns at fixed offsets through the
 * small helpers above it. Any failed check returns an error in place of a partly filled row.
 */
#include "readerctl/database/AlarmUnitStatus.h"

#include "platform/base/BigEndian.h"
#include "platform/base/Format.h"
#include "readerctl/core/TextHelpers.h"

#include <vector>

namespace mor::readerctl {

namespace {

// Every column but the serial number lies in bytes 0 to 58.
constexpr size_t kFixedColumnsEnd = 59;
constexpr uint8_t kSerialNumberAt = 80;

std::string Address(std::span<const uint8_t> reply, size_t at) {
    return Format("%u.%u.%u.%u", reply[at], reply[at + 1], reply[at + 2], reply[at + 3]);
}

// The second byte is padded to two digits: bytes 3 and 7 give "3.07".
std::string Version(std::span<const uint8_t> reply, size_t at) {
    return Format("%u.%02u", reply[at], reply[at + 1]);
}

uint32_t BigEndian(std::span<const uint8_t> reply, size_t at, size_t count) {
    return BigEndianAt(reply, at, count).value_or(0);
}

} // namespace

Result<AlarmUnitStatus> MapAlarmUnitStatus(std::span<const uint8_t> reply) {
    if (reply.empty()) {
        return MakeError("The status reply is empty.");
    }
    // Address and Version index the span without a check of their own, so this test must come
    // before them. The last column read ends at byte 58: 59 bytes pass, 58 are refused.
    if (reply.size() < kFixedColumnsEnd) {
        return MakeError(Format("The status reply of %zu bytes ends before byte %zu.", reply.size(),
                                kFixedColumnsEnd - 1));
    }
    Result<std::string> serial =
        FixedNameFromBytes(std::vector<uint8_t>(reply.begin(), reply.end()), kSerialNumberAt);
    if (!serial) {
        return MakeError("The status reply's serial number: " + serial.error().message);
    }
    AlarmUnitStatus s;
    s.responseVersion = reply[0];
    s.serverSocketPriority = reply[1];
    s.serverSocketIP = Address(reply, 2);
    s.streamSocketPriority = reply[6];
    s.streamSocketIP = Address(reply, 7);
    s.recordStatus = reply[11];
    s.recordDuration = BigEndian(reply, 12, 4);
    s.recordTimeLeft = BigEndian(reply, 16, 4);
    s.archiveStatus = reply[20];
    s.archiveDuration = BigEndian(reply, 21, 4);
    s.archiveTimeLeft = BigEndian(reply, 25, 4);
    s.currentTime = BigEndian(reply, 29, 4);
    s.powerOnDuration = BigEndian(reply, 33, 4);
    s.mainSWVersion = Version(reply, 37);
    s.ppcSWVersion = Version(reply, 39);
    // A count of gigabytes, whatever the layout flag says.
    s.diskCapacity = std::to_string(BigEndian(reply, 41, 2));
    // The low halves of the thirty-two-camera masks: cameras 1 to 16.
    s.currentAlarm = static_cast<uint16_t>(BigEndian(reply, 45, 2));
    // The low halves lie four bytes apart, at 45, 49, 53 and 57. Bytes 0x00 0x05 set bits 0 and 2,
    // which are cameras 1 and 3.
    s.currentVidloss = static_cast<uint16_t>(BigEndian(reply, 49, 2));
    s.historyAlarm = static_cast<uint16_t>(BigEndian(reply, 53, 2));
    s.historyVidloss = static_cast<uint16_t>(BigEndian(reply, 57, 2));
    s.serialNumber = std::move(serial).value();
    return s;
}

} // namespace mor::readerctl
