// Fuzz entry point for the sessions between consoles, above their frames: a peer on loopback
// plays the other console. Byte 0 says which side the console under test takes (bit 0 clear: it
// listens, as the master, and the peer calls as slave 'A'; set: it calls, as slave 'A', and the
// peer answers as the master '/'). Then come the peer's connections one after the other, each
//   a byte        how many messages the console queues before it (low 3 bits)
//   2 bytes       the length (little-endian) of the bytes the peer then sends, ending its side
//
// What the sessions promise, checked against the peer's bytes frame by frame: a connection that
// does not begin with a hello of the configured name, from its address, is closed with its
// reason logged and no session; a hello starts the session, and the console answers with the
// last number it delivered and every message still unacknowledged, numbered afresh when the
// peer's start stamp changed and without those the hello acknowledges; each numbered message is
// handed on once, in order, with the numbers skipped counted; a bad frame, a second hello or the
// connection's end ends the session with its reason, a hang-up ends it as hung up; a queue at
// its limit drops what waits and says how many. What the console writes is whole frames.
#include "platform/win/NetSessions.h"
#include "fuzz/FuzzChecks.h"
#include "platform/win/NetFrame.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using fuzzcheck::Require;
using namespace mor::win;

namespace {

constexpr uint64_t kOwnStamp = 0x0123456789ABCDEFull;
constexpr size_t kWaitingLimit = 5;
constexpr int kMaxConnections = 6;
constexpr int kDeadlineMs = 30000;
const std::string kPeerAddress = "127.0.0.1";

std::string IdText(char id) {
    const auto byte = static_cast<unsigned char>(id);
    return byte >= 0x20 && byte < 0x7F ? std::string("'") + id + "'"
                                       : "byte " + std::to_string(byte);
}

// The peer's side of the sockets: blocking, on loopback.
class Socket {
public:
    explicit Socket(int fd = -1) : m_fd(fd) {}
    ~Socket() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

sockaddr_in Loopback(uint16_t port, uint32_t host = INADDR_LOOPBACK) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(host);
    address.sin_port = htons(port);
    return address;
}

// Whether `fd` is ready for `events` (or has closed) within the deadline. libFuzzer's timer
// signal interrupts the peer's calls now and then: they go on, a wait for the time left.
bool Ready(int fd, short events) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd wanted{fd, events, 0};
        const int ready = ::poll(&wanted, 1, int(std::max<long long>(left.count(), 0)));
        if (ready >= 0 || errno != EINTR) {
            return ready == 1;
        }
    }
}

// Every input listens again on the ports the first one took (the console's, and the peer's for
// a console that calls): a fresh port for each input would soon find none free, the connections
// before still holding theirs while they wait out their close.
int g_consolePort = 0;
uint16_t g_peerPort = 0;

// The loopback address the peer answers a calling console on: another for each input. The
// connections the peer ended wait out their close on its side, and a call from a port of one of
// them would not be answered for seconds; the console calls each address seldom enough that its
// ports never come round to one.
uint32_t AnsweringHost() {
    static uint32_t calls = 0;
    return (127u << 24 | 1u << 8) + 1 + calls++ % 250; // 127.0.1.1 to 127.0.1.250
}

std::string Dotted(uint32_t host) {
    return std::to_string(host >> 24) + "." + std::to_string(host >> 16 & 0xFF) + "." +
           std::to_string(host >> 8 & 0xFF) + "." + std::to_string(host & 0xFF);
}

// A listening socket on `host`, on the peer's port when it can have it.
int ListenLoopback(uint32_t host) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address = Loopback(g_peerPort, host);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        address = Loopback(0, host); // taken by another program meanwhile
        Require(::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0,
                "the peer cannot listen on loopback");
    }
    Require(::listen(fd, 8) == 0 &&
                ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0,
            "the peer cannot listen on loopback");
    g_peerPort = ntohs(address.sin_port);
    return fd;
}

