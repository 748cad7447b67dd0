/*
 * Parses IPv4 addresses and opens the listening socket, using the same parser for both.
 */
#include "tools/unit-sim/UnitSockets.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace unitsim {

bool ParseAddress(const std::string& text, sockaddr_in& out) {
    const size_t colon = text.rfind(':');
    out = {};
    out.sin_family = AF_INET;
    out.sin_port =
        htons(uint16_t(colon == std::string::npos ? 0 : std::atoi(text.c_str() + colon + 1)));
    // Without a colon, substr takes the whole text. inet_pton accepts only numeric addresses, so a
    // host name gives false.
    return ::inet_pton(AF_INET, text.substr(0, colon).c_str(), &out.sin_addr) == 1;
}

int ListenOn(const std::string& address, int port, const char* program) {
    sockaddr_in where{};
    if (!ParseAddress(address + ":" + std::to_string(port), where)) {
        std::fprintf(stderr, "%s: bad address %s\n", program, address.c_str());
        return -1;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // Lets a restarted unit bind its port while old connections on it still linger.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        ::listen(fd, 16) != 0) {
        std::fprintf(stderr, "%s: cannot listen on %s:%d: %s\n", program, address.c_str(), port,
                     std::strerror(errno));
        ::close(fd);
        return -1;
    }
    // With port 0 the system picks the port, so the real one is read back. The flush gets the line
    // at once to a script reading through a pipe.
    socklen_t length = sizeof where;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&where), &length);
    std::printf("listening %d\n", ntohs(where.sin_port));
    std::fflush(stdout);
    return fd;
}

} // namespace unitsim
