/*
 * Runs a slave console's end of the network: it calls the master, follows the session up and down,
 * applies the reports the master sends and passes this console's own reports back. SlaveNetConnect
 * comes first and may leave the master unfound; StartSlaveNetThread then starts the thread that
 * keeps listening and brings the link up later. Two flags steer the rest: m_nameAdded says that
 * sessions exist at all, m_linkUp that the master is connected now. Changes of m_linkUp go through
 * an atomic exchange where threads may compete, so a transition is announced once.
 */
#include "console/netlink/CSlaveLink.h"

#include "console/devices/AlarmState.h"
#include "platform/base/Format.h"

#include <mutex>

namespace AlarmState = mor::devices::AlarmState;
using mor::win::NetEventKind;

namespace {

// A slave makes a single call, so its one session has the number 1.
constexpr int kMasterSession = 1;
constexpr int kDefaultMasterPort = 5139;
constexpr unsigned kReceiveWaitMs = 200;

} // namespace

CSlaveLink::CSlaveLink(NetLinkHost& host, std::atomic<int>& linkUp, SlaveLinkTimings timings)
    : m_host(host), m_linkUp(linkUp), m_timings(timings) {}

CSlaveLink::~CSlaveLink() {
    SlaveNetClose();
}

// Overwrites two places of the template: index 0 with the link state ('0' up, '1' down) and index
// 2 with the own id plus one. Id '1' with the link up gives "002>00~", with it down "102>00~".
std::string CSlaveLink::SerialTestReply() const {
    std::string reply = "00X>00~";
    reply[0] = m_testReplyState.load();
    reply[2] = static_cast<char>(m_ownId.load() + 1);
    return reply;
}

// Returns a copy made under the lock, since a reconnect may replace the name while another thread
// asks for it.
std::string CSlaveLink::OwnDecoratedName() const {
    std::lock_guard guard(m_namesLock);
    return m_ownDecoratedName;
}

// The profile is read and the message posted before the lock is taken; the lock covers just the
// two assignments, so the receive thread is not held up by the reading.
void CSlaveLink::ReadNames() {
    const auto names = ReadUnitNames(m_host, m_clients, "");
    const std::string own = m_host.ProfileText("Machine Decorated Name", std::string(1, OwnId()));
    if (own.empty()) {
        m_host.PostMessageBox(
            "Network name is not assigned to this Machine.\nUsing default SLAVE-1");
    }
    std::lock_guard guard(m_namesLock);
    m_unitNames = names;
    m_ownDecoratedName = own.empty() ? "SLAVE-1" : own;
}

void CSlaveLink::SlaveNetConnect() {
    const std::string standAlone = "Client Stand-Alone\tServer not found";
    m_clients = ReadNumberOfClients(m_host);
    const std::string ownName = m_host.ProfileText("Machine Name", "Own Name");
    // Only the first character of the name serves as the id; an empty name makes this console '1'.
    m_ownId.store(ownName.empty() ? '1' : ownName[0]);

    mor::win::NetSessionSettings settings;
    settings.ownName = mor::win::MakeNetName(OwnId());
    settings.callTimeoutMs = m_timings.callTimeoutMs;
    settings.redialFirstMs = m_timings.redialFirstMs;
    settings.redialMaxMs = m_timings.redialMaxMs;
    settings.frameTimeoutMs = m_timings.frameTimeoutMs;
    const std::string host = m_host.ProfileText("Network", "MasterHost");
    if (host.empty()) {
        // No master set up: no network services, as without a registered name.
        m_host.LogLine("Network: no MasterHost in section Network");
        m_linkUp.store(0);
        m_host.AddEvent(standAlone);
        // At 0 the receive thread refuses to start, SendToMaster does nothing and
        // ReconnectToServer reports that there are no net services.
        m_nameAdded.store(0);
        return;
    }
    const int port = m_host.ProfileInt("Network", "MasterPort", kDefaultMasterPort);
    auto sessions = mor::win::NetSessions::Call(settings, host, port);
    if (!sessions) {
        m_host.PostMessageBox(mor::Format("Couldn't add client name.\nError %u",
                                          static_cast<unsigned>(mor::win::NRC_SYSTEM)));
        m_host.LogLine("Network: " + sessions.error().message);
        m_linkUp.store(0);
        m_host.OnMasterLinkChanged(false);
        m_host.AddEvent(standAlone);
        m_nameAdded.store(0);
        return;
    }
    m_sessions = std::move(sessions.value());
    // Set before the master has answered: the receive thread must be able to start even when the
    // wait below fails, or a later answer would go unseen.
    m_nameAdded.store(1);
    ReadNames();
    if (m_sessions->WaitForCall(m_timings.callTimeoutMs) != mor::win::NRC_GOODRET) {
        // The calls go on: the receive thread brings the link up when the master answers.
        m_host.AddEvent(standAlone);
        m_host.PostMessageBox("Didn't find Server");
        m_linkUp.store(0);
        m_host.OnMasterLinkChanged(false);
        m_testReplyState.store('1');
        return;
    }
    OnSessionUp();
}

