#pragma once
// The slave console's session with its master. It reports the operator's actions and the
// serial link's state as NetMessages and applies what the master sends: relayed point reports,
// module reports, guard and programming mode, and acknowledges made on other consoles.
//
// Reports never wait and are never dropped: while the master cannot be reached they stay
// queued in the session and go out, once each, when it comes back. The session calls the
// master again by itself after a break, waiting longer each time; the receive thread applies
// the master's messages and tells the console of every change of the link through the host.

#include "console/netlink/NetLinkHost.h"
#include "console/netlink/NetMessage.h"
#include "platform/win/NetSessions.h"
#include "platform/win/WorkerThread.h"

#include <atomic>
#include <memory>
#include <string>

struct SlaveLinkTimings {
    unsigned callTimeoutMs = 3000; // the first call at start-up and a reconnect
    unsigned redialFirstMs = 250;
    unsigned redialMaxMs = 8000;
    unsigned frameTimeoutMs = 5000;
};

class CSlaveLink {
public:
    // `linkUp` is the console's flag of the session (MasterLinkUp).
    CSlaveLink(NetLinkHost& host, std::atomic<int>& linkUp, SlaveLinkTimings timings = {});
    ~CSlaveLink();
    CSlaveLink(const CSlaveLink&) = delete;
    CSlaveLink& operator=(const CSlaveLink&) = delete;

    // Start-up, GUI thread.
    void SlaveNetConnect();
    mor::Result<void> StartSlaveNetThread();
    // Command 32784 "Reconnect Net/List Slaves", GUI thread.
    void ReconnectToServer();
    // Exit: wakes the receive thread, joins it and hangs up.
    void SlaveNetClose();

    // Any thread; never waits.
    void SendToMaster(char code, int value, int senderFlag);
    void SendKeepAliveToMaster();

    // The serial frame dispatcher's answer to a test frame: "0S?>00~", S '0' while connected
    // and '1' when not, ? the own id + 1.
    std::string SerialTestReply() const;
    char OwnId() const { return m_ownId.load(); }
    std::string OwnDecoratedName() const;
    int NumberOfClients() const { return m_clients; }
    bool NetNameAdded() const { return m_nameAdded.load() != 0; }

    // Receive thread (public for the tests of the message handling): one message from the
    // master.
    void HandleMasterCommand(const mor::win::NetPayload& bytes);

private:
    void SlaveReceiveThread(mor::win::CEvent& stop);
    void OnSessionUp();
    void OnSessionDown(int returnCode);
    void ReadNames();
    std::string ConsoleName(char sender) const;

    NetLinkHost& m_host;
    std::atomic<int>& m_linkUp;
    const SlaveLinkTimings m_timings;
    std::unique_ptr<mor::win::NetSessions> m_sessions;
    mor::win::WorkerThread m_receiveThread;
    std::atomic<int> m_nameAdded{0};
    std::atomic<char> m_ownId{'1'};
    std::atomic<char> m_testReplyState{'0'};
    int m_clients = 4;
    // Written on the GUI thread before the receive thread starts (and on a reconnect, while
    // the thread reads them under the lock).
    mutable std::mutex m_namesLock;
    std::array<std::string, kMaxNetClients> m_unitNames;
    std::string m_ownDecoratedName;
};
