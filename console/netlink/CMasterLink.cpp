/*
 * Runs the master's end of the console network: slave messages come in through one thread and
 * become events, relayed acknowledges or serial commands, while the master's own reports go out
 * through a queue drained by a second thread. MasterNetInit must succeed before
 * StartMasterNetThreads starts anything, and MasterNetClose joins both threads before it drops the
 * sessions they use. Slots (console ids) and session numbers are different numberings, tied
 * together by two tables that MasterNetInit fills. The per-slot atomics carry liveness and silence
 * between the read thread and the callers that supervise or list the slaves.
 */
#include "console/netlink/CMasterLink.h"

#include "platform/base/Format.h"

#include <cstring>

using mor::win::NetEventKind;

namespace {

// The longest either thread waits before it looks at its stop event again, should the wake-up sent
// by MasterNetClose be missed.
constexpr unsigned kReceiveWaitMs = 200;

// The command letters a slave may have the master's interface unit carry out: the operator
// commands of the serial command table, not the link's own answers, queries and downloads.
bool IsRelayableCommandLetter(char code) {
    // strchr also finds the terminating zero of its string, so without the first test a zero code
    // would count as relayable.
    return code != '\0' && std::strchr("UDLRIONFPCVudlriofnpcv#$7%.\\)EQ^", code) != nullptr;
}

} // namespace

CMasterLink::CMasterLink(NetLinkHost& host, SilenceTable& silence, MasterLinkTimings timings)
    : m_host(host), m_silence(silence), m_timings(timings) {
    // The default pause waits on the queue thread's own stop event, so a close cuts it short.
    // Before that thread has set m_queueStop there is nothing to wait on and the pause returns at
    // once.
    m_pause = [this](unsigned ms) {
        if (m_queueStop != nullptr) {
            m_queueStop->Wait(ms);
        }
    };
}

// After an explicit MasterNetClose this call finds neither a running master nor sessions and
// returns at once.
CMasterLink::~CMasterLink() {
    MasterNetClose();
}

void CMasterLink::SetPause(std::function<void(unsigned ms)> pause) {
    m_pause = std::move(pause);
}

int CMasterLink::ListenPort() const {
    return m_sessions ? m_sessions->ListenPort() : 0;
}

