#pragma once
// What the alarm call tests share: this test's own loopback addresses (the monitor's, and one
// per recorder that calls it) and a recorder that calls from its own address.

#include "afx/AfxTestSupport.h"
#include "support/LoopbackAddress.h"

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
    return ProcessLoopbackAddress(n);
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

// A port of `address` that nobody holds now, for a listener of this test alone (the alarm
// port 1027 may be held on every address by a control of another test).
inline int FreePort(const std::string& address) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    ::inet_pton(AF_INET, address.c_str(), &at.sin_addr);
    socklen_t size = sizeof at;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) == 0) {
        port = ntohs(at.sin_port);
    }
    ::close(fd);
    return port;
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

#include "platform/vb/VbWinsock.h"
#include "platform/vb/VirtualScheduler.h"
#include "platform/win/Clock.h"
#include "platform/win/Warning.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace alarmcalltest {

using Bytes = std::vector<uint8_t>;

// What the recorder writes back for one request: each element a write of its own, then
// perhaps a close (or a reset) of the callback connection.
struct Answer {
    std::vector<Bytes> writes;
    bool closeAfter = false;
};
// The recorder's script: the answer to a request by its class, type and payload.
using Script = std::function<Answer(uint8_t messageClass, uint8_t messageType, const Bytes&)>;

inline std::string HexOf(const Bytes& bytes) {
    std::string out;
    char pair[4];
    for (uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, out.empty() ? "%02X" : " %02X", b);
        out += pair;
    }
    return out;
}

// A recorder that calls the monitor from its own address, then serves the call-back on its
// port 1024 from a script, on a thread of its own. Bytes are counted only once answered, so a
// test can let virtual time move on only when everything said has been heard (CatchUp).
class ScriptedRecorder {
public:
    ScriptedRecorder(std::string address, const std::string& monitor, int monitorPort,
                     Script script, int unitPort = 1024)
        : m_address(std::move(address)), m_script(std::move(script)) {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(uint16_t(unitPort));
        ::inet_pton(AF_INET, m_address.c_str(), &at.sin_addr);
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
            ::listen(m_listen, 4) != 0) {
            ADD_FAILURE() << "the recorder cannot listen on " << m_address << ":" << unitPort;
        }
        m_call = CallFrom(m_address, monitor, monitorPort);
        EXPECT_GE(m_call, 0) << "the recorder cannot call the monitor";
        m_thread = std::thread([this] { Serve(); });
    }
    ~ScriptedRecorder() {
        m_stop = true;
        m_thread.join();
        for (int fd : {m_listen, m_call, m_io}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }

    // Bytes of the control taken and answered, and bytes written to it.
    uint64_t Answered() const { return m_answered.load(); }
    uint64_t Written() const { return m_written.load(); }
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_requests;
    }
    bool CallbackClosed() const { return m_closed.load(); }
    // Bytes the unit sends on the call-back of its own accord; false when they do not all go.
    bool SendUnasked(const Bytes& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(m_io, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            sent += size_t(n);
        }
        m_written += sent;
        return true;
    }
    bool CallClosedByMonitor() {
        pollfd wait{m_call, POLLIN, 0};
        if (::poll(&wait, 1, 0) <= 0) {
            return false;
        }
        char byte = 0;
        return ::recv(m_call, &byte, 1, MSG_DONTWAIT) == 0;
    }

private:
    bool ReadAll(uint8_t* into, size_t count) {
        size_t got = 0;
        while (got < count) {
            pollfd wait{m_io, POLLIN, 0};
            if (::poll(&wait, 1, 20) <= 0) {
                if (m_stop) {
                    return false;
                }
                continue;
            }
            const ssize_t n = ::recv(m_io, into + got, count - got, 0);
            if (n <= 0) {
                return false;
            }
            got += size_t(n);
        }
        return true;
    }

    void Serve() {
        while (!m_stop) {
            pollfd wait{m_listen, POLLIN, 0};
            if (::poll(&wait, 1, 20) > 0) {
                m_io = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                break;
            }
        }
        while (!m_stop && m_io >= 0) {
            Bytes header(8);
            if (!ReadAll(header.data(), 8)) {
                break;
            }
            const uint32_t length = uint32_t(header[4]) << 24 | uint32_t(header[5]) << 16 |
                                    uint32_t(header[6]) << 8 | header[7];
            Bytes payload(std::min<uint32_t>(length, 64));
            if (!ReadAll(payload.data(), payload.size())) {
                break;
            }
            Bytes whole = header;
            whole.insert(whole.end(), payload.begin(), payload.end());
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_requests.push_back(HexOf(whole));
            }
            const Answer answer = m_script(header[2], header[3], payload);
            for (const Bytes& write : answer.writes) {
                size_t sent = 0;
                while (sent < write.size()) {
                    const ssize_t n =
                        ::send(m_io, write.data() + sent, write.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0) {
                        break;
                    }
                    sent += size_t(n);
                }
                m_written += sent;
                // Apart in time, so that each write arrives as an arrival of its own.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            m_answered += whole.size();
            if (answer.closeAfter) {
                ::shutdown(m_io, SHUT_RDWR);
                break;
            }
        }
        m_closed = true;
    }

    std::string m_address;
    Script m_script;
    int m_listen = -1;
    int m_call = -1;
    int m_io = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_closed{false};
    std::atomic<uint64_t> m_answered{0};
    std::atomic<uint64_t> m_written{0};
    std::mutex m_lock;
    std::vector<std::string> m_requests;
};

// Virtual time on a fixed clock (15/12/2026 03:00:00), and the warnings told meanwhile.
struct VirtualTimeRig {
    mor::win::FakeClock clock{mor::win::MakeLocalTime(2026, 12, 15, 3, 0, 0)};
    mor::win::ScopedClock scopedClock{clock};
    mor::vb::VirtualScheduler scheduler{clock};
    mor::vb::ScopedScheduler scoped{scheduler};
    std::vector<std::string> warnings;
    mor::win::ScopedWarningHandler quiet{
        [this](std::string_view text) { warnings.emplace_back(text); }};
};

// The recorders of a test and the control heard each other out: every byte the control sent
// answered, every byte the recorders wrote read. Counted from when the group was made.
class RecorderGroup {
public:
    RecorderGroup()
        : m_baseSent(mor::vb::VbWinsock::BytesSentOnThread()),
          m_baseReceived(mor::vb::VbWinsock::BytesReceivedOnThread()) {}
    std::vector<std::unique_ptr<ScriptedRecorder>> recorders;

    bool CaughtUp() const {
        using mor::vb::VbWinsock;
        uint64_t answered = 0;
        uint64_t written = 0;
        for (const auto& recorder : recorders) {
            answered += recorder->Answered();
            written += recorder->Written();
        }
        return answered == VbWinsock::BytesSentOnThread() - m_baseSent &&
               written == VbWinsock::BytesReceivedOnThread() - m_baseReceived &&
               VbWinsock::ConnectsPendingOnThread() == 0;
    }
    void CatchUp() const {
        EXPECT_TRUE(mor::afx::test::PumpUntil([this] { return CaughtUp(); }))
            << "the recorders and the control did not catch up";
    }

private:
    uint64_t m_baseSent;
    uint64_t m_baseReceived;
};

} // namespace alarmcalltest
