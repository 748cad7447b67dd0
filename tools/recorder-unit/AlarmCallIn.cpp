/*
 * Simulates the recorder's side of an alarm call by turning one alarm information payload into
 * reply packets. Load cuts the payload into records and encodes one picture that every image reply
 * reuses. RepliesTo answers from those records; a pointer request picks the current record and
 * time, and later image requests step that time through ImageReply. Load has to come before the
 * requests, because the chosen record is kept as a pointer into the record list. The call socket
 * is only opened and closed here, and replies go back to the caller as packets.
 */
#include "AlarmCallIn.h"

#include "UnitPacket.h"
#include "platform/codec/kelvadi.h"
#include "tools/unit-sim/HexText.h"
#include "tools/unit-sim/UnitSockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace recorderunit {

using unitsim::BigEndian;
using unitsim::PutBigEndian;

bool AlarmCallIn::Load(const Bytes& alarmInfo, std::string& why) {
    // Byte 2 is the record size. The last field read below ends at byte 45 of a record, so 49
    // keeps each read inside it.
    if (alarmInfo.size() < 4 || alarmInfo[2] < 49) {
        why = "the alarm information needs a head of 4 bytes and records of 49 bytes or more";
        return false;
    }
    m_alarmInfo = alarmInfo;
    const size_t size = alarmInfo[2];
    // A trailing partial record is ignored: with size 49, 102 bytes give records at 4 and 53, and
    // 101 bytes only the first.
    for (size_t at = 4; at + size <= alarmInfo.size(); at += size) {
        const uint8_t* r = alarmInfo.data() + at;
        m_records.push_back({BigEndian(r + 18, 4), BigEndian(r + 22, 4), BigEndian(r + 26, 4),
                             BigEndian(r + 34, 4), BigEndian(r + 38, 4), BigEndian(r + 42, 4)});
    }
    // The sample picture: a small grey field of camera 3.
    kelvadi::Planes planes;
    planes.width = 16;
    planes.height = 8;
    planes.y.assign(size_t(planes.width * planes.height), 120);
    kelvadi::EncodeParams params;
    params.camera = 3;
    params.lossless = true;
    if (kelvadi::encode_field(planes, params, m_field) != kelvadi::Status::Ok) {
        why = "the sample picture cannot be encoded";
        return false;
    }
    return true;
}

