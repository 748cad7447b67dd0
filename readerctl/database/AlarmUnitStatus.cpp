#include "readerctl/database/AlarmUnitStatus.h"

#include "platform/base/BigEndian.h"
#include "platform/base/Format.h"
#include "readerctl/core/TextHelpers.h"
#include "readerctl/core/UnitTypeCodes.h"

#include <vector>

namespace mor::readerctl {

namespace {

// Reads a field only when the reply holds all of it.
class ReplyBytes {
public:
    explicit ReplyBytes(std::span<const uint8_t> data) : m_data(data) {}

    bool Has(size_t at, size_t count) const { return at + count <= m_data.size(); }
    uint8_t Byte(size_t at) const { return Has(at, 1) ? m_data[at] : 0; }
    uint32_t BigEndian(size_t at, size_t count) const {
        return BigEndianAt(m_data, at, count).value_or(0);
    }
    std::string Address(size_t at) const {
        if (!Has(at, 4)) {
            return {};
        }
        return Format("%u.%u.%u.%u", m_data[at], m_data[at + 1], m_data[at + 2], m_data[at + 3]);
    }
    std::string Version(size_t at) const {
        return Has(at, 2) ? Format("%u.%02u", m_data[at], m_data[at + 1]) : std::string();
    }
    // Newer layout: a count of gigabytes; older: whole gigabytes and hundredths.
    std::string Capacity(size_t at, bool newerLayout) const {
        if (!Has(at, 2)) {
            return {};
        }
        return newerLayout ? std::to_string(BigEndian(at, 2)) : Version(at);
    }
    // Up to 20 bytes, ending at the first zero byte, in upper case; empty when the reply ends
    // before it, an error when it ends inside it.
    Result<std::string> Name(size_t at) const {
        if (!Has(at, 1) || at > 255) {
            return std::string();
        }
        return FixedNameFromBytes(std::vector<uint8_t>(m_data.begin(), m_data.end()),
                                  static_cast<uint8_t>(at));
    }

private:
    std::span<const uint8_t> m_data;
};

} // namespace

Result<AlarmUnitStatus> MapAlarmUnitStatus(std::span<const uint8_t> reply) {
    if (reply.empty()) {
        return MakeError("The status reply is empty.");
    }
    const ReplyBytes bytes(reply);
    const uint8_t type = reply[0] & 0x7F;
    const bool newerLayout = (reply[0] & 0x80) != 0;
    const bool sixteenCameras = type == kVorne || type == kPelquin || type == kSarovane9;
    const bool sarovane = type == kSarovane9;

    AlarmUnitStatus s;
    s.responseVersion = reply[0];
    s.serverSocketPriority = bytes.Byte(1);
    s.serverSocketIP = bytes.Address(2);
    s.streamSocketPriority = bytes.Byte(6);
    s.streamSocketIP = bytes.Address(7);
    s.recordStatus = bytes.Byte(11);
    s.recordDuration = bytes.BigEndian(12, 4);
    s.recordTimeLeft = bytes.BigEndian(16, 4);

    size_t masksAt = 43;
    if (sarovane) {
        // No archive and no main software version on this unit.
        s.currentTime = bytes.BigEndian(20, 4);
        s.powerOnDuration = bytes.BigEndian(24, 4);
        s.ppcSWVersion = bytes.Version(28);
        s.diskCapacity = bytes.Capacity(30, newerLayout);
        masksAt = 32;
    } else {
        s.archiveStatus = bytes.Byte(20);
        s.archiveDuration = bytes.BigEndian(21, 4);
        s.archiveTimeLeft = bytes.BigEndian(25, 4);
        s.currentTime = bytes.BigEndian(29, 4);
        s.powerOnDuration = bytes.BigEndian(33, 4);
        s.mainSWVersion = bytes.Version(37);
        s.ppcSWVersion = bytes.Version(39);
        s.diskCapacity = bytes.Capacity(41, newerLayout);
    }
    // Sixteen-camera masks are two bytes; thirty-two-camera ones four, cameras 1 to 16 last.
    const size_t maskBytes = sixteenCameras ? 2 : 4;
    const size_t lowHalf = sixteenCameras ? 0 : 2;
    const auto mask = [&](size_t k) {
        return static_cast<uint16_t>(bytes.BigEndian(masksAt + k * maskBytes + lowHalf, 2));
    };
    s.currentAlarm = mask(0);
    s.currentVidloss = mask(1);
    s.historyAlarm = mask(2);
    s.historyVidloss = mask(3);

    size_t serialAt = 0;
    switch (type) {
    case kOstrel:
    case kMarnox:
        serialAt = 59;
        break;
    case kSarovane9:
        serialAt = 60;
        break;
    case kVorne:
    case kPelquin:
        return s;
    default:
        // Types 2 and 3, and types this control does not know, as types 2 and 3 lay it out.
        serialAt = 80;
        break;
    }
    Result<std::string> serial = bytes.Name(serialAt);
    if (!serial) {
        return MakeError("The status reply's serial number: " + serial.error().message);
    }
    s.serialNumber = std::move(serial).value();
    return s;
}

} // namespace mor::readerctl