// Every failure leaves m_running at 0 and m_sessions empty, so the console goes on alone:
// StartMasterNetThreads, QueueAlarmForSlaves and BroadcastToSlaves then do nothing. The settings
// are read again on each call, and the slot tables are rebuilt from them.
mor::Result<void> CMasterLink::MasterNetInit() {
    m_running.store(0);
    const std::string standAlone = "Server Stand-Alone";
    m_clients = ReadNumberOfClients(m_host);
    // Slave k is the console whose id is '0' + k; its address is "Network"'s key of that id.
    // The sessions number their peers in the order given, which skips the ids without an
    // address: each slot keeps its own session number.
    std::vector<mor::win::NetPeer> peers;
    m_slotOfSession.clear();
    for (int k = 0; k < kMaxNetClients; ++k) {
        m_silence[static_cast<size_t>(k)].store(-1);
        m_live[static_cast<size_t>(k)].store(false);
        m_known[static_cast<size_t>(k)].store(false);
        m_sessionOfSlot[static_cast<size_t>(k)] = 0;
        m_misaddressed[static_cast<size_t>(k)].store(false);
        const std::string id(1, static_cast<char>('0' + k));
        const std::string address = m_host.ProfileText("Network", id);
        if (address.empty()) {
            continue;
        }
        // An id at or above NumberOfClients gets no session even if it has an address; the log
        // line tells the user why that slave is left out.
        if (k >= m_clients) {
            m_host.LogLine(mor::Format("Network: slave %s at %s is not accepted: NumberOfClients "
                                       "is %u, so the ids run from 0 to %u",
                                       id.c_str(), address.c_str(),
                                       static_cast<unsigned>(m_clients),
                                       static_cast<unsigned>(m_clients > 0 ? m_clients - 1 : 0)));
            continue;
        }
        peers.push_back({id[0], address});
        // Both directions are filled together. With addresses for ids 0 and 2 only,
        // m_slotOfSession is {0, 2} and m_sessionOfSlot is 1 for slot 0, 0 for slot 1 and 2 for
        // slot 2.
        m_slotOfSession.push_back(k);
        m_sessionOfSlot[static_cast<size_t>(k)] = static_cast<int>(m_slotOfSession.size());
    }

    mor::win::NetSessionSettings settings;
    settings.ownName = mor::win::MakeNetName(kMasterId);
    settings.frameTimeoutMs = m_timings.frameTimeoutMs;
    settings.waitingLimit = m_timings.waitingLimit;
    const int port = m_host.ProfileInt("Network", "ListenPort", -1);
    if (port < 0) {
        // Not set up as a server: the console runs as a standalone one.
        m_host.LogLine("Network: no ListenPort in section Network");
        m_host.AddEvent(standAlone);
        return mor::MakeError("no ListenPort set");
    }
    int code = mor::win::NRC_GOODRET;
    auto sessions = mor::win::NetSessions::Listen(settings, port, std::move(peers), code);
    if (!sessions) {
        if (code == mor::win::NRC_DUPNAME) {
            m_host.PostMessageBox("Korvane Network Server program is\t   \nalready running on "
                                  "another computer.\t   \nPlease use Korvane Network "
                                  "Client\t   \nprogram on this one.");
            m_host.PostMessageBox("Could not add Server name to the net");
        } else {
            m_host.PostMessageBox("Couldn't Add Local Name");
            m_host.PostMessageBox(mor::Format("Error %u", static_cast<unsigned>(code)));
        }
        m_host.LogLine("Network: " + sessions.error().message);
        m_host.AddEvent(standAlone);
        return sessions.error();
    }
    // From here on the sessions are open, so giving up below has to close them and reset the
    // pointer.
    m_sessions = std::move(sessions.value());

    m_serverName = m_host.ProfileText("Machine Decorated Name", std::string(1, kMasterId));
    if (m_serverName.empty()) {
        if (!m_host.AskYesNo("This computer is not setup for being a Server.\t\t\t\t\t\t\t\t\t\t\n"
                             "Continue anyway using default values?")) {
            m_host.AddEvent(standAlone);
            m_sessions->Close(mor::win::NetClose::Abort);
            m_sessions.reset();
            return mor::MakeError("not set up as the server");
        }
        m_serverName = "MASTER";
    }
    m_host.AddEvent("On-Line\tServer " + m_serverName.substr(0, 10));
    m_unitNames = ReadUnitNames(m_host, m_clients, "Client");
    m_sessionCount.store(1);
    // Set last, once names, tables and sessions are in place: this flag is what lets reports be
    // queued and the threads be started.
    m_running.store(1);
    m_host.LogLine("MASTERONLINE = TRUE;");
    return mor::Ok();
}

// A console running alone is no error here: nothing is started and the result is Ok.
mor::Result<void> CMasterLink::StartMasterNetThreads() {
    if (m_running.load() == 0) {
        return mor::Ok();
    }
    auto read = m_readThread.Start([this](mor::win::CEvent& stop) { MasterReadThread(stop); });
    if (!read) {
        m_host.PostMessageBox("Problems establishing Network communication");
        return read;
    }
    auto queue = m_queueThread.Start([this](mor::win::CEvent& stop) { AlarmQueueThread(stop); });
    if (!queue) {
        m_host.PostMessageBox("Problems establishing Network communication");
    }
    return queue;
}

// Sole reader of the sessions. An event whose session number maps to no slot is dropped, except
// that the default branch still records it under the name "Network".
void CMasterLink::MasterReadThread(mor::win::CEvent& stop) {
    while (!stop.IsSet()) {
        const mor::win::NetEvent event = m_sessions->Receive(kReceiveWaitMs);
        const int slot = SlotOfSession(event.lsn);
        const bool known = slot >= 0;
        switch (event.kind) {
        case NetEventKind::Message:
            if (known) {
                ApplySlaveReport(slot, event.payload);
            }
            break;
        case NetEventKind::SessionUp:
            if (known) {
                OnSlaveUp(slot);
            }
            break;
        case NetEventKind::SessionDown:
            if (known) {
                OnSlaveDown(slot);
            }
            break;
        default:
            RecordSessionTrouble(m_host, event, known ? UnitName(slot) : std::string("Network"));
            if (event.kind == NetEventKind::Undeliverable && known) {
                // The sessions hung up the slave that could not keep up.
                HangUpSlave(slot);
            }
            break;
        }
    }
}

