// The reader control's unit link on loopback against a recorder answering at once: request
// round trips (a request packet out, a short reply assembled and dispatched) beside a bare
// ping-pong of the same bytes on a blocking socket, and 2 MiB block replies beside a bare copy
// of 2 MiB over loopback. The "x_" counters are the link's time over the yardstick's, a bare
// exchange after each of the link's, on the clock and ("_cpu") in the thread's processor time:
// both wait for their replies blocked, so processor time is work.
#include "readerctl/FakeControlContext.h"
#include "readerctl/unitlink/UnitLink.h"
#include "tests/readerctl/SeamFakes.h"

#include "platform/afx/WinApp.h"
#include "platform/win/Warning.h"

#include "afx/AfxTestSupport.h"

#include "BlockingSocket.h"
#include "CopyYardstick.h"
#include "OffscreenApp.h"
#include "QuickRecorder.h"
#include "ThreadCpuClock.h"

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
using benchtool::Packet;
using benchtool::QuickRecorder;
using benchtool::ReadAll;
using benchtool::WriteAll;

using benchtool::kBlockBytes;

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

// A bare exchange of `request` for `replyBytes` on a connection of its own, timed on the clock
// and in the thread's processor time.
class BareExchange {
public:
    BareExchange(int port, std::vector<uint8_t> request, size_t replyBytes)
        : m_fd(BareConnect(port)), m_request(std::move(request)), m_reply(replyBytes) {}
    ~BareExchange() { ::close(m_fd); }
    BareExchange(const BareExchange&) = delete;
    BareExchange& operator=(const BareExchange&) = delete;

    void Once() {
        const auto start = Clock::now();
        const double cpuStart = benchtool::ThreadCpuSeconds();
        WriteAll(m_fd, m_request.data(), m_request.size());
        ReadAll(m_fd, m_reply.data(), m_reply.size());
        cpu += benchtool::ThreadCpuSeconds() - cpuStart;
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }

    double seconds = 0;
    double cpu = 0;

private:
    int m_fd;
    std::vector<uint8_t> m_request;
    std::vector<uint8_t> m_reply;
};

// The replies that reach the disk map and the export window.
struct CountingNeighbours : FakeUnitReplyHandlers {
    size_t replies = 0;
    size_t bytes = 0;
    void Count(std::span<const uint8_t> data) {
        ++replies;
        bytes += data.size();
    }
    void DiskMap(std::span<const uint8_t> data) override { Count(data); }
    void ExportBlock(std::span<const uint8_t> data) override { Count(data); }
};

// The link's exchanges of `code` timed per round, each followed by a bare exchange of the same
// bytes with a recorder of its own, so that both sides see the same load.
void RunExchanges(benchmark::State& state, int16_t code, size_t replyBytes, const char* ratio) {
    benchtool::EnsureOffscreenApp();
    mor::win::ScopedWarningHandler quiet([](std::string_view) {});
    ResetLibraryStateForTests();
    QuickRecorder recorder;
    QuickRecorder bareRecorder;
    BareExchange bare(bareRecorder.Port(),
                      code == 102
                          ? Packet(0, 1, 0)
                          : std::vector<uint8_t>{0xFF, 0xFF, 1, 103, 0, 0, 0, 4, 0, 0, 0, 0},
                      replyBytes);

    test::FakeControlContext context;
    CountingNeighbours neighbours;
    UnitLink link(context);
    link.SetReplyHandlers(&neighbours);
    std::string host = "127.0.0.1";
    if (link.Connect(host, recorder.Port()) != kConnected) {
        state.SkipWithError("no link to the recorder");
        return;
    }
    double linkSeconds = 0, linkCpu = 0;
    for (auto _ : state) {
        const size_t before = neighbours.replies;
        const auto start = Clock::now();
        const double cpuStart = benchtool::ThreadCpuSeconds();
        int32_t timeout = 10000;
        link.ArmRequestTimeout(timeout);
        link.SendUnitCommand(code, 0, 0);
        (void)mor::afx::test::PumpUntil(
            [&] { return neighbours.replies != before || !link.LinkUp(); },
            std::chrono::seconds(10));
        linkCpu += benchtool::ThreadCpuSeconds() - cpuStart;
        const double round = std::chrono::duration<double>(Clock::now() - start).count();
        linkSeconds += round;
        state.SetIterationTime(round);
        bare.Once();
    }
    const double rounds = double(std::max<int64_t>(state.iterations(), 1));
    state.SetLabel("yardstick: the same request and reply bytes on a blocking loopback socket, "
                   "in process, after each of the link's");
    if (!benchtool::CopyTookTime(state, bare.seconds / rounds, replyBytes)) {
        return;
    }
    state.counters["bare_us"] = bare.seconds / rounds * 1e6;
    state.counters["link_us"] = linkSeconds / rounds * 1e6;
    state.counters[ratio] = linkSeconds / bare.seconds;
    state.counters[std::string(ratio) + "_cpu"] = bare.cpu > 0 ? linkCpu / bare.cpu : 0;
    state.SetBytesProcessed(int64_t(neighbours.bytes));
}

void BM_RequestRoundTrip(benchmark::State& state) {
    RunExchanges(state, 102, 18, "x_bare_ping_pong");
}

void BM_BlockReply(benchmark::State& state) {
    RunExchanges(state, 104, 8 + 5 + kBlockBytes, "x_bare_copy");
}

} // namespace

// The time shown is the link's alone; the bare exchanges between its rounds are not in it.
BENCHMARK(BM_RequestRoundTrip)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_BlockReply)->Unit(benchmark::kMillisecond)->UseManualTime();
