#include "platform/vb/VbWinsock.h"

#include "platform/afx/DescriptorWatch.h"
#include "platform/win/SocketErrors.h"
#include "platform/win/SysCalls.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace mor::vb {

namespace {

// Reads at most this much in one readiness pass, so one busy socket cannot hold the loop.
constexpr size_t kReadChunk = 64 * 1024;
constexpr size_t kReadPerPass = 4 * 1024 * 1024;
constexpr int kListenBacklog = 8;

struct ThreadSockets {
    std::string listenAddress = "0.0.0.0";
    std::string broadcastAddress = "255.255.255.255";
    uint64_t sent = 0;
    uint64_t received = 0;
    int connectsPending = 0;
    // Connections offered by ConnectionRequest and not yet taken by Accept, with the address
    // each comes from.
    std::map<int, std::string> offered;
};
ThreadSockets& Sockets() {
    thread_local ThreadSockets sockets;
    return sockets;
}

bool CountsAsPending(VbSocketState state) {
    return state == VbSocketState::ResolvingHost || state == VbSocketState::HostResolved ||
           state == VbSocketState::Connecting;
}

VbError SocketError(int number) {
    return VbError{number, win::WinsockErrorText(number)};
}

} // namespace

// A name being looked up on a thread of its own: the thread writes the answer and wakes the
// GUI loop through a pipe. Whoever lets go last (the control or the thread) closes the pipe.
struct VbWinsock::Lookup {
    std::mutex lock;
    Result<uint32_t> answer = MakeError("not looked up");
    int pipe[2] = {-1, -1};
    std::unique_ptr<afx::DescriptorWatch> watch;
    ~Lookup() {
        watch.reset();
        for (int fd : pipe) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
};

VbWinsock::VbWinsock() = default;

VbWinsock::~VbWinsock() {
    m_alive.reset();
    Release(VbSocketState::Closed);
}

void VbWinsock::SetListenAddress(std::string address) {
    Sockets().listenAddress = address.empty() ? "0.0.0.0" : std::move(address);
}

std::string VbWinsock::ListenAddress() {
    return Sockets().listenAddress;
}

void VbWinsock::SetBroadcastAddress(std::string address) {
    Sockets().broadcastAddress = address.empty() ? "255.255.255.255" : std::move(address);
}

std::string VbWinsock::BroadcastAddress() {
    return Sockets().broadcastAddress;
}

uint64_t VbWinsock::BytesSentOnThread() {
    return Sockets().sent;
}

uint64_t VbWinsock::BytesReceivedOnThread() {
    return Sockets().received;
}

int VbWinsock::ConnectsPendingOnThread() {
    return Sockets().connectsPending;
}

bool VbWinsock::Pending() const {
    return CountsAsPending(m_state) && !m_heldPending;
}

void VbWinsock::SetState(VbSocketState state) {
    const bool before = Pending();
    m_state = state;
    if (state != VbSocketState::Connecting) {
        m_heldPending = false;
    }
    Sockets().connectsPending += int(Pending()) - int(before);
}

void VbWinsock::Watch(int fd) {
    m_fd = fd;
    m_watch = std::make_unique<afx::DescriptorWatch>(
        fd, [this] { OnReadable(); }, [this] { OnWritable(); });
}

void VbWinsock::Release(VbSocketState state) {
    m_watch.reset(); // before the descriptor goes
    if (m_fd >= 0) {
        win::Sys().close(m_fd);
        m_fd = -1;
    }
    if (m_lookup) {
        std::lock_guard guard(m_lookup->lock);
        m_lookup->watch.reset();
    }
    m_lookup.reset();
    m_outgoing.clear();
    m_outgoingFrom = 0;
    m_sendCompletePending = false;
    SetState(state);
}

void VbWinsock::Close() {
    m_incoming.clear();
    m_incomingBytes = 0;
    m_remoteHostIp.clear();
    Release(VbSocketState::Closed);
}

VbError VbWinsock::Connect() {
    if (m_state != VbSocketState::Closed || Protocol != VbProtocol::TCP) {
        return SocketError(win::kSckBadState);
    }
    if (RemotePort <= 0 || RemotePort > 65535) {
        return VbError{vbErrInvalidCall, "Invalid argument"};
    }
    m_incoming.clear();
    m_incomingBytes = 0;
    if (std::optional<uint32_t> address = win::ParseIpv4(RemoteHost)) {
        ConnectTo(*address);
        return {};
    }
    // A name: looked up off the GUI thread, the answer wakes the loop.
    auto lookup = std::make_shared<Lookup>();
    if (::pipe2(lookup->pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return SocketError(win::WinsockErrorOf(errno));
    }
    m_lookup = lookup;
    SetState(VbSocketState::ResolvingHost);
    lookup->watch = std::make_unique<afx::DescriptorWatch>(
        lookup->pipe[0],
        [this, weak = std::weak_ptr<Lookup>(lookup)] {
            std::shared_ptr<Lookup> done = weak.lock();
            if (!done || done != m_lookup) {
                return;
            }
            Result<uint32_t> answer = MakeError("");
            {
                std::lock_guard guard(done->lock);
                answer = done->answer;
                done->watch.reset();
            }
            m_lookup.reset();
            if (!answer) {
                SetState(VbSocketState::Error);
                RaiseEvent([&] {
                    if (onError) {
                        onError(win::kWsaHostNotFound,
                                win::WinsockErrorText(win::kWsaHostNotFound));
                    }
                });
                return;
            }
            SetState(VbSocketState::HostResolved);
            ConnectTo(answer.value());
        },
        [] {});
    lookup->watch->WatchRead(true);
    std::thread([lookup, host = RemoteHost] {
        Result<uint32_t> answer = win::ResolveIpv4(host);
        std::lock_guard guard(lookup->lock);
        lookup->answer = std::move(answer);
        const char wake = 1;
        (void)!::write(lookup->pipe[1], &wake, 1);
    }).detach();
    return {};
}

void VbWinsock::ConnectTo(uint32_t address) {
    const int fd = win::Sys().socket();
    if (fd < 0) {
        Fail(errno);
        return;
    }
    Watch(fd);
    SetState(VbSocketState::Connecting);
    m_remoteHostIp = win::Ipv4Text(address);
    if (win::Sys().connect(fd, address, uint16_t(RemotePort)) != 0 && errno != EINPROGRESS) {
        // Told as the Error event from the loop, as a refusal that takes a round trip is.
        m_connectErrno = errno;
    }
    m_watch->WatchWrite(true);
}

void VbWinsock::ConnectFinished() {
    int error = m_connectErrno != 0 ? m_connectErrno : win::PendingSocketError(m_fd);
    m_connectErrno = 0;
    if (error != 0) {
        Fail(error);
        return;
    }
    if (!win::HasPeer(m_fd)) {
        // No answer yet, and none coming this way: the attempt waits for its time-out.
        m_watch->WatchWrite(false);
        const bool before = Pending();
        m_heldPending = true;
        Sockets().connectsPending -= int(before);
        return;
    }
    SetState(VbSocketState::Connected);
    m_watch->WatchWrite(BytesQueued() > 0);
    m_watch->WatchRead(true);
    RaiseEvent([&] {
        if (onConnect) {
            onConnect();
        }
    });
}

VbError VbWinsock::Listen() {
    if (m_state != VbSocketState::Closed || Protocol != VbProtocol::TCP) {
        return SocketError(win::kSckBadState);
    }
    const std::optional<uint32_t> address = win::ParseIpv4(Sockets().listenAddress);
    if (!address) {
        return SocketError(win::kWsaAddressNotAvailable);
    }
    const int fd = win::Sys().socket();
    if (fd < 0) {
        return SocketError(win::WinsockErrorOf(errno));
    }
    if (win::Sys().bind(fd, *address, uint16_t(LocalPort)) != 0 ||
        win::Sys().listen(fd, kListenBacklog) != 0) {
        const int error = errno;
        win::Sys().close(fd);
        return SocketError(win::WinsockErrorOf(error));
    }
    LocalPort = win::LocalPortOf(fd);
    Watch(fd);
    SetState(VbSocketState::Listening);
    m_watch->WatchRead(true);
    return {};
}

std::string VbWinsock::OfferedAddress(int32_t requestID) {
    const auto offered = Sockets().offered.find(int(requestID));
    return offered == Sockets().offered.end() ? std::string() : offered->second;
}

VbError VbWinsock::Accept(int32_t requestID) {
    if (m_state != VbSocketState::Closed) {
        return SocketError(win::kSckBadState);
    }
    auto offered = Sockets().offered.find(int(requestID));
    if (offered == Sockets().offered.end()) {
        return VbError{vbErrInvalidCall, "Invalid argument"};
    }
    m_remoteHostIp = offered->second;
    Sockets().offered.erase(offered);
    Watch(int(requestID));
    SetState(VbSocketState::Connected);
    m_watch->WatchRead(true);
    return {};
}

VbError VbWinsock::SendData(std::span<const uint8_t> bytes) {
    if (Protocol == VbProtocol::UDP) {
        return SendDatagram(bytes);
    }
    const std::span<const uint8_t> pieces[] = {bytes};
    return SendPieces(pieces);
}

VbError VbWinsock::SendPieces(std::span<const std::span<const uint8_t>> pieces) {
    if (Protocol == VbProtocol::UDP) {
        std::vector<uint8_t> datagram;
        for (const std::span<const uint8_t> piece : pieces) {
            datagram.insert(datagram.end(), piece.begin(), piece.end());
        }
        return SendDatagram(datagram);
    }
    if (m_state != VbSocketState::Connected) {
        return SocketError(win::kSckBadState);
    }
    m_sendCompletePending = true;
    size_t taken = 0;
    if (BytesQueued() == 0) {
        // Nothing waits before these bytes: they go from the caller's memory, and only what
        // the system does not take now is kept.
        m_outgoing.clear();
        m_outgoingFrom = 0;
        const std::optional<size_t> sent = SendDirect(pieces);
        if (!sent) {
            return {}; // told as the Error event
        }
        taken = *sent;
    }
    for (const std::span<const uint8_t> piece : pieces) {
        const size_t skip = std::min(taken, piece.size());
        taken -= skip;
        m_outgoing.insert(m_outgoing.end(), piece.begin() + std::ptrdiff_t(skip), piece.end());
    }
    SendPending(false);
    if (m_watch) {
        m_watch->WatchWrite(true); // SendComplete comes from the loop, never from in here
    }
    return {};
}

std::optional<size_t> VbWinsock::SendDirect(std::span<const std::span<const uint8_t>> pieces) {
    size_t total = 0;
    for (const std::span<const uint8_t> piece : pieces) {
        total += piece.size();
    }
    // A call takes at most this many pieces; the rest go in the calls after it.
    constexpr size_t kPiecesACall = 8;
    std::array<win::SendPiece, kPiecesACall> rest{};
    size_t taken = 0;
    while (taken < total) {
        size_t count = 0;
        size_t skip = taken;
        for (const std::span<const uint8_t> piece : pieces) {
            if (skip >= piece.size()) {
                skip -= piece.size();
                continue;
            }
            if (count == rest.size()) {
                break;
            }
            rest[count++] = {piece.data() + skip, piece.size() - skip};
            skip = 0;
        }
        const long sent = win::Sys().sendv(m_fd, rest.data(), count);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                break;
            }
            Fail(errno);
            return std::nullopt;
        }
        Sockets().sent += uint64_t(sent);
        taken += size_t(sent);
        if (sent == 0) {
            break;
        }
    }
    return taken;
}

