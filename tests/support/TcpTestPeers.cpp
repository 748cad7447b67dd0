/*
 * Gives the session tests loopback sockets, a blocking client whose reads are bounded by poll and
 * a deadline, and a proxy that relays bytes on a thread of its own. A test starts the proxy with
 * the port of its listener, connects to the proxy's port, and from then on only Run touches the
 * relayed connections. The test thread steers Run through atomics alone: the cut settings and the
 * stop flag go in, the count of cuts comes out. Run polls with a short timeout, so a changed flag
 * is noticed even when no bytes flow.
 */
#include "support/TcpTestPeers.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tcptest {

int ConnectLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int ListenLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so bind lets the system pick a free one; getsockname below reads back
    // which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Room for every console of a site calling at once (after a cut, 20 slaves do): a full
    // queue drops a call, and the caller tries again only a second later.
    ::listen(fd, SOMAXCONN);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

RawClient::~RawClient() {
    Close();
}

bool RawClient::Connect(int port) {
    Close();
    m_fd = ConnectLoopback(port);
    return m_fd >= 0;
}

// A send may take only part of the bytes, so it goes on from `at`. On false, part may already have
// gone out. MSG_NOSIGNAL turns a closed peer into that false instead of a SIGPIPE that would end
// the test program.
bool RawClient::Write(const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t sent = ::send(m_fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        at += static_cast<size_t>(sent);
    }
    return true;
}

std::string RawClient::Read(size_t count, unsigned timeoutMs) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        // A remainder under one millisecond counts as zero, and a timeout of 0 returns without
        // looking at the socket.
        if (left.count() <= 0) {
            break;
        }
        pollfd entry{m_fd, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buffer[512];
        // Asking for no more than is still missing leaves later bytes in the socket for the next
        // Read: for 600 bytes, at most 512 and then at most 88.
        const ssize_t n = ::recv(m_fd, buffer, std::min(sizeof buffer, count - got.size()), 0);
        if (n <= 0) {
            break;
        }
        got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}

// Bytes that still arrive are read and thrown away, since the end of the stream comes only after
// them. A receive error such as a reset counts as closed too. Without a connection poll ignores
// the negative descriptor, and the wait ends in false.
bool RawClient::WaitClosed(unsigned timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd entry{m_fd, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        char buffer[256];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return true;
        }
    }
}

void RawClient::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

CuttingProxy::CuttingProxy(int targetPort) : m_targetPort(targetPort) {
    // The listener and its port are set before the thread starts, so Run finds the socket ready
    // and Port() is valid as soon as the constructor returns.
    m_listenFd = ListenLoopback(m_port);
    m_thread = std::thread([this] { Run(); });
}

CuttingProxy::~CuttingProxy() {
    m_stop.store(true);
    // Joined before the listener is closed, because Run polls that descriptor until it sees the
    // stop flag.
    m_thread.join();
    ::close(m_listenFd);
}

void CuttingProxy::Run() {
    struct Pair {
        int inner;
        int outer;
        size_t carried = 0;
    };
    std::vector<Pair> pairs;
    // Only marks the pair with -1 and leaves it in the vector: erasing it here would shift the
    // later pairs away from their entries in `fds`.
    const auto cut = [&](Pair& pair) {
        ::close(pair.inner);
        ::close(pair.outer);
        pair.inner = pair.outer = -1;
        m_cuts.fetch_add(1);
    };
    while (!m_stop.load()) {
        // Rebuilt on every pass, as pairs come and go: entry 0 is the listener, and pair i has its
        // inner side at 1 + 2i and its outer side at 2 + 2i.
        std::vector<pollfd> fds{{m_listenFd, POLLIN, 0}};
        for (const Pair& pair : pairs) {
            fds.push_back({pair.inner, POLLIN, 0});
            fds.push_back({pair.outer, POLLIN, 0});
        }
        ::poll(fds.data(), fds.size(), 20);
        if (fds[0].revents & POLLIN) {
            const int inner = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            const int outer = inner >= 0 ? ConnectLoopback(m_targetPort) : -1;
            if (outer >= 0) {
                pairs.push_back({inner, outer});
            } else if (inner >= 0) {
                ::close(inner);
            }
        }
        // Read and cleared in one step, so one request cuts once and a request made later in this
        // pass is kept for the next.
        const bool cutAll = m_cutNow.exchange(false);
        // With two pairs polled, `fds` holds 5 entries and (5 - 1) / 2 gives 2; a pair added above
        // has no entry to look at yet.
        const size_t polled = (fds.size() - 1) / 2; // not those accepted just now
        for (size_t i = 0; i < polled; ++i) {
            Pair& pair = pairs[i];
            if (cutAll) {
                cut(pair);
                continue;
            }
            for (int side = 0; side < 2 && pair.inner >= 0; ++side) {
                const pollfd& entry = fds[1 + i * 2 + static_cast<size_t>(side)];
                // Tests for any event, not just POLLIN, so that a hangup or an error also reaches
                // recv and ends the pair.
                if (entry.revents == 0) {
                    continue;
                }
                const int from = side == 0 ? pair.inner : pair.outer;
                const int to = side == 0 ? pair.outer : pair.inner;
                char buffer[1024];
                size_t room = sizeof buffer;
                const size_t every = m_cutEvery.load();
                if (every != 0) {
                    // Stops the read exactly at the next multiple of `every`, counted over both
                    // directions since the connection began. With 1500, a first read of 1024
                    // leaves room for 476. If 700 bytes had passed before 500 was set, the room is
                    // 300 and the cut comes at 1000.
                    room = std::min(room, every - pair.carried % every);
                }
                const ssize_t n = ::recv(from, buffer, room, 0);
                // A side that closes by itself ends here as well, so Cuts() also counts those
                // ends, not only the requested ones.
                if (n <= 0 || ::send(to, buffer, static_cast<size_t>(n), MSG_NOSIGNAL) != n) {
                    cut(pair);
                    continue;
                }
                pair.carried += static_cast<size_t>(n);
                if (every != 0 && pair.carried % every == 0) {
                    cut(pair);
                }
            }
        }
        std::erase_if(pairs, [](const Pair& pair) { return pair.inner < 0; });
    }
    // Pairs still open at the stop are closed without being counted as cuts.
    for (Pair& pair : pairs) {
        ::close(pair.inner);
        ::close(pair.outer);
    }
}

} // namespace tcptest