// Session numbers start at 1, so the table index is lsn - 1; 0, negative numbers and numbers past
// the table give -1.
int CMasterLink::SlotOfSession(int lsn) const {
    return lsn >= 1 && lsn <= static_cast<int>(m_slotOfSession.size())
               ? m_slotOfSession[static_cast<size_t>(lsn - 1)]
               : -1;
}

void CMasterLink::OnSlaveUp(int slot) {
    // A new session may log one ignored message again.
    m_misaddressed[static_cast<size_t>(slot)].store(false);
    m_silence[static_cast<size_t>(slot)].store(0);
    m_known[static_cast<size_t>(slot)].store(true);
    // The same console calling again keeps its place and its count.
    if (!m_live[static_cast<size_t>(slot)].exchange(true)) {
        m_sessionCount.fetch_add(1);
        Record(slot, "\tOn-Line");
    }
}

// Can be reached both from the read thread and from a hang-up by the supervision. Whoever turns
// m_live from true to false does the bookkeeping; a later SessionDown for the same session finds
// false and changes nothing, so the count drops once.
void CMasterLink::OnSlaveDown(int slot) {
    if (m_live[static_cast<size_t>(slot)].exchange(false)) {
        m_silence[static_cast<size_t>(slot)].store(-1);
        m_sessionCount.fetch_sub(1);
        Record(slot, "\tOff-Line");
    }
}

void CMasterLink::Record(int slot, const char* text) {
    m_host.AddEvent(UnitName(slot) + text);
}

void CMasterLink::HangUpSlave(int slot) {
    if (slot < 0 || slot >= m_clients || !m_sessions) {
        return;
    }
    const int lsn = m_sessionOfSlot[static_cast<size_t>(slot)];
    // 0 marks a slot that was given no session, so there is nothing to hang up.
    if (lsn == 0) {
        return;
    }
    // Off line first: the slave may call again at once, and its return must find it so.
    OnSlaveDown(slot);
    m_sessions->HangUp(lsn);
}

// Marking a slave moves its counter from 40 or so straight to 1000, which keeps the event from
// repeating. Counting goes on from there, so the hang-up at 1200 comes about 200 ticks after the
// mark, some 240 after the last message, not 1200. Slots at -1 match neither branch.
void CMasterLink::SuperviseSilence() {
    for (int k = 0; k < m_clients; ++k) {
        std::atomic<int>& silence = m_silence[static_cast<size_t>(k)];
        int ticks = silence.load();
        if (ticks >= kHangUpTicks) {
            HangUpSlave(k);
        } else if (ticks >= kNotRespondingTicks && ticks < kNotRespondingMark &&
                   silence.compare_exchange_strong(ticks, kNotRespondingMark)) {
            Record(k, "\tnot responding");
        }
    }
}

std::vector<std::string> CMasterLink::ConnectedSlaveNames() const {
    std::vector<std::string> names;
    for (int k = 0; k < m_clients; ++k) {
        if (m_live[static_cast<size_t>(k)].load()) {
            names.push_back(UnitName(k));
        }
    }
    return names;
}

void CMasterLink::ListConnectedSlaves() {
    m_host.ShowNetworkUsers(ConnectedSlaveNames());
}

