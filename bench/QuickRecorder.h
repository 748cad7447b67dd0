#pragma once
// A recorder on a thread that answers at once, for the benchmarks of the unit link and what it
// feeds: the connection request gets an accepted reply, camera titles 10 bytes, a block request
// its 2 MiB with the head; one connection after another.

#include "BlockingSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace benchtool {

inline constexpr size_t kBlockBytes = 2 * 1024 * 1024;

inline std::vector<uint8_t> Packet(uint8_t messageClass, uint8_t messageType, size_t payload) {
    std::vector<uint8_t> out{0xFF,
                             0xFF,
                             messageClass,
                             messageType,
                             uint8_t(payload >> 24),
                             uint8_t(payload >> 16),
                             uint8_t(payload >> 8),
                             uint8_t(payload)};
    out.resize(8 + payload, 0x5A);
    return out;
}

class QuickRecorder {
public:
    QuickRecorder() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&at), sizeof at);
        ::listen(m_listen, 4);
        socklen_t length = sizeof at;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&at), &length);
        m_port = ntohs(at.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~QuickRecorder() {
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }
    int Port() const { return m_port; }

private:
    void Serve() {
        const std::vector<uint8_t> accepted = {0xFF, 0xFF, 105, 0, 0, 0, 0, 4, 1, 0, 0, 'A'};
        // A small reply that reaches a neighbour of the link: a disk map of 10 bytes.
        const std::vector<uint8_t> titles = Packet(100, 0, 10);
        std::vector<uint8_t> block = Packet(101, 101, 5 + kBlockBytes);
        for (;;) {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0) {
                return;
            }
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            uint8_t header[8];
            std::vector<uint8_t> payload;
            while (ReadAll(fd, header, 8)) {
                const size_t length = size_t(header[4]) << 24 | size_t(header[5]) << 16 |
                                      size_t(header[6]) << 8 | header[7];
                payload.resize(length);
                if (!ReadAll(fd, payload.data(), length)) {
                    break;
                }
                const std::vector<uint8_t>& reply = header[2] == 5   ? accepted
                                                    : header[2] == 0 ? titles
                                                                     : block;
                if (!WriteAll(fd, reply.data(), reply.size())) {
                    break;
                }
            }
            ::close(fd);
        }
    }
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
};

} // namespace benchtool
