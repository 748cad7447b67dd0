/*
 * Translates between Linux sockets and the numbers, texts and host-order addresses the sockets
 * control uses. Errno values go through WinsockErrorOf to a control number, and WinsockErrorText
 * turns that into a description. The address helpers swap byte order at the system calls, so
 * callers handle host order only. The functions share no state of their own.
 */
#include "platform/win/SocketErrors.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace mor::win {

int WinsockErrorOf(int errnoValue) {
    switch (errnoValue) {
    case EINTR:
        return kWsaInterrupted;
    case EALREADY:
    case EINPROGRESS:
        return kWsaAlready;
    case EADDRINUSE:
        return kWsaAddressInUse;
    case EADDRNOTAVAIL:
        return kWsaAddressNotAvailable;
    case ENETUNREACH:
        return kWsaNetworkUnreachable;
    case ECONNABORTED:
    case EPIPE:
        return kWsaConnectionAborted;
    case ECONNRESET:
        return kWsaConnectionReset;
    case ENOTCONN:
        return kWsaNotConnected;
    case ETIMEDOUT:
        return kWsaTimedOut;
    case ECONNREFUSED:
        return kWsaConnectionRefused;
    case EHOSTUNREACH:
        return kWsaHostUnreachable;
    default:
        // Other errno values are moved up by 10000 instead of being lost: EACCES, 13 on Linux,
        // becomes 10013.
        return 10000 + errnoValue;
    }
}

std::string WinsockErrorText(int number) {
    switch (number) {
    case kWsaInterrupted:
        return "The operation was interrupted";
    case kWsaAlready:
        return "Operation already in progress";
    case kWsaAddressInUse:
        return "Address in use";
    case kWsaAddressNotAvailable:
        return "Address not available from the local machine";
    case kWsaNetworkUnreachable:
        return "The network cannot be reached from this host at this time";
    case kWsaConnectionAborted:
        return "Connection is aborted due to timeout or other failure";
    case kWsaConnectionReset:
        return "The connection is reset by remote side";
    case kWsaNotConnected:
        return "Socket is not connected";
    case kWsaTimedOut:
        return "Attempt to connect timed out without establishing a connection";
    case kWsaConnectionRefused:
        return "Connection is forcefully rejected";
    case kWsaHostUnreachable:
        return "No route to host";
    case kWsaHostNotFound:
        return "Authoritative answer: Host not found";
    case kSckBadState:
        return "Wrong protocol or connection state for the requested transaction or request";
    default:
        return "Socket error " + std::to_string(number);
    }
}

std::optional<uint32_t> ParseIpv4(const std::string& text) {
    in_addr address{};
    if (::inet_pton(AF_INET, text.c_str(), &address) != 1) {
        return std::nullopt;
    }
    return ntohl(address.s_addr);
}

std::string Ipv4Text(uint32_t address) {
    const in_addr in{htonl(address)};
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &in, text, sizeof text);
    return text;
}

uint16_t LocalPortOf(int fd) {
    sockaddr_in at{};
    socklen_t length = sizeof at;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
        return 0;
    }
    return ntohs(at.sin_port);
}

// Asks the kernel for the remote address, which fails while a connect is still pending or after it
// has failed.
bool HasPeer(int fd) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    return ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

// Reading SO_ERROR also clears it, so a second call can give 0 for the same failure; keep the
// first answer. If the query itself fails, its own errno is returned instead.
int PendingSocketError(int fd) {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        return errno;
    }
    return error;
}

Result<uint32_t> ResolveIpv4(const std::string& host) {
    // A dotted address is answered here without a look-up, so it does not block.
    if (std::optional<uint32_t> dotted = ParseIpv4(host)) {
        return *dotted;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (status != 0 || found == nullptr) {
        return MakeError(host + ": " + ::gai_strerror(status));
    }
    // Takes the first result only, and copies the address out before the list is freed. The cast
    // holds because the hints ask for AF_INET alone.
    const uint32_t address =
        ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    ::freeaddrinfo(found);
    return address;
}

} // namespace mor::win