// The console listening as the master, for slave 'A' from the peer's address and 'B' from
// another; on its port of the inputs before when it can have it.
std::unique_ptr<NetSessions> ListeningConsole(const NetSessionSettings& settings) {
    const std::vector<NetPeer> peers{{'A', kPeerAddress}, {'B', "127.0.0.2"}};
    int returnCode = NRC_GOODRET;
    auto console = NetSessions::Listen(settings, g_consolePort, peers, returnCode);
    if (returnCode == NRC_DUPNAME) {
        console = NetSessions::Listen(settings, 0, peers, returnCode);
    }
    Require(console.ok() && returnCode == NRC_GOODRET, "the console cannot listen");
    g_consolePort = console.value()->ListenPort();
    return std::move(console.value());
}

bool Readable(int fd) {
    return Ready(fd, POLLIN);
}

int Connect(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port);
    bool connected =
        fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (!connected && fd >= 0 && errno == EINTR && Ready(fd, POLLOUT)) {
        int error = 0;
        socklen_t length = sizeof error;
        connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    Require(connected, "the peer cannot call the listening console");
    return fd;
}

int Accept(int listening) {
    Require(Readable(listening), "the calling console did not call within 30 s");
    int fd = -1;
    do {
        fd = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    Require(fd >= 0, "the console's call cannot be taken");
    return fd;
}

// Sends the peer's bytes, ends its side, and reads what the console writes until it closes the
// connection: by then it has told everything the connection brought.
std::string Exchange(int fd, std::string_view sent) {
    // A console that closed early makes the rest fail to send: it is not read anyway.
    while (!sent.empty()) {
        const ssize_t written = ::send(fd, sent.data(), sent.size(), MSG_NOSIGNAL);
        if (written < 0 && errno != EINTR) {
            break;
        }
        sent.remove_prefix(size_t(std::max<ssize_t>(written, 0)));
    }
    ::shutdown(fd, SHUT_WR);
    std::string got;
    char buffer[4096];
    for (;;) {
        Require(Readable(fd), "the console did not close the connection within 30 s");
        const ssize_t read = ::recv(fd, buffer, sizeof buffer, 0);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read <= 0) {
            return got; // closed, or reset when it closed with the peer's bytes unread
        }
        got.append(buffer, size_t(read));
    }
}

bool SameEvent(const NetEvent& a, const NetEvent& b) {
    return a.kind == b.kind && a.lsn == b.lsn && a.returnCode == b.returnCode &&
           a.payload == b.payload && a.count == b.count && a.text == b.text;
}

NetEvent Event(NetEventKind kind, int returnCode = NRC_GOODRET, size_t count = 0) {
    NetEvent event;
    event.kind = kind;
    event.lsn = 1;
    event.returnCode = returnCode;
    event.count = count;
    return event;
}

NetEvent LogEvent(std::string text) {
    NetEvent event;
    event.kind = NetEventKind::Log;
    event.text = std::move(text);
    return event;
}

NetEvent MessageEvent(const NetPayload& payload) {
    NetEvent event = Event(NetEventKind::Message);
    event.payload = payload;
    return event;
}

NetFrame Hello(const NetName& name, uint64_t stamp, uint32_t lastDelivered) {
    NetFrame frame;
    frame.kind = NetFrameKind::Hello;
    frame.name = name;
    frame.startStamp = stamp;
    frame.sequence = lastDelivered;
    return frame;
}

// What the console is to do with one connection.
struct Expected {
    std::vector<NetEvent> events;
    std::vector<NetFrame> frames; // what it writes, its acknowledgements aside
    bool acknowledges = false;    // data came while the session was up
    uint32_t firstAck = 0;        // its last delivered number when the session came up
};

// The console's session with the peer as its promises give it.
class Model {
public:
    Model(bool calls, NetName ownName, std::string peerAddress)
        : m_calls(calls), m_ownName(ownName), m_peerAddress(std::move(peerAddress)) {}

    void Queue(const NetPayload& payload, Expected& expected) {
        if (m_waiting.size() >= kWaitingLimit) {
            expected.events.push_back(
                Event(NetEventKind::Undeliverable, NRC_GOODRET, m_waiting.size() + 1));
            m_waiting.clear();
            return;
        }
        m_waiting.push_back({m_nextSequence++, payload});
    }

