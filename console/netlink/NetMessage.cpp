/*
 * Turns a NetMessage into its wire bytes and back, reads the console count and names from the
 * profile, and carries out acknowledges made on other consoles. It keeps no state of its own:
 * profile, alarm states and event list are reached through the NetLinkHost passed in.
 * ApplyRemoteAcknowledge decides from the point's state word whether the acknowledge applies,
 * records the event, and then changes the active alarms, the state word and the drawing.
 */
#include "console/netlink/NetMessage.h"

#include "console/devices/AlarmState.h"
#include "platform/base/Format.h"

using mor::devices::AlarmStateTable;
namespace AlarmState = mor::devices::AlarmState;

// The value goes out low byte first: 456 (0x01C8) is sent as 0xC8, then 0x01.
mor::win::NetPayload EncodeNetMessage(const NetMessage& message) {
    return {kNetMessageMark,
            message.sender,
            message.code,
            static_cast<char>(message.value & 0xFF),
            static_cast<char>(message.value >> 8),
            message.filler[0],
            message.filler[1]};
}

std::optional<NetMessage> DecodeNetMessage(const mor::win::NetPayload& bytes) {
    if (bytes[0] != kNetMessageMark) {
        return std::nullopt;
    }
    NetMessage message;
    message.sender = bytes[1];
    message.code = bytes[2];
    // The casts to unsigned char stop sign extension. Where char is signed, 0xC8 would otherwise
    // widen to a negative number and its set upper bits would swamp the high byte; with the casts,
    // 0xC8 and 0x01 give 200 + 256 = 456.
    message.value = static_cast<uint16_t>(static_cast<unsigned char>(bytes[3]) |
                                          (static_cast<unsigned char>(bytes[4]) << 8));
    message.filler = {bytes[5], bytes[6]};
    return message;
}

int ReadNumberOfClients(NetLinkHost& host) {
    const int clients = host.ProfileInt("Settings", "NumberOfClients", 4);
    host.WriteProfileInt("Settings", "NumberOfClients", clients);
    // A negative count is also used as 4, while 0 is kept and gives no names. The profile keeps
    // the unusable number, since it was written back before this check.
    return clients > kMaxNetClients || clients < 0 ? 4 : clients;
}

std::array<std::string, kMaxNetClients> ReadUnitNames(NetLinkHost& host, int clients,
                                                      const std::string& empty) {
    std::array<std::string, kMaxNetClients> names;
    for (int k = 0; k < clients && k < kMaxNetClients; ++k) {
        // The entry name is one character counted up from '0', so console 9 reads "9", console 10
        // reads ":" and console 19 reads "C".
        std::string name = host.ProfileText("Machine Decorated Name", std::string(1, '0' + k));
        names[static_cast<size_t>(k)] = name.empty() ? empty : name;
    }
    return names;
}

bool RecordSessionTrouble(NetLinkHost& host, const mor::win::NetEvent& event,
                          const std::string& peerName) {
    const auto count = static_cast<unsigned>(event.count);
    switch (event.kind) {
    case mor::win::NetEventKind::Undeliverable:
        host.AddEvent(peerName + mor::Format("\t%u messages not delivered", count));
        return true;
    case mor::win::NetEventKind::Lost:
        host.AddEvent(peerName + mor::Format("\t%u messages lost", count));
        return true;
    case mor::win::NetEventKind::Log:
        host.LogLine("Network: " + event.text);
        return true;
    default:
        return false;
    }
}

std::string FirstLineOf(const std::string& text) {
    // Without a carriage return, find gives npos and substr returns the whole text.
    return text.substr(0, text.find('\r'));
}

void ApplyRemoteAcknowledge(NetLinkHost& host, AckForm form, int number,
                            const std::string& consoleName) {
    if (!AlarmStateTable::Holds(number)) {
        return;
    }
    const uint32_t s = host.AlarmStates().Get(number).value_or(0);
    // Trouble counts as unacknowledged even on a shunted or standby point; without Trouble, either
    // of those bits rules the point out.
    const bool unacknowledged =
        (s & AlarmState::Active) && !(s & AlarmState::Acknowledged) &&
        ((s & AlarmState::Trouble) || !(s & (AlarmState::Shunted | AlarmState::Standby)));
    const bool kindKnown = (s & (AlarmState::IsAlarmPoint | AlarmState::IsAccessPoint)) != 0;
    // The Slave form also needs a point marked as alarm or access point. The Master form goes
    // without that mark, and its event is recorded even when nothing applies.
    const bool applies = unacknowledged && (form == AckForm::Master || kindKnown);
    if (form == AckForm::Slave && !applies) {
        return;
    }

    const auto sites = host.SiteSnapshot();
    const auto n = static_cast<unsigned>(number);
    std::string text = mor::Format("ALARM %u", n);
    std::string name = form == AckForm::Master ? "Invalid Site " : "Invalid Site";
    bool access = false;
    // The alarm sites are searched first, so a number found in both lists is treated as an alarm.
    // A number in neither keeps the "Invalid Site" name and is handled as an alarm too.
    if (const auto* alarm = sites->FindAlarmSite(number)) {
        name = FirstLineOf(alarm->description);
    } else if (const auto* point = sites->FindAccessPoint(number)) {
        text = mor::Format("Access %u", n);
        name = FirstLineOf(point->description);
        access = true;
    }
    host.AddEvent(text + " Ackn.\t" + name + consoleName);
    if (!applies) {
        return;
    }
    host.RemoveActiveAlarm(number);
    bool counted = false;
    // The function works on the word Update hands it, not on the earlier copy in s, so a change
    // made in between is respected. Resetting counted at the start keeps it true to the last run,
    // should the function run more than once.
    host.AlarmStates().Update(number, [&](uint32_t word) {
        counted = false;
        if (access) {
            if (word & AlarmState::Trouble) {
                counted = true;
                return word | AlarmState::Acknowledged;
            }
            // An access point without Trouble is finished by the acknowledge: its low four bits
            // are cleared and it is not counted.
            return word & ~0xFu;
        }
        // An alarm that has already restored ends here and is not counted. One that has not
        // restored stays active, gains the Acknowledged bit and is counted.
        if (word & AlarmState::Restored) {
            return word & ~(AlarmState::Active | AlarmState::Restored | AlarmState::Trouble);
        }
        counted = true;
        return word | AlarmState::Acknowledged;
    });
    if (counted) {
        host.CountAcknowledgedAlarm();
    }
    host.RedrawSite(number, access);
}