size_t VbWinsock::BytesQueued() const {
    return m_outgoing.size() - m_outgoingFrom;
}

void VbWinsock::SendPending(bool fromLoop) {
    while (BytesQueued() > 0) {
        const long sent = win::Sys().send(m_fd, m_outgoing.data() + m_outgoingFrom, BytesQueued());
        if (sent < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                return;
            }
            Fail(errno);
            return;
        }
        Sockets().sent += uint64_t(sent);
        // What went is passed over, not moved out of the way; the room is reused once all went.
        m_outgoingFrom += size_t(sent);
        if (BytesQueued() == 0) {
            m_outgoing.clear();
            m_outgoingFrom = 0;
        }
        if (fromLoop && BytesQueued() > 0) {
            const bool alive = RaiseEvent([&] {
                if (onSendProgress) {
                    onSendProgress(int32_t(sent), int32_t(BytesQueued()));
                }
            });
            if (!alive || m_state != VbSocketState::Connected) {
                return;
            }
        }
        if (sent == 0) {
            return;
        }
    }
    if (!fromLoop) {
        return;
    }
    m_watch->WatchWrite(false);
    if (m_sendCompletePending) {
        m_sendCompletePending = false;
        RaiseEvent([&] {
            if (onSendComplete) {
                onSendComplete();
            }
        });
    }
}