    void Connection(std::string_view sent, Expected& expected) {
        if (m_calls) {
            expected.frames.push_back(Hello(m_ownName, kOwnStamp, m_lastDelivered));
        }
        NetFrameReader reader;
        std::vector<NetFrame> frames;
        const bool good = reader.Feed(sent, frames);
        bool up = false;
        for (const NetFrame& frame : frames) {
            if (!up) {
                if (const std::string refusal = RefusalOf(frame); !refusal.empty()) {
                    Refused(refusal, expected);
                    return;
                }
                Up(frame, expected);
                up = true;
                continue;
            }
            switch (frame.kind) {
            case NetFrameKind::Data:
                expected.acknowledges = true;
                if (frame.sequence > m_lastDelivered) {
                    if (const uint32_t lost = frame.sequence - m_lastDelivered - 1; lost > 0) {
                        expected.events.push_back(Event(NetEventKind::Lost, NRC_GOODRET, lost));
                    }
                    expected.events.push_back(MessageEvent(frame.payload));
                    m_lastDelivered = frame.sequence;
                }
                break;
            case NetFrameKind::Ack:
                Acknowledged(frame.sequence);
                break;
            case NetFrameKind::Datagram:
                expected.events.push_back(MessageEvent(frame.payload));
                break;
            case NetFrameKind::HangUp:
                expected.events.push_back(Event(NetEventKind::SessionDown, NRC_SCLOSED));
                return;
            default:
                Ended("a second hello", expected);
                return;
            }
        }
        if (!good) {
            const std::string why = "bad frame: " + reader.Error();
            up ? Ended(why, expected) : Refused(why, expected);
        } else if (up) {
            Ended("closed by the peer", expected);
        } else if (m_calls) {
            CallFailed("closed by the peer", expected);
        }
    }

    uint32_t LastDelivered() const { return m_lastDelivered; }

private:
    struct Waiting {
        uint32_t sequence;
        NetPayload payload;
    };

    std::string RefusalOf(const NetFrame& frame) const {
        const char id = frame.name[0];
        if (frame.kind != NetFrameKind::Hello) {
            return "no hello first";
        }
        if (m_calls) {
            return id == '/' ? "" : "hello from " + IdText(id);
        }
        if (id == 'B') {
            return "hello as 'B' not from its address 127.0.0.2";
        }
        return id == 'A' ? "" : "hello from unconfigured id " + IdText(id);
    }

    void Up(const NetFrame& hello, Expected& expected) {
        const bool firstContact = m_peerStamp == 0;
        if (!firstContact && hello.startStamp != m_peerStamp) {
            m_nextSequence = 1;
            for (Waiting& waiting : m_waiting) {
                waiting.sequence = m_nextSequence++;
            }
            m_lastDelivered = 0;
        }
        m_peerStamp = hello.startStamp;
        if (!firstContact) {
            Acknowledged(hello.sequence);
        }
        expected.events.push_back(Event(NetEventKind::SessionUp));
        if (!m_calls) {
            expected.frames.push_back(Hello(m_ownName, kOwnStamp, m_lastDelivered));
        }
        for (const Waiting& waiting : m_waiting) {
            NetFrame data;
            data.kind = NetFrameKind::Data;
            data.sequence = waiting.sequence;
            data.payload = waiting.payload;
            expected.frames.push_back(data);
        }
        expected.firstAck = m_lastDelivered;
        m_callFailureLogged = false;
    }

    void Acknowledged(uint32_t sequence) {
        while (!m_waiting.empty() && m_waiting.front().sequence <= sequence) {
            m_waiting.pop_front();
        }
    }

    void Ended(const std::string& why, Expected& expected) {
        expected.events.push_back(
            LogEvent("Session with " + IdText(m_calls ? '/' : 'A') + " ended: " + why));
        expected.events.push_back(Event(NetEventKind::SessionDown, NRC_SABORT));
    }

    void Refused(const std::string& why, Expected& expected) {
        expected.events.push_back(
            LogEvent("Closed the connection from " + m_peerAddress + ": " + why));
        if (m_calls) {
            CallFailed(why, expected);
        }
    }

    // Told once for a run of failed calls.
    void CallFailed(const std::string& why, Expected& expected) {
        if (!m_callFailureLogged) {
            expected.events.push_back(LogEvent("Call failed: " + why));
            m_callFailureLogged = true;
        }
    }