// Checks run from the form of the message to its sender and then to its code. A message that fails
// the first two is ignored and does not touch the silence counter.
void CMasterLink::ApplySlaveReport(int slot, const mor::win::NetPayload& bytes) {
    if (slot < 0 || slot >= m_clients) {
        return;
    }
    const auto message = DecodeNetMessage(bytes);
    if (!message) {
        IgnoreSlaveMessage(slot, "does not begin with '~'");
        return;
    }
    if (message->sender == kNetMessageMark) {
        // A slave's command for the master's interface unit, through the send queue.
        if (m_live[static_cast<size_t>(slot)].load() && IsRelayableCommandLetter(message->code)) {
            // The code replaces the 'u' at index 3: code 'R' queues "000R31~". This path returns
            // before the silence counter is reset, so a relayed command does not count as a sign
            // of life.
            std::string command = "000u31~";
            command[3] = message->code;
            m_host.QueueSerialCommand(command);
        }
        return;
    }
    // A slave speaks for itself only.
    if (message->sender != '0' + slot) {
        IgnoreSlaveMessage(slot, mor::Format("names the sender id '%c'", message->sender));
        return;
    }
    std::atomic<int>& silence = m_silence[static_cast<size_t>(slot)];
    // A counter at the mark or above means "not responding" was recorded, so this event closes
    // that one. It has to be tested before the counter goes back to 0.
    if (silence.load() >= kNotRespondingMark) {
        Record(slot, "\tOK");
    }
    // Done before the code is looked at, so a message with an unknown code also shows that the
    // slave is alive.
    silence.store(0);

    const int number = message->value;
    switch (message->code) {
    case 'A':
        if (!mor::devices::AlarmStateTable::Holds(number)) {
            return;
        }
        // The other slaves get the acknowledge with the original sender id, so they can name the
        // console it came from. The sending slot is left out, having made the acknowledge itself.
        // A number outside the alarm table has already been dropped and reaches nobody.
        BroadcastToSlaves(message->value, 'A', message->sender, slot);
        ApplyRemoteAcknowledge(m_host, AckForm::Master, number, UnitName(slot));
        return;
    case 'S':
        LogSlaveAlarmAction(number, slot, " Shunted.\t");
        return;
    case 'a':
        LogSlaveAlarmAction(number, slot, " Armed.\t");
        return;
    case 's':
        LogSlaveAlarmAction(number, slot, " Standbyed.\t");
        return;
    default:
        break;
    }
    static constexpr struct {
        char code;
        const char* text;
    } kReports[] = {
        {'B', "Serial Link Breach\t"},
        {'C', "Station Closed\t"},
        {'D', "Cleared all alarms\t"},
        {'G', "Guard mode\t"},
        {'H', "Ignore Serial Link Breaches\t"},
        {'L', "Login\t"},
        {'P', "Programming mode\t"},
        {'b', "Serial Link OK\t"},
        {'h', "Watch Serial Link Breaches\t"},
        {'l', "Logout\t"},
    };
    // A code in neither the switch nor this table records nothing.
    for (const auto& report : kReports) {
        if (report.code == message->code) {
            m_host.AddEvent(report.text + UnitName(slot));
            return;
        }
    }
}

void CMasterLink::IgnoreSlaveMessage(int slot, const std::string& why) {
    // Once per session: a slave set up wrongly would fill the log with every keep-alive.
    if (m_misaddressed[static_cast<size_t>(slot)].exchange(true)) {
        return;
    }
    m_host.LogLine(mor::Format("Network: message from slave %c (%s) ignored: it ",
                               static_cast<char>('0' + slot), UnitName(slot).c_str()) +
                   why + "; further ones of this session are ignored unlogged");
}

// An alarm site is looked for before an access point, so a number used by both is recorded as an
// alarm. Number 12 shunted gives "ALARM 12 Shunted." or "Access 12 Shunted.", then a tab, the
// first line of the description and the unit name; if neither is found, the text is "ALARM 12"
// with "Invalid Site".
void CMasterLink::LogSlaveAlarmAction(int number, int slot, const char* action) {
    const auto sites = m_host.SiteSnapshot();
    const auto n = static_cast<unsigned>(number);
    std::string text = mor::Format("ALARM %u", n);
    std::string name = "Invalid Site";
    if (const auto* alarm = sites->FindAlarmSite(number)) {
        name = FirstLineOf(alarm->description);
    } else if (const auto* point = sites->FindAccessPoint(number)) {
        text = mor::Format("Access %u", n);
        name = FirstLineOf(point->description);
    }
    m_host.AddEvent(text + action + name + UnitName(slot));
}

void CMasterLink::BroadcastToSlaves(uint16_t value, char code, char sender, int except) {
    if (m_running.load() == 0 || !m_sessions) {
        return;
    }
    NetMessage message;
    message.sender = sender;
    message.code = code;
    message.value = value;
    const mor::win::NetPayload bytes = EncodeNetMessage(message);
    // The read thread (relayed acknowledges) and the queue thread both broadcast. Holding the lock
    // through Send puts one whole broadcast before the other, so the slaves get them in the same
    // order.
    std::lock_guard guard(m_broadcastLock);
    std::array<int, kMaxNetClients> sessions{};
    size_t count = 0;
    for (int k = 0; k < m_clients && k < kMaxNetClients; ++k) {
        const int lsn = m_sessionOfSlot[static_cast<size_t>(k)];
        if (k != except && lsn != 0 && m_known[static_cast<size_t>(k)].load()) {
            sessions[count++] = lsn;
        }
    }
    // Queued for all at once: one wake-up of the session pump per report, not per slave.
    if (count > 0) {
        m_sessions->Send(std::span<const int>(sessions.data(), count), bytes);
    }
}

