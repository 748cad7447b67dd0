#pragma once
// NetBIOS-style sessions over TCP between the consoles of one site. The listener (the master)
// accepts a peer only under an id it was configured with and only from that id's address;
// the caller (a slave) calls the listener and, after a break, calls again, waiting longer
// each time. A session outlives its connections: messages stay queued until the peer
// acknowledges them, both sides resend what is unacknowledged when a connection resumes the
// session, and a receiver drops what it has delivered already, so nothing is lost or doubled.
// Datagrams (keep-alives) are neither queued nor acknowledged.
//
// One pump thread owns the sockets. Send never waits for the network; the link's own thread
// takes what happens (messages, sessions up and down, log lines) from Receive, as a NetBIOS
// receive returns with its code.

#include "platform/base/Result.h"
#include "platform/win/NetFrame.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace mor::win {

// NetBIOS return codes kept by the sessions.
inline constexpr int NRC_GOODRET = 0;
inline constexpr int NRC_SNUMOUT = 8;  // no such session
inline constexpr int NRC_SCLOSED = 10; // the peer hung up
inline constexpr int NRC_NOCALL = 20;  // nobody answered the call
inline constexpr int NRC_DUPNAME = 22; // the name (the listen port) is taken
inline constexpr int NRC_SABORT = 24;  // the session ended abnormally
inline constexpr int NRC_SYSTEM = 64;  // the system refused (socket, address)

struct NetSessionSettings {
    NetName ownName{};
    uint64_t startStamp = 0;        // this run of the program; 0: taken from the clock
    unsigned frameTimeoutMs = 3000; // a hello awaited or a frame begun longer ends the link
    unsigned callTimeoutMs = 3000;  // one call (connect and hello)
    unsigned redialFirstMs = 100;   // the first call again after a break
    unsigned redialMaxMs = 5000;    // the longest wait between calls
    size_t waitingLimit = 20000;    // unacknowledged messages kept for one peer
};

// The wait before the next call after a failed call or a break: the first wait after a
// session, then twice the last, never more than the longest.
unsigned NextRedialWaitMs(unsigned lastWaitMs, const NetSessionSettings& settings);

// A peer the listener accepts: its id character and the address it must call from.
struct NetPeer {
    char id = 0;
    std::string address;
};

enum class NetEventKind {
    None = 0,      // Receive timed out or was woken
    Message,       // a message from the session's peer
    SessionUp,     // a connection (re)established the session
    SessionDown,   // the connection ended: returnCode 10 (hung up) or 24 (abnormal)
    Undeliverable, // count messages dropped: the peer could not keep up
    Lost,          // count messages the peer dropped before sending
    Log,           // text: a refused or misbehaving connection
};

struct NetEvent {
    NetEventKind kind = NetEventKind::None;
    int lsn = 0; // the session number: 1 for the caller, the peer's place + 1 for the listener
    int returnCode = NRC_GOODRET;
    NetPayload payload{};
    size_t count = 0;
    std::string text;
};

enum class NetClose {
    None = 0,
    HangUp, // peers are told (their receive returns 10)
    Abort,  // connections just drop, as when the program dies (24)
};

class NetSessions {
public:
    ~NetSessions();
    NetSessions(const NetSessions&) = delete;
    NetSessions& operator=(const NetSessions&) = delete;

    // The listener on `port` (0: any free port, see ListenPort). NRC_DUPNAME when the port
    // is taken; NRC_SYSTEM with the reason for other failures.
    static Result<std::unique_ptr<NetSessions>> Listen(const NetSessionSettings& settings, int port,
                                                       std::vector<NetPeer> peers, int& returnCode);
    // The caller: starts calling `host`:`port` at once and keeps the session up until Close.
    static Result<std::unique_ptr<NetSessions>> Call(const NetSessionSettings& settings,
                                                     std::string host, int port);

    // Caller: waits at most `timeoutMs` for the session; NRC_GOODRET when it is up, else
    // NRC_NOCALL once a call has failed (the calls go on).
    int WaitForCall(unsigned timeoutMs);
    // Caller: the next call now, with the shortest wait again.
    void Redial();
    int ListenPort() const;

    // Queues one message; never waits. NRC_SNUMOUT for an unknown session number.
    int Send(int lsn, const NetPayload& payload);
    // The same message to each of `lsns`, queued at once with one wake-up of the pump;
    // NRC_SNUMOUT when one of them is unknown (the others are queued).
    int Send(std::span<const int> lsns, const NetPayload& payload);
    // Sends one datagram if the session is connected now; NRC_SABORT when it is not.
    int SendDatagram(int lsn, const NetPayload& payload);
    bool IsUp(int lsn) const;
    size_t Waiting(int lsn) const;

    // The next event, waiting at most `timeoutMs`.
    NetEvent Receive(unsigned timeoutMs);
    // Makes a waiting Receive return None at once.
    void WakeReceiver();
    // Ends the current connection of a session and tells the peer; the session's queue is
    // kept for a later connection.
    void HangUp(int lsn);
    // Stops the pump and closes every connection; the pump thread is joined.
    void Close(NetClose how);

private:
    class Pump;
    explicit NetSessions(std::unique_ptr<Pump> pump);
    std::unique_ptr<Pump> m_pump;
};

} // namespace mor::win
