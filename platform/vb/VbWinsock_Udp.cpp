// The datagram side of the sockets control: a local port shared with the other sockets of the
// machine that bind it the same way (simulated units on one machine all take the discovery
// port), one datagram per send, broadcasts allowed, and one DataArrival per datagram.
#include "platform/vb/VbWinsock.h"

#include "platform/afx/DescriptorWatch.h"
#include "platform/win/SocketErrors.h"
#include "platform/win/SysCalls.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>

namespace mor::vb {

namespace {

// The most one pass takes, so a flood of datagrams cannot hold the loop.
constexpr int kDatagramsPerPass = 64;
constexpr size_t kLargestDatagram = 65536;

VbError UdpError(int number) {
    return VbError{number, win::WinsockErrorText(number)};
}

sockaddr_in SocketAddress(uint32_t address, uint16_t port) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(address);
    at.sin_port = htons(port);
    return at;
}

} // namespace

VbError VbWinsock::Bind(int32_t localPort) {
    if (Protocol != VbProtocol::UDP || m_state != VbSocketState::Closed) {
        return UdpError(win::kSckBadState);
    }
    if (localPort < 0 || localPort > 65535) {
        return VbError{vbErrInvalidCall, "Invalid argument"};
    }
    const std::optional<uint32_t> address = win::ParseIpv4(ListenAddress());
    if (!address) {
        return UdpError(win::kWsaAddressNotAvailable);
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return UdpError(win::WinsockErrorOf(errno));
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    const sockaddr_in at = SocketAddress(*address, uint16_t(localPort));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
        const int error = errno;
        win::Sys().close(fd);
        return UdpError(win::WinsockErrorOf(error));
    }
    LocalPort = win::LocalPortOf(fd);
    m_incoming.clear();
    m_incomingBytes = 0;
    Watch(fd);
    SetState(VbSocketState::Open);
    m_watch->WatchRead(true);
    return {};
}

VbError VbWinsock::SendDatagram(std::span<const uint8_t> bytes) {
    if (m_state == VbSocketState::Closed) {
        if (VbError bound = Bind(LocalPort); bound.number != vbErrNone) {
            return bound;
        }
    }
    if (m_state != VbSocketState::Open) {
        return UdpError(win::kSckBadState);
    }
    if (RemotePort <= 0 || RemotePort > 65535) {
        return VbError{vbErrInvalidCall, "Invalid argument"};
    }
    // Datagrams go to dotted addresses only: a look-up would block the GUI thread.
    const std::optional<uint32_t> address = win::ParseIpv4(RemoteHost);
    if (!address) {
        return UdpError(win::kWsaHostNotFound);
    }
    const sockaddr_in to = SocketAddress(*address, uint16_t(RemotePort));
    const long sent = ::sendto(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL,
                               reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (sent < 0) {
        return UdpError(win::WinsockErrorOf(errno));
    }
    return {};
}

void VbWinsock::OnDatagrams() {
    if (m_state != VbSocketState::Open) {
        m_watch->WatchRead(false);
        return;
    }
    std::vector<uint8_t> buffer(kLargestDatagram);
    for (int n = 0; n < kDatagramsPerPass; ++n) {
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        const long got = ::recvfrom(m_fd, buffer.data(), buffer.size(), 0,
                                    reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (got < 0) {
            return; // drained (or an error the next datagram does not share)
        }
        // The datagram before, when nobody took it, goes: each one arrives on its own.
        m_incoming.assign(buffer.begin(), buffer.begin() + got);
        m_incomingBytes = m_incoming.size();
        m_remoteHostIp = win::Ipv4Text(ntohl(from.sin_addr.s_addr));
        const bool alive = RaiseEvent([&] {
            if (onDataArrival) {
                onDataArrival(int32_t(got));
            }
        });
        if (!alive || m_state != VbSocketState::Open) {
            return;
        }
    }
}

} // namespace mor::vb