bool AlarmCallIn::Call(const std::string& from, const std::string& monitor, std::string& why) {
    sockaddr_in source{};
    sockaddr_in target{};
    // Port 0 leaves the choice of the local port to the system; only the address is fixed.
    if (!unitsim::ParseAddress(from + ":0", source) || !unitsim::ParseAddress(monitor, target)) {
        why = "bad address " + monitor;
        return false;
    }
    m_call = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A failed socket gives -1, which bind rejects, so this one branch handles all three failures.
    if (::bind(m_call, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
        ::connect(m_call, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        // Taken before HangUp, since close may change errno.
        why = std::strerror(errno);
        HangUp();
        return false;
    }
    return true;
}

void AlarmCallIn::HangUp() {
    if (m_call >= 0) {
        ::close(m_call);
        m_call = -1;
    }
}

// A reply's class is the request's plus 100. An empty list means the request was accepted but has
// no answer; nullopt means it isn't handled here.
std::optional<std::vector<AlarmCallIn::Bytes>> AlarmCallIn::RepliesTo(uint8_t messageClass,
                                                                      uint8_t messageType,
                                                                      const uint8_t* payload,
                                                                      size_t size) {
    const uint32_t now = m_records.empty() ? 0 : m_records.front().alarmTime;
    if (messageClass == 5 && messageType == 1) {
        Bytes status(96, 0);
        status[0] = 1;
        for (int i = 0; i < 4; ++i) {
            // Big-endian time in bytes 29 to 32.
            status[29 + size_t(i)] = uint8_t(now >> (24 - 8 * i));
        }
        const char serial[] = "SIM0001";
        std::memcpy(status.data() + 80, serial, sizeof serial - 1);
        return std::vector<Bytes>{Packet(105, 1, status)};
    }
    if (messageClass == 6 && messageType == 1) {
        // The alarm once (recording started, an alarm occurred, the history wanted); then
        // nothing new.
        const Bytes actions = m_actionsAsked++ == 0 ? Bytes{0x41, 0, 1, 0, 0, 0, 0, 0}
                                                    : Bytes{0, 0, 0, 0, 0, 0, 0, 0};
        return std::vector<Bytes>{Packet(106, 1, actions)};
    }
    if (messageClass == 6 && messageType == 2) {
        Bytes history{1, 127, 0, 0, 1};
        // One minute before the first record's alarm.
        PutBigEndian(history, now - 60, 4);
        history.push_back(0x05); // connect, normal
        return std::vector<Bytes>{Packet(106, 2, history)};
    }
    if (messageClass == 6 && messageType == 0) {
        return std::vector<Bytes>{Packet(106, 0, m_alarmInfo)};
    }
    // The block number fills payload bytes 1 to 4, hence at least 5 bytes.
    if (messageClass == 10 && messageType == 3 && size >= 5) {
        const uint32_t block = BigEndian(payload + 1, 4);
        // The record and the time its block stands for.
        for (const Record& record : m_records) {
            // The first matching record wins; an unknown block leaves the pointer where it was.
            if (block == record.alarmBlock || block == record.preBlock ||
                block == record.postBlock) {
                m_current = &record;
                m_pointerTime = block == record.preBlock    ? record.preTime
                                : block == record.postBlock ? record.postTime
                                                            : record.alarmTime;
                break;
            }
        }
        return std::vector<Bytes>{};
    }
    // Images need an earlier pointer request that matched a record.
    if (messageClass == 1 && (messageType == 0 || messageType == 1) && m_current != nullptr) {
        return std::vector<Bytes>{ImageReply(messageType == 1)};
    }
    return std::nullopt;
}

AlarmCallIn::Bytes AlarmCallIn::ImageReply(bool backward) {
    // The pointer sits between fields: at 1000, forward sends 1000 and leaves 1001, and backward
    // then sends 1000 again.
    const uint32_t time = backward ? --m_pointerTime : m_pointerTime++;
    // The post-alarm start is excluded: alarm 1000 and post 1010 flag 1000 to 1009.
    const bool alarmField = time >= m_current->alarmTime && time < m_current->postTime;
    constexpr uint32_t kBlock = 0x100;
    Bytes image{0x02, uint8_t(time % 60)};
    if (m_unitKind == 0) {
        // 101/0: a 16-bit block, the flags with 0x04 on the alarm's fields.
        PutBigEndian(image, kBlock, 2);
        PutBigEndian(image, time, 4);
        image.push_back(alarmField ? 0x04 : 0x00);
        image.insert(image.end(), m_field.begin(), m_field.end());
        return Packet(101, 0, image);
    }
    PutBigEndian(image, kBlock, 4);
    PutBigEndian(image, time, 4);
    if (m_unitKind != kMobileUnitKind) {
        // 101/100: a 32-bit block, then as 101/0.
        image.push_back(alarmField ? 0x04 : 0x00);
        image.insert(image.end(), m_field.begin(), m_field.end());
        return Packet(101, 100, image);
    }
    // 101/102: event code 1 (bits 7-6) on the alarm's fields; the picture's length, no
    // trailer, text or sound; the picture from byte 22.
    image.push_back(alarmField ? 0x40 : 0x00);
    image.push_back(0);
    PutBigEndian(image, uint32_t(m_field.size()), 4);
    // These six zeros bring the head to 22 bytes: 2 + 4 + 4 + 1 + 1 + 4 + 6.
    image.insert(image.end(), {0, 0, 0, 0, 0, 0});
    image.insert(image.end(), m_field.begin(), m_field.end());
    return Packet(101, 102, image);
}

} // namespace recorderunit
