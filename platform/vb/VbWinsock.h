#pragma once
// The TCP sockets control of the form kit: connect to a host, listen and accept, send and
// receive bytes, all without blocking the GUI thread. What happens comes back as events on the
// GUI loop (Connect, DataArrival, Close, ConnectionRequest, SendComplete, Error), raised from
// the event loop or a message-pumping wait, never from inside the call that caused it. Error
// numbers are those of the Windows Sockets control (10053 aborted, 10054 reset, 10061 refused,
// 10048 address in use, ...). Host names are looked up on a thread of their own.
// With Protocol UDP the control binds a local port instead (Bind), sends one datagram per
// SendData to RemoteHost:RemotePort, and raises one DataArrival per datagram received, with
// RemoteHostIP set to its sender.

#include "platform/vb/VbError.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mor::afx {
class DescriptorWatch;
}

namespace mor::vb {

enum class VbSocketState : int16_t {
    Closed = 0,
    Open = 1,
    Listening = 2,
    ConnectionPending = 3,
    ResolvingHost = 4,
    HostResolved = 5,
    Connecting = 6,
    Connected = 7,
    Closing = 8, // the peer closed
    Error = 9,
};

enum class VbProtocol : int16_t {
    TCP = 0,
    UDP = 1,
};

class VbWinsock {
public:
    VbWinsock();
    ~VbWinsock();
    VbWinsock(const VbWinsock&) = delete;
    VbWinsock& operator=(const VbWinsock&) = delete;

    // Properties.
    VbProtocol Protocol = VbProtocol::TCP;
    std::string RemoteHost;
    int32_t RemotePort = 0;
    int32_t LocalPort = 0;
    VbSocketState State() const { return m_state; }
    // The peer's address once connected (or of the accepted connection); with UDP, the sender
    // of the datagram last arrived.
    std::string RemoteHostIP() const { return m_remoteHostIp; }

    // Methods; each gives the run-time error it raised (ok() when none).
    VbError Connect();
    VbError Listen();
    // Takes over a connection offered by ConnectionRequest of a listening control.
    VbError Accept(int32_t requestID);
    // Where a connection offered by ConnectionRequest and not yet taken comes from; empty when
    // no such connection is on offer.
    static std::string OfferedAddress(int32_t requestID);
    // Queues the bytes; SendComplete follows once every byte queued has gone out.
    VbError SendData(std::span<const uint8_t> bytes);
    // As SendData of the pieces one after the other, given to the system in one call where
    // nothing waits before them: a header and the bytes it heads go out without being copied
    // together, and only what the system does not take at once is kept.
    VbError SendPieces(std::span<const std::span<const uint8_t>> pieces);
    // Bytes queued by the sends that the system has not taken yet.
    size_t BytesQueued() const;
    // Every byte received and not taken yet; with UDP, the datagram that DataArrival told of.
    std::vector<uint8_t> GetData();
    // As GetData, into the first bytes of `into`, whose room takes the next bytes received: a
    // stream read in big pieces is neither given fresh memory nor cleared for every piece. The
    // number of bytes taken; what follows them in `into` is room, not data.
    size_t TakeData(std::vector<uint8_t>& into);
    // UDP: binds `localPort` (0: any free one) at the listen address, shared with every other
    // socket of the machine that binds the same port the same way; broadcasts may be sent.
    // SendData binds on its own when nothing was bound yet.
    VbError Bind(int32_t localPort = 0);
    void Close();

    // Events.
    std::function<void()> onConnect;
    std::function<void()> onClose;
    std::function<void(int32_t bytesTotal)> onDataArrival;
    // Asked before a read when every byte received was taken: memory the next bytes go
    // straight into (the rest of a big payload a reader has open), or nothing for the control's
    // own room. Bytes read there are told by onReceivedIntoRoom, not DataArrival.
    std::function<std::span<uint8_t>()> onRoomForNext;
    std::function<void(size_t bytes)> onReceivedIntoRoom;
    std::function<void(int32_t requestID)> onConnectionRequest;
    std::function<void()> onSendComplete;
    std::function<void(int32_t bytesSent, int32_t bytesRemaining)> onSendProgress;
    std::function<void(int number, const std::string& description)> onError;

    // Where every control of this thread listens: "0.0.0.0" (all addresses) unless set, so
    // tests running side by side each take their own 127.0.0.N.
    static void SetListenAddress(std::string address);
    static std::string ListenAddress();
    // Where this thread's broadcasts go: "255.255.255.255" unless set (tests use
    // "127.255.255.255", which the sockets bound to the wildcard on the port all hear).
    static void SetBroadcastAddress(std::string address);
    static std::string BroadcastAddress();

    // Bytes this thread's controls have sent and received, for tests that wait for a peer.
    static uint64_t BytesSentOnThread();
    static uint64_t BytesReceivedOnThread();
    // Whether a control of this thread is still connecting or looking up a name.
    static int ConnectsPendingOnThread();

private:
    struct Lookup;
    void Watch(int fd);
    void Release(VbSocketState state);
    void OnReadable();
    void OnDatagrams();
    // DataArrival for the bytes held; false when the control is gone or no longer connected.
    bool TellArrival();
    VbError SendDatagram(std::span<const uint8_t> bytes);
    void OnWritable();
    void ConnectTo(uint32_t address);
    void ConnectFinished();
    void Fail(int errnoValue);
    void SendPending(bool fromLoop);
    // Sends the pieces without queueing them: the bytes the system took, or nothing once the
    // send failed (told as the Error event).
    std::optional<size_t> SendDirect(std::span<const std::span<const uint8_t>> pieces);
    // Runs an event handler; false when the control was destroyed by it.
    template <class F>
    bool RaiseEvent(F&& raise);
    void SetState(VbSocketState state);
    // Connecting or looking up, with an answer still to come.
    bool Pending() const;

    int m_fd = -1;
    VbSocketState m_state = VbSocketState::Closed;
    std::unique_ptr<afx::DescriptorWatch> m_watch;
    std::shared_ptr<Lookup> m_lookup;
    std::string m_remoteHostIp;
    // The bytes received and not taken are the first m_incomingBytes; the rest is room for
    // more, kept without being cleared for each read.
    std::vector<uint8_t> m_incoming;
    size_t m_incomingBytes = 0;
    // The bytes queued and not sent are those from m_outgoingFrom on.
    std::vector<uint8_t> m_outgoing;
    size_t m_outgoingFrom = 0;
    bool m_sendCompletePending = false;
    int m_connectErrno = 0;
    bool m_heldPending = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

template <class F>
bool VbWinsock::RaiseEvent(F&& raise) {
    const std::weak_ptr<bool> alive = m_alive;
    raise();
    return !alive.expired();
}

} // namespace mor::vb