// Both SlaveNetConnect and the receive thread come here. The first to turn m_linkUp from 0 to 1
// announces the link; a SessionUp event for a link already up changes nothing.
void CSlaveLink::OnSessionUp() {
    if (m_linkUp.exchange(1) == 1) {
        return;
    }
    // The state is complete when the event is recorded.
    m_testReplyState.store('0');
    m_host.OnMasterLinkChanged(true);
    m_host.AddEvent("On-Line\t" + OwnDecoratedName());
}

// A session that ends without the link having been up is not announced. Otherwise the return code
// chooses the event: NRC_SCLOSED means the server ended the link, any other code an abnormal end.
void CSlaveLink::OnSessionDown(int returnCode) {
    if (m_linkUp.exchange(0) == 0) {
        return;
    }
    m_testReplyState.store('1');
    m_host.OnMasterLinkChanged(false);
    m_host.PostMessageBox("Master Disconnected");
    m_host.AddEvent(returnCode == mor::win::NRC_SCLOSED ? "Off-Line\tLink terminated by Server"
                                                        : "Off-Line\tSession Ended Abnormally");
}

mor::Result<void> CSlaveLink::StartSlaveNetThread() {
    if (m_nameAdded.load() == 0) {
        return mor::MakeError("network services not available");
    }
    return m_receiveThread.Start([this](mor::win::CEvent& stop) { SlaveReceiveThread(stop); });
}

void CSlaveLink::SlaveReceiveThread(mor::win::CEvent& stop) {
    if (m_nameAdded.load() == 0 || !m_sessions) {
        return;
    }
    while (!stop.IsSet()) {
        const mor::win::NetEvent event = m_sessions->Receive(kReceiveWaitMs);
        switch (event.kind) {
        case NetEventKind::Message:
            HandleMasterCommand(event.payload);
            break;
        case NetEventKind::SessionUp:
            OnSessionUp();
            break;
        case NetEventKind::SessionDown:
            OnSessionDown(event.returnCode);
            break;
        default:
            RecordSessionTrouble(m_host, event, "Server");
            break;
        }
    }
}

// Sender '2' gives the third unit name, kMasterId gives "Server", and an id outside 0 to m_clients
// - 1 gives an empty string instead of an index past the names.
std::string CSlaveLink::ConsoleName(char sender) const {
    if (sender == kMasterId) {
        return "Server";
    }
    const int k = sender - '0';
    if (k < 0 || k >= m_clients) {
        return {};
    }
    std::lock_guard guard(m_namesLock);
    return m_unitNames[static_cast<size_t>(k)];
}