std::vector<uint8_t> VbWinsock::GetData() {
    std::vector<uint8_t> taken;
    m_incoming.resize(m_incomingBytes);
    taken.swap(m_incoming);
    m_incomingBytes = 0;
    return taken;
}

size_t VbWinsock::TakeData(std::vector<uint8_t>& into) {
    // Both keep their sizes: what `into` held is room, written over without being cleared.
    const size_t taken = m_incomingBytes;
    into.swap(m_incoming);
    m_incomingBytes = 0;
    return taken;
}

void VbWinsock::OnWritable() {
    if (m_state == VbSocketState::Connecting) {
        ConnectFinished();
    } else if (m_state == VbSocketState::Connected) {
        SendPending(true);
    } else if (m_watch) {
        m_watch->WatchWrite(false);
    }
}

void VbWinsock::OnReadable() {
    if (Protocol == VbProtocol::UDP) {
        OnDatagrams();
        return;
    }
    if (m_state == VbSocketState::Listening) {
        uint32_t address = 0;
        uint16_t port = 0;
        const int accepted = win::Sys().accept(m_fd, &address, &port);
        if (accepted < 0) {
            return; // gone before it was taken, or a failed accept: nothing to tell
        }
        Sockets().offered[accepted] = win::Ipv4Text(address);
        RaiseEvent([&] {
            if (onConnectionRequest) {
                onConnectionRequest(int32_t(accepted));
            }
        });
        if (Sockets().offered.erase(accepted) > 0) {
            win::Sys().close(accepted); // nobody took it
        }
        return;
    }
    if (m_state != VbSocketState::Connected) {
        m_watch->WatchRead(false);
        return;
    }
    size_t taken = 0;
    bool intoOwnRoom = false;
    bool roomFilled = false;
    bool peerClosed = false;
    int error = 0;
    auto ended = [&](long got) {
        if (got == 0) {
            peerClosed = true;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            error = errno;
        }
    };
    while (taken < kReadPerPass) {
        if (m_incomingBytes == 0 && onRoomForNext) {
            const std::span<uint8_t> into = onRoomForNext();
            if (!into.empty()) {
                const long got = win::Sys().recv(m_fd, into.data(), into.size());
                if (got <= 0) {
                    ended(got);
                    break;
                }
                taken += size_t(got);
                Sockets().received += uint64_t(got);
                const bool alive = RaiseEvent([&] {
                    if (onReceivedIntoRoom) {
                        onReceivedIntoRoom(size_t(got));
                    }
                });
                if (!alive || m_state != VbSocketState::Connected) {
                    return;
                }
                continue;
            }
        }
        // Straight into the bytes kept, sized by what the system holds for us. With a reader
        // that may give room of its own, a piece at a time, told at once: the head of a big
        // payload opens its room, and the rest of the payload goes there, not through ours.
        // The system is asked how much it holds only after a read that filled its room: short
        // arrivals (a viewer's requests) take one call each, not two.
        int available = 0;
        if (!onRoomForNext && roomFilled) {
            ::ioctl(m_fd, FIONREAD, &available);
        }
        const size_t room = std::max<size_t>(size_t(std::max(available, 0)), kReadChunk);
        const size_t before = m_incomingBytes;
        if (m_incoming.size() < before + room) {
            m_incoming.resize(before + room);
        }
        const long got = win::Sys().recv(m_fd, m_incoming.data() + before, room);
        m_incomingBytes = before + size_t(std::max(got, 0L));
        roomFilled = got > 0 && size_t(got) == room;
        if (got > 0) {
            taken += size_t(got);
            intoOwnRoom = true;
            Sockets().received += uint64_t(got);
            if (onRoomForNext) {
                if (!TellArrival()) {
                    return;
                }
                intoOwnRoom = false;
            }
            continue;
        }
        ended(got);
        if (intoOwnRoom && error == 0 && !peerClosed) {
            // Told now, and the socket read again: what came while the arrival was handled (a
            // viewer's next request) is read without a pass of the loop between.
            if (!TellArrival()) {
                return;
            }
            intoOwnRoom = false;
            continue;
        }
        break;
    }
    if (intoOwnRoom && !TellArrival()) {
        return;
    }
    if (error != 0) {
        Fail(error);
    } else if (peerClosed) {
        m_watch->WatchRead(false);
        m_watch->WatchWrite(false);
        SetState(VbSocketState::Closing);
        RaiseEvent([&] {
            if (onClose) {
                onClose();
            }
        });
    }
}

bool VbWinsock::TellArrival() {
    const bool alive = RaiseEvent([&] {
        if (onDataArrival) {
            onDataArrival(int32_t(m_incomingBytes));
        }
    });
    return alive && m_state == VbSocketState::Connected;
}

void VbWinsock::Fail(int errnoValue) {
    const int number = win::WinsockErrorOf(errnoValue);
    Release(VbSocketState::Error);
    RaiseEvent([&] {
        if (onError) {
            onError(number, win::WinsockErrorText(number));
        }
    });
}

} // namespace mor::vb
