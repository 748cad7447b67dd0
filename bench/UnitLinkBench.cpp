// The reader control's unit link on loopback against a recorder answering at once: request
// round trips (a request packet out, a short reply assembled and dispatched) beside a bare
// ping-pong of the same bytes on a blocking socket, and 2 MiB block replies beside a bare copy
// of 2 MiB over loopback. The "x_" counters are the link's time over the yardstick's, both in
// the same run.
#include "readerctl/FakeControlContext.h"
#include "readerctl/unitlink/UnitLink.h"

#include "platform/afx/WinApp.h"
#include "platform/win/Warning.h"

#include "BlockingSocket.h"
#include "OffscreenApp.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using namespace mor::readerctl;
using Clock = std::chrono::steady_clock;
using benchtool::ReadAll;
using benchtool::WriteAll;

constexpr size_t kBlockBytes = 2 * 1024 * 1024;

std::vector<uint8_t> Packet(uint8_t messageClass, uint8_t messageType, size_t payload) {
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

// A recorder on a thread: the connection request gets an accepted reply, camera titles 10
// bytes, a block request its 2 MiB with the head; one connection after another.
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

int BareConnect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(uint16_t(port));
    ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// Seconds a bare exchange of `request` for `replyBytes` takes, on its own connection.
double BareExchangeSeconds(int port, const std::vector<uint8_t>& request, size_t replyBytes,
                           int rounds) {
    const int fd = BareConnect(port);
    std::vector<uint8_t> reply(replyBytes);
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        WriteAll(fd, request.data(), request.size());
        ReadAll(fd, reply.data(), reply.size());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count() / rounds;
    ::close(fd);
    return seconds;
}

// The replies that reach the disk map and the export window.
struct CountingNeighbours : UnitReplyHandlers {
    size_t replies = 0;
    size_t bytes = 0;
    void Count(std::span<const uint8_t> data) {
        ++replies;
        bytes += data.size();
    }
    void DiskMap(std::span<const uint8_t> data) override { Count(data); }
    void ExportBlock(std::span<const uint8_t> data) override { Count(data); }
};

// The link's exchanges of `code` timed per round, with the bare exchange beside them.
void RunExchanges(benchmark::State& state, int16_t code, size_t replyBytes, const char* ratio) {
    benchtool::EnsureOffscreenApp();
    mor::win::ScopedWarningHandler quiet([](std::string_view) {});
    ResetLibraryStateForTests();
    QuickRecorder recorder;
    const std::vector<uint8_t> request =
        code == 102 ? Packet(0, 1, 0)
                    : std::vector<uint8_t>{0xFF, 0xFF, 1, 103, 0, 0, 0, 4, 0, 0, 0, 0};
    const double bare =
        BareExchangeSeconds(recorder.Port(), request, replyBytes, code == 102 ? 2000 : 20);

    test::FakeControlContext context;
    CountingNeighbours neighbours;
    UnitLink link(context);
    link.SetReplyHandlers(&neighbours);
    std::string host = "127.0.0.1";
    if (link.Connect(host, recorder.Port()) != kConnected) {
        state.SkipWithError("no link to the recorder");
        return;
    }
    double linkSeconds = 0;
    for (auto _ : state) {
        const size_t before = neighbours.replies;
        const auto start = Clock::now();
        int32_t timeout = 10000;
        link.ArmRequestTimeout(timeout);
        link.SendUnitCommand(code, 0, 0);
        while (neighbours.replies == before && link.LinkUp()) {
            AfxPumpPendingMessages();
        }
        linkSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double perRound = linkSeconds / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["bare_us"] = bare * 1e6;
    state.counters["link_us"] = perRound * 1e6;
    state.counters[ratio] = bare > 0 ? perRound / bare : 0;
    state.SetBytesProcessed(int64_t(neighbours.bytes));
}

void BM_RequestRoundTrip(benchmark::State& state) {
    RunExchanges(state, 102, 18, "x_bare_ping_pong");
}

void BM_BlockReply(benchmark::State& state) {
    RunExchanges(state, 104, 8 + 5 + kBlockBytes, "x_bare_copy");
}

} // namespace

BENCHMARK(BM_RequestRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlockReply)->Unit(benchmark::kMillisecond);