    const bool m_calls;
    const NetName m_ownName;
    const std::string m_peerAddress;
    std::deque<Waiting> m_waiting;
    uint32_t m_nextSequence = 1;
    uint32_t m_lastDelivered = 0;
    uint64_t m_peerStamp = 0;
    bool m_callFailureLogged = false;
};

void CheckWritten(const std::string& written, const Expected& expected, uint32_t lastDelivered) {
    NetFrameReader reader;
    std::vector<NetFrame> frames;
    Require(reader.Feed(written, frames) && !reader.MidFrame(),
            "the console wrote something else than whole frames");
    std::vector<NetFrame> others;
    uint32_t acked = expected.firstAck;
    for (const NetFrame& frame : frames) {
        if (frame.kind != NetFrameKind::Ack) {
            others.push_back(frame);
            continue;
        }
        Require(expected.acknowledges, "an acknowledgement without data in a session");
        Require(frame.sequence >= acked && frame.sequence <= lastDelivered,
                "an acknowledgement of a number not delivered last");
        acked = frame.sequence;
    }
    Require(others == expected.frames,
            "the console's hello or its unacknowledged messages are not what it holds");
}

void CheckEvents(NetSessions& sessions, const Expected& expected) {
    std::vector<NetEvent> told;
    for (NetEvent event = sessions.Receive(0); event.kind != NetEventKind::None;
         event = sessions.Receive(0)) {
        told.push_back(std::move(event));
    }
    if (told.size() != expected.events.size() ||
        !std::equal(told.begin(), told.end(), expected.events.begin(), SameEvent)) {
        for (const NetEvent& event : told) {
            std::fprintf(stderr, "told: kind %d lsn %d code %d count %zu \"%s\"\n", int(event.kind),
                         event.lsn, event.returnCode, event.count, event.text.c_str());
        }
        for (const NetEvent& event : expected.events) {
            std::fprintf(stderr, "expected: kind %d lsn %d code %d count %zu \"%s\"\n",
                         int(event.kind), event.lsn, event.returnCode, event.count,
                         event.text.c_str());
        }
        fuzzcheck::Fail("the console told other events than the peer's bytes give");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool calls = (data[0] & 1) != 0;
    NetSessionSettings settings;
    settings.ownName = MakeNetName(calls ? 'A' : '/');
    settings.startStamp = kOwnStamp;
    // No timer may end a connection while the peer's bytes are on their way; calls again at once.
    settings.frameTimeoutMs = kDeadlineMs;
    settings.callTimeoutMs = kDeadlineMs;
    settings.redialFirstMs = 1;
    settings.redialMaxMs = 1;
    settings.waitingLimit = kWaitingLimit;

    std::string peerAddress = kPeerAddress;
    std::optional<Socket> listening;
    std::unique_ptr<NetSessions> sessions;
    if (calls) {
        const uint32_t host = AnsweringHost();
        peerAddress = Dotted(host);
        listening.emplace(ListenLoopback(host));
        auto caller = NetSessions::Call(settings, peerAddress, g_peerPort);
        Require(caller.ok(), "the console cannot call");
        sessions = std::move(caller.value());
    } else {
        sessions = ListeningConsole(settings);
    }
    NetSessions& console = *sessions;
    const uint16_t port = uint16_t(g_consolePort);

    Model model(calls, settings.ownName, peerAddress);
    uint8_t queued = 0;
    size_t at = 1;
    for (int connection = 0; connection < kMaxConnections && size - at >= 3; ++connection) {
        Expected expected;
        for (int i = data[at] & 7; i > 0; --i) {
            const NetPayload payload{'~', 'q', char(queued++), 0, 0, 0, 0};
            Require(console.Send(1, payload) == NRC_GOODRET, "a message to the peer refused");
            model.Queue(payload, expected);
        }
        const size_t wanted = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
        at += 3;
        const size_t length = std::min(wanted, size - at);
        const std::string_view sent(reinterpret_cast<const char*>(data + at), length);
        at += length;

        const Socket peer(calls ? Accept(listening->fd()) : Connect(port));
        const std::string written = Exchange(peer.fd(), sent);
        model.Connection(sent, expected);
        CheckEvents(console, expected);
        CheckWritten(written, expected, model.LastDelivered());
    }
    console.Close(NetClose::Abort);
    return 0;
}