// Runs on the receive thread. A message that cannot be decoded, or whose sender is neither the
// master nor a valid console id, is dropped without a log line.
void CSlaveLink::HandleMasterCommand(const mor::win::NetPayload& bytes) {
    const auto message = DecodeNetMessage(bytes);
    if (!message) {
        return;
    }
    // Only the master speaks on this session, for itself or relaying another console.
    const int k = message->sender - '0';
    if (message->sender != kMasterId && (k < 0 || k >= m_clients)) {
        return;
    }
    const int number = message->value;
    // A number outside the alarm table is never looked up and gets the word 0. That alone would
    // read as "not a status contact", so the cases for points test point as well.
    const bool point = mor::devices::AlarmStateTable::Holds(number);
    const uint32_t word = point ? m_host.AlarmStates().Get(number).value_or(0) : 0;
    switch (message->code) {
    case 'A':
        ApplyRemoteAcknowledge(m_host, AckForm::Slave, number, ConsoleName(message->sender));
        break;
    case 'G':
        m_host.AddEvent("Guard mode\tServer");
        break;
    // The number here names a module, so it is passed on without the test against the alarm table;
    // 'P' gives true, 'Q' false.
    case 'P':
    case 'Q':
        m_host.ReportModule(number, message->code == 'P');
        break;
    case 'S':
    case 'U':
        // 'S' and 'U' do not apply to status contacts; those are served by 'V' and 'W' below. In
        // programming mode both pairs are ignored.
        if (point && !m_host.InProgrammingMode() && !(word & AlarmState::StatusContact)) {
            m_host.ApplyPointReport(number, message->code);
        }
        break;
    case 'V':
    case 'W':
        if (!point || m_host.InProgrammingMode()) {
            break;
        }
        // The same two codes serve both kinds of point, and the StatusContact bit of the stored
        // word decides which handler gets the report.
        if (word & AlarmState::StatusContact) {
            m_host.ApplyStatusContactReport(number, message->code);
        } else {
            m_host.ApplyPointReport(number, message->code);
        }
        break;
    case 'p':
        m_host.AddEvent("Programming mode\tServer");
        m_host.QueueSerialCommand("000+63~");
        break;
    default:
        break;
    }
}

// A senderFlag of -1 sends a report under this console's own id. Any other value puts the mark in
// the sender's place, which the master reads as a command for its interface unit.
void CSlaveLink::SendToMaster(char code, int value, int senderFlag) {
    if (m_nameAdded.load() == 0 || !m_sessions) {
        return;
    }
    NetMessage message;
    message.sender = senderFlag == -1 ? OwnId() : kNetMessageMark;
    message.code = code;
    // Keeps the low 16 bits: -1 goes out as 65535.
    message.value = static_cast<uint16_t>(value);
    m_sessions->Send(kMasterSession, EncodeNetMessage(message));
}

// Sent only while the link is up, and as a datagram instead of through Send as the reports are.
// The own id in it lets the master tell which slave is alive.
void CSlaveLink::SendKeepAliveToMaster() {
    if (m_linkUp.load() == 0 || !m_sessions) {
        return;
    }
    const mor::win::NetPayload keepAlive{'~', OwnId(), ' ', '4', '5', '6', '7'};
    m_sessions->SendDatagram(kMasterSession, keepAlive);
}

// Waits up to callTimeoutMs in the calling thread. If that runs out the link state is left as it
// was, and the receive thread can still bring the link up later.
void CSlaveLink::ReconnectToServer() {
    if (m_nameAdded.load() == 0 || !m_sessions) {
        m_host.PostMessageBox("Cannot Connect.\nNet Services not avaialble");
        return;
    }
    if (m_linkUp.load() == 1) {
        m_host.PostMessageBox("Already Connected");
        return;
    }
    m_sessions->Redial();
    if (m_sessions->WaitForCall(m_timings.callTimeoutMs) != mor::win::NRC_GOODRET) {
        m_host.AddEvent("Failed to reconnect to Server");
        m_host.PostMessageBox("Didn't find Server");
        return;
    }
    ReadNames();
    // The receive thread may have handled the SessionUp during the wait. It has then recorded the
    // event and told the host, so nothing is announced a second time here.
    if (m_linkUp.exchange(1) == 0) {
        m_testReplyState.store('0');
        m_host.AddEvent("On-Line\t" + OwnDecoratedName());
        m_host.PostMessageBox("Reconnected to Server");
        m_host.OnMasterLinkChanged(true);
    }
}

// Must not be called from the receive thread, which it joins without a time limit. The order
// matters: stop request, wake-up, join, and only then the reset of m_sessions, which that thread
// uses without a lock.
void CSlaveLink::SlaveNetClose() {
    m_receiveThread.RequestStop();
    if (m_sessions) {
        m_sessions->WakeReceiver();
    }
    m_receiveThread.Join(mor::win::kInfiniteMs);
    // The host is told only if the link was up, so the destructor's call after an explicit close
    // does not report it again.
    if (m_linkUp.exchange(0) == 1) {
        m_host.OnMasterLinkChanged(false);
    }
    m_testReplyState.store('1');
    if (m_sessions) {
        m_sessions->Close(mor::win::NetClose::HangUp);
        m_sessions.reset();
    }
    m_nameAdded.store(0);
}
