#pragma once
// The master console's side of the network: it accepts its slaves, records their reports as
// events, relays the interface unit's reports and its own acknowledges to every slave, relays
// an acknowledge made on one slave to the others, and hangs up slaves that stay silent.
//
// Every slave has its own queue in the session layer: a slave that is away or slow never
// makes another miss a message, and one that cannot keep up at all is hung up and its lost
// messages counted in an event. Three threads: the session pump (listen and read), the read
// thread that applies the slaves' messages, and the alarm-queue thread that broadcasts the
// master's reports with the "Test" pacing. None of them touches a window.

#include "console/netlink/NetLinkHost.h"
#include "console/netlink/NetMessage.h"
#include "platform/win/NetSessions.h"
#include "platform/win/WorkerThread.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct MasterLinkTimings {
    unsigned frameTimeoutMs = 5000;
    size_t waitingLimit = 20000; // messages kept for one slave before it counts as stuck
};

class CMasterLink {
public:
    // The silence counters the console's view timer counts up (SlaveSilenceTicks): -1 for a
    // slot without a connected slave.
    using SilenceTable = std::array<std::atomic<int>, kMaxNetClients>;
    static constexpr int kNotRespondingTicks = 40;
    static constexpr int kNotRespondingMark = 1000;
    static constexpr int kHangUpTicks = 1200;

    CMasterLink(NetLinkHost& host, SilenceTable& silence, MasterLinkTimings timings = {});
    ~CMasterLink();
    CMasterLink(const CMasterLink&) = delete;
    CMasterLink& operator=(const CMasterLink&) = delete;

    // Start-up, GUI thread.
    mor::Result<void> MasterNetInit();
    mor::Result<void> StartMasterNetThreads();
    // Exit: stops and joins the threads, hangs up every slave (Abort: drops the connections
    // as a master that dies does).
    void MasterNetClose(mor::win::NetClose how = mor::win::NetClose::HangUp);
    bool MasterRunning() const { return m_running.load() != 0; }
    // The port the master listens on (ListenPort 0 picks a free one).
    int ListenPort() const;

    // Any thread: one report for every slave; only while the master runs. The serial link
    // queues its P, Q, S, U, V and W reports; the console its acknowledges ('A'), never its
    // shunts (a slave would take an 'S' for trouble).
    void QueueAlarmForSlaves(int number, char code);
    std::vector<uint32_t> AlarmQueueEntries() const;

    // Ends one slave's session (the silence supervision, a slave that cannot keep up).
    void HangUpSlave(int slot);
    // The idle pass's look at the silence counters: "\tnot responding" once from 40 ticks,
    // hung up from 1200.
    void SuperviseSilence();
    // Command 32784: the names of the connected slaves, in the "Network Users" list.
    void ListConnectedSlaves();
    std::vector<std::string> ConnectedSlaveNames() const;
    int SessionCount() const { return m_sessionCount.load(); }
    int NumberOfClients() const { return m_clients; }

    // The queue thread's pause after a 'V' (a test replaces it to count the pauses).
    void SetPause(std::function<void(unsigned ms)> pause);

    // Read thread (public for the tests of the decoding): one message from slave `slot`.
    void ApplySlaveReport(int slot, const mor::win::NetPayload& bytes);

private:
    void MasterReadThread(mor::win::CEvent& stop);
    void AlarmQueueThread(mor::win::CEvent& stop);
    void OnSlaveUp(int slot);
    void OnSlaveDown(int slot);
    // One message to every slave that has called in this run but `except` (-1: none); a
    // slave away now gets it when it is back.
    void BroadcastToSlaves(uint16_t value, char code, char sender, int except);
    void LogSlaveAlarmAction(int number, int slot, const char* action);
    // The slave of a session number, -1 for none.
    int SlotOfSession(int lsn) const;
    // Logs why a message of slave `slot` is not applied.
    void IgnoreSlaveMessage(int slot, const std::string& why);
    void Record(int slot, const char* text);
    const std::string& UnitName(int slot) const { return m_unitNames[static_cast<size_t>(slot)]; }

    NetLinkHost& m_host;
    SilenceTable& m_silence;
    const MasterLinkTimings m_timings;
    std::unique_ptr<mor::win::NetSessions> m_sessions;
    mor::win::WorkerThread m_readThread;
    mor::win::WorkerThread m_queueThread;
    std::atomic<int> m_running{0};
    int m_clients = 4;
    std::array<std::string, kMaxNetClients> m_unitNames;
    std::string m_serverName;
    // Whether slot k has a live session; counted in SessionCount (1 + the live ones).
    std::array<std::atomic<bool>, kMaxNetClients> m_live{};
    // Whether slave k has called in this run: its reports are kept for it while it is away
    // (cut off, hung up for silence) and it gets them when it is back.
    std::array<std::atomic<bool>, kMaxNetClients> m_known{};
    std::atomic<int> m_sessionCount{1};
    // Session number (1 up) of each slot, 0 for a slot without an address, and back; set
    // before the threads start.
    std::array<int, kMaxNetClients> m_sessionOfSlot{};
    std::vector<int> m_slotOfSession;
    // Whether an ignored message of slot k was logged in its present session.
    std::array<std::atomic<bool>, kMaxNetClients> m_misaddressed{};

    mutable std::mutex m_queueLock; // AlarmQueueLock
    std::condition_variable m_queueChanged;
    std::deque<uint32_t> m_queue;
    std::mutex m_broadcastLock; // BroadcastLock: one broadcast at a time, in order
    std::function<void(unsigned ms)> m_pause;
    mor::win::CEvent* m_queueStop = nullptr;
};