void CMasterLink::QueueAlarmForSlaves(int number, char code) {
    if (m_running.load() == 0) {
        return;
    }
    {
        std::lock_guard guard(m_queueLock);
        // Packs code and number into one word: 'V' (0x56) with number 300 (0x012C) becomes
        // 0x0056012C. The cast to unsigned char keeps a negative char from setting the bits above
        // the code, and a number over 65535 keeps just its low 16 bits.
        m_queue.push_back((static_cast<uint32_t>(static_cast<unsigned char>(code)) << 16) |
                          (static_cast<uint32_t>(number) & 0xFFFF));
    }
    // Notified after the lock is released, so the woken thread does not have to wait for it.
    m_queueChanged.notify_one();
}

std::vector<uint32_t> CMasterLink::AlarmQueueEntries() const {
    std::lock_guard guard(m_queueLock);
    return {m_queue.begin(), m_queue.end()};
}

// Takes one entry at a time in the order queued. A stop leaves the remaining entries in the queue
// unsent.
void CMasterLink::AlarmQueueThread(mor::win::CEvent& stop) {
    m_queueStop = &stop;
    while (!stop.IsSet()) {
        uint32_t entry = 0;
        size_t left = 0;
        {
            std::unique_lock guard(m_queueLock);
            // MasterNetClose notifies without holding m_queueLock, so its wake-up can fall between
            // the test and the wait; the timeout then ends the wait.
            m_queueChanged.wait_for(guard, std::chrono::milliseconds(kReceiveWaitMs),
                                    [&] { return !m_queue.empty() || stop.IsSet(); });
            if (m_queue.empty() || stop.IsSet()) {
                continue;
            }
            // The entry is taken out under the lock but sent after it is released, so a caller
            // queueing a report never waits for a broadcast.
            entry = m_queue.front();
            m_queue.pop_front();
            left = m_queue.size();
        }
        const auto code = static_cast<char>((entry >> 16) & 0xFF);
        BroadcastToSlaves(static_cast<uint16_t>(entry & 0xFFFF), code, kMasterId, -1);
        m_host.LogLine(mor::Format("alarm queue length %u", static_cast<unsigned>(left)));
        // left is the number still waiting after this entry was removed. With "Test" at 50, 4 to 9
        // left pause 50 ms and 10 or more pause 100 ms; fewer than 4, or a "Test" of 0 or less,
        // give no pause.
        if (code == 'V' && left >= 4) {
            const int test = m_host.ProfileInt("Settings", "Test", 0);
            if (test > 0) {
                m_pause(static_cast<unsigned>(left > 9 ? 2 * test : test));
            }
        }
    }
}

// Must not be called from the read or the queue thread, because it waits without limit for both to
// end. Clearing m_running first stops new reports from being queued and broadcast while the
// threads wind down.
void CMasterLink::MasterNetClose(mor::win::NetClose how) {
    if (m_running.exchange(0) == 0 && !m_sessions) {
        return;
    }
    m_readThread.RequestStop();
    m_queueThread.RequestStop();
    m_queueChanged.notify_all();
    if (m_sessions) {
        // Ends a Receive in progress, so the read thread sees its stop event without waiting out
        // the timeout.
        m_sessions->WakeReceiver();
    }
    m_readThread.Join(mor::win::kInfiniteMs);
    m_queueThread.Join(mor::win::kInfiniteMs);
    m_queueStop = nullptr;
    // Only after both joins: the threads use m_sessions without a lock, and resetting it earlier
    // would pull it from under them.
    if (m_sessions) {
        m_sessions->Close(how);
        m_sessions.reset();
        m_host.LogLine(" Master Name Removed");
    }
    // Back to the state of a master without slaves. No "Off-Line" events are recorded for a close.
    for (int k = 0; k < kMaxNetClients; ++k) {
        m_live[static_cast<size_t>(k)].store(false);
        m_silence[static_cast<size_t>(k)].store(-1);
    }
    m_sessionCount.store(1);
}
