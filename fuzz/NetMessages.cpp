// Fuzz entry point for the messages between consoles above the frame layer, applied as each
// console applies them. The input is
//   byte 0       how many point states follow (0-7)
//   then each    a point (16-bit little-endian) and its state word (32-bit little-endian)
//   then         messages of 8 bytes: a byte whose bit 7 sends the message to the slave (clear:
//                to the master, from the slot of its low five bits less one), and the 7 bytes
// The console applies a relayed point report to its state table as the serial link applies a
// frame's. A message that does not begin with '~', comes from a slot the master does not serve,
// or speaks for another console than its sender's changes nothing and records nothing but the
// master's line saying why it was ignored; any
// message changes at most the state word of the point it names; a command for the interface
// unit is one 7-character command.
#include "console/devices/AlarmState.h"
#include "console/netlink/CMasterLink.h"
#include "console/netlink/CSlaveLink.h"
#include "fuzz/FuzzChecks.h"
#include "netlink/FakeNetLinkHost.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using fuzzcheck::Require;
using mor::devices::AlarmStateTable;

namespace {

constexpr int kClients = 20;

// A console that takes relayed point reports into its table, as its serial link would.
class ApplyingHost : public FakeNetLinkHost {
public:
    void ApplyPointReport(int point, char letter) override {
        FakeNetLinkHost::ApplyPointReport(point, letter);
        (void)alarms.Update(point, [&](uint32_t word) {
            return mor::devices::ApplyPointReportBits(word, letter).word;
        });
    }
};

using States = std::array<uint32_t, AlarmStateTable::Size>;

States Snapshot(const AlarmStateTable& table) {
    States states{};
    for (int point = 0; point < AlarmStateTable::Size; ++point) {
        states[size_t(point)] = table.Get(point).value_or(0);
    }
    return states;
}

// What a message may leave behind, less the master's one line of why it ignored a slave's.
size_t Records(const FakeNetLinkHost& host) {
    size_t logLines = 0;
    for (const std::string& line : host.LogLines()) {
        logLines += line.starts_with("Network: message from slave") ? 0 : 1;
    }
    return host.Events().size() + host.Calls().size() + host.Commands().size() + logLines +
           host.Boxes().size();
}

void CheckApplied(ApplyingHost& host, const States& before, const mor::win::NetPayload& bytes,
                  bool speaksForNobody, size_t recordsBefore) {
    const States after = Snapshot(host.alarms);
    const int named =
        static_cast<unsigned char>(bytes[3]) | (static_cast<unsigned char>(bytes[4]) << 8);
    for (int point = 0; point < AlarmStateTable::Size; ++point) {
        Require(point == named || after[size_t(point)] == before[size_t(point)],
                "a message changed a point it does not name");
    }
    if (speaksForNobody) {
        Require(after == before && Records(host) == recordsBefore,
                "a message no console may send was applied");
    }
    for (const std::string& command : host.Commands()) {
        Require(command.size() == 7 && command.back() == '~', "a command of another form");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    ApplyingHost host;
    host.SetProfile("Settings", "NumberOfClients", std::to_string(kClients));
    host.SetProfile("Machine Decorated Name", "/", "Head Office");
    for (int k = 0; k < kClients; ++k) {
        host.SetProfile("Machine Decorated Name", std::string(1, char('0' + k)),
                        "Console " + std::to_string(k));
    }
    host.AddAlarmSite(7, "Front\rdoor by the lobby");
    host.AddAlarmSite(300, "Yard");
    host.AddAccessPoint(12, "Gate");
    CMasterLink::SilenceTable silence;
    CMasterLink master(host, silence);
    (void)master.MasterNetInit(); // no listening port: the slots are served without sessions
    std::atomic<int> linkUp{1};
    CSlaveLink slave(host, linkUp);

    size_t at = 1;
    for (int i = 0; i < data[0] % 8 && at + 6 <= size; ++i, at += 6) {
        const int point = data[at] | (data[at + 1] << 8);
        const uint32_t word = uint32_t(data[at + 2]) | uint32_t(data[at + 3]) << 8 |
                              uint32_t(data[at + 4]) << 16 | uint32_t(data[at + 5]) << 24;
        host.alarms.Store(point % AlarmStateTable::Size, word);
    }
    for (; at + 8 <= size; at += 8) {
        mor::win::NetPayload bytes{};
        for (size_t k = 0; k < bytes.size(); ++k) {
            bytes[k] = static_cast<char>(data[at + 1 + k]);
        }
        const States before = Snapshot(host.alarms);
        const size_t recordsBefore = Records(host);
        const bool marked = bytes[0] == kNetMessageMark;
        if (data[at] & 0x80) {
            const int sender = bytes[1] - '0';
            const bool known =
                bytes[1] == kMasterId || (sender >= 0 && sender < slave.NumberOfClients());
            slave.HandleMasterCommand(bytes);
            CheckApplied(host, before, bytes, !marked || !known, recordsBefore);
        } else {
            const int slot = (data[at] & 0x1F) - 1;
            const bool own = bytes[1] == kNetMessageMark || bytes[1] == char('0' + slot);
            master.ApplySlaveReport(slot, bytes);
            CheckApplied(host, before, bytes, !marked || slot < 0 || slot >= kClients || !own,
                         recordsBefore);
        }
    }
    return 0;
}
