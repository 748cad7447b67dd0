#pragma once
// What the alarm call tests share: this test's own loopback addresses (the monitor's, and one
// per recorder that calls it) and a recorder that calls from its own address.

#include "afx/AfxTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace alarmcalltest {

// 127.<n>.x.y from the process id: tests running side by side never share an address. The
// monitor listens on n = 1; recorders call from n = 2, 3, ...
inline std::string OwnAddress(int n) {
    const unsigned pid = unsigned(::getpid());
    return "127." + std::to_string(n) + "." + std::to_string((pid >> 8) & 0xFF) + "." +
           std::to_string((pid & 0xFF) | 1);
}

// A blocking connection from `from` to `to`:`port`; -1 when it cannot be made.
inline int CallFrom(const std::string& from, const std::string& to, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &source.sin_addr);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(uint16_t(port));
    ::inet_pton(AF_INET, to.c_str(), &target.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True when the far end closed `fd` while the GUI loop ran, within a generous deadline.
inline bool ClosedByPeer(int fd) {
    return mor::afx::test::PumpUntil([fd] {
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, 0) <= 0) {
            return false;
        }
        char byte = 0;
        return ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
    });
}

} // namespace alarmcalltest
