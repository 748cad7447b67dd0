// Server mode serving a raw recorded file to a viewer on loopback, beside a bare server doing
// the same exchanges. The viewer is a plain blocking socket on a thread of its own that asks for
// field after field, with a few requests in flight as a streaming viewer keeps them, and reads
// every reply whole; the server answers on the control's event loop, asleep in its poll between
// events as the control's loop is. The yardstick is a bare request-and-reply loop on a blocking
// socket on a thread of its own: it reads each request and writes a reply of the size server
// mode gave it, to the same viewer with the same requests in flight, so both do the same
// exchanges; only the reading of the file and its fields is not in it. Both are timed on the
// clock from the viewer's connect to the last byte. "x_bare_server" is server mode's time over
// the bare loop's (the target 1.5 or less); `cat` of the file into a loopback socket, as a whole
// process, is still shown ("x_cat"), though it does no requests.
#include "readerctl/FakeControlContext.h"
#include "readerctl/unitlink/ServerMode.h"
#include "readerctl/unitlink/UnitLink.h"

#include "platform/vb/VbWinsock.h"
#include "platform/win/Warning.h"
#include "tools/sample-recording/SampleRecording.h"

#include "BlockingSocket.h"
#include "OffscreenApp.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace mor::readerctl;
using Clock = std::chrono::steady_clock;
using benchtool::ReadAll;
using benchtool::WriteAll;

constexpr int kBlocks = 8;
constexpr size_t kBlockBytes = 2 * 1024 * 1024;
// Fields of each camera in a block: four cameras of the sample pictures fill most of it.
constexpr int kSecondsPerBlock = 24;
// Requests a viewer keeps in flight.
constexpr int kRequestsInFlight = 4;

sockaddr_in At(const std::string& host, int port) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    ::inet_pton(AF_INET, host.c_str(), &at.sin_addr);
    at.sin_port = htons(uint16_t(port));
    return at;
}

// A raw file of kBlocks blocks of the sample pictures, in a folder removed at exit.
class ServedFile {
public:
    ServedFile() {
        m_folder = std::filesystem::temp_directory_path() /
                   ("servermode_bench_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(m_folder);
        m_path = m_folder / "served.raw";
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        const std::vector<samplerecording::BlockPlan> plans =
            samplerecording::RawPlan(1, kSecondsPerBlock);
        for (int b = 0; b < kBlocks; ++b) {
            samplerecording::BlockPlan plan = plans[size_t(b) % plans.size()];
            plan.blockNumber = uint32_t(b);
            plan.baseTime += uint32_t(b * kSecondsPerBlock);
            std::string error;
            const std::vector<uint8_t> block = samplerecording::BuildBlock(plan, 1, error);
            if (block.empty()) {
                m_error = "block " + std::to_string(b) + ": " + error;
                return;
            }
            out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
            m_fields += plan.seconds * plan.cameras;
        }
        if (!out.good()) {
            m_error = "the file was not written";
        }
        m_bytes = size_t(kBlocks) * kBlockBytes;
    }
    ~ServedFile() {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    const std::string& Error() const { return m_error; }
    std::string Path() const { return m_path.string(); }
    int Fields() const { return m_fields; }
    size_t Bytes() const { return m_bytes; }

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_path;
    std::string m_error;
    int m_fields = 0;
    size_t m_bytes = 0;
};

const ServedFile& File() {
    static const ServedFile file;
    return file;
}

// Seconds `cat` takes to put the file into a loopback socket that this thread reads dry.
double CatSeconds(const std::string& path) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at = At("127.0.0.1", 0);
    ::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at);
    ::listen(listener, 1);
    socklen_t length = sizeof at;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length);
    const int writer = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(writer, reinterpret_cast<sockaddr*>(&at), sizeof at);
    const int reader = ::accept(listener, nullptr, nullptr);
    ::close(listener);

    const auto start = Clock::now();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writer, STDOUT_FILENO);
    std::string program = "cat";
    std::string file = path;
    char* argv[] = {program.data(), file.data(), nullptr};
    pid_t pid = 0;
    const bool spawned = ::posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(writer);
    std::vector<uint8_t> buffer(256 * 1024);
    while (spawned && ::recv(reader, buffer.data(), buffer.size(), 0) > 0) {
    }
    int status = 0;
    if (spawned) {
        ::waitpid(pid, &status, 0);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ::close(reader);
    return spawned && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : 0;
}

// The viewer: connects, asks for `fields` fields with kRequestsInFlight requests in flight,
// and reads each reply whole. Counts the bytes served and notes each reply's payload size;
// false when the link failed.
bool RunViewer(const std::string& host, int port, int fields, size_t& servedBytes,
               std::vector<size_t>* payloads = nullptr) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in to = At(host, port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return false;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const uint8_t next[] = {0xFF, 0xFF, 1, 0, 0, 0, 0, 0};
    std::vector<uint8_t> reply;
    int asked = 0;
    bool ok = true;
    for (int got = 0; ok && got < fields; ++got) {
        while (asked < fields && asked - got < kRequestsInFlight) {
            ok = ok && WriteAll(fd, next, sizeof next);
            ++asked;
        }
        uint8_t header[8];
        ok = ok && ReadAll(fd, header, sizeof header);
        const size_t payload =
            size_t(header[4]) << 24 | size_t(header[5]) << 16 | size_t(header[6]) << 8 | header[7];
        reply.resize(payload);
        ok = ok && header[2] == 101 && ReadAll(fd, reply.data(), payload);
        servedBytes += sizeof header + payload;
        if (payloads != nullptr) {
            payloads->push_back(payload);
        }
    }
    ::close(fd);
    return ok;
}

// Seconds the viewer takes against a bare server on a thread of its own: a blocking socket
// that reads each 8-byte request and writes a reply of the next of `payloads`' sizes.
double BareServerSeconds(const std::string& host, const std::vector<size_t>& payloads) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at = At(host, 0);
    ::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at);
    ::listen(listener, 1);
    socklen_t length = sizeof at;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length);
    const size_t largest =
        payloads.empty() ? 0 : *std::max_element(payloads.begin(), payloads.end());
    std::thread server([&] {
        const int fd = ::accept(listener, nullptr, nullptr);
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::vector<uint8_t> reply(8 + largest, 0x5A);
        for (size_t payload : payloads) {
            uint8_t request[8];
            if (!ReadAll(fd, request, sizeof request)) {
                break;
            }
            const uint8_t header[8] = {0xFF,
                                       0xFF,
                                       101,
                                       0,
                                       uint8_t(payload >> 24),
                                       uint8_t(payload >> 16),
                                       uint8_t(payload >> 8),
                                       uint8_t(payload)};
            std::memcpy(reply.data(), header, sizeof header);
            if (!WriteAll(fd, reply.data(), 8 + payload)) {
                break;
            }
        }
        ::close(fd);
    });
    size_t served = 0;
    const auto start = Clock::now();
    const bool ok = RunViewer(host, ntohs(at.sin_port), int(payloads.size()), served);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    server.join();
    ::close(listener);
    return ok ? seconds : 0;
}

void BM_ServeFileFields(benchmark::State& state) {
    const ServedFile& file = File();
    if (!file.Error().empty()) {
        state.SkipWithError(file.Error().c_str());
        return;
    }
    benchtool::EnsureOffscreenApp();
    mor::win::ScopedWarningHandler quiet([](std::string_view) {});
    ResetLibraryStateForTests();
    // A loopback address of this run's own, so that the viewer port is free.
    std::mt19937 random{std::random_device{}()};
    const std::string host = "127." + std::to_string(1 + random() % 250) + "." +
                             std::to_string(random() % 250) + "." +
                             std::to_string(1 + random() % 250);
    mor::vb::VbWinsock::SetListenAddress(host);

    double serveSeconds = 0;
    double bareSeconds = 0;
    double catSeconds = 0;
    size_t servedBytes = 0;
    for (auto _ : state) {
        test::FakeControlContext context;
        UnitLink link(context);
        ServerMode server(context, link);
        server.ServeFileToRemote(file.Path());
        if (!server.FileOpen()) {
            state.SkipWithError("the file was not served");
            break;
        }
        std::atomic<bool> done = false;
        bool ok = false;
        size_t served = 0;
        std::vector<size_t> payloads;
        const auto start = Clock::now();
        QAbstractEventDispatcher* const loop = QAbstractEventDispatcher::instance();
        std::thread viewer([&] {
            ok = RunViewer(host, ServerMode::kViewerPort, file.Fields(), served, &payloads);
            done = true;
            loop->wakeUp();
        });
        // As the control's own loop runs: asleep until a socket or a message wakes it.
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        viewer.join();
        serveSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        if (!ok) {
            state.SkipWithError("the viewer's link failed");
            break;
        }
        servedBytes += served;
        bareSeconds += BareServerSeconds(host, payloads);
        catSeconds += CatSeconds(file.Path());
    }
    mor::vb::VbWinsock::SetListenAddress("");
    const double rounds = double(std::max<int64_t>(state.iterations(), 1));
    const double servedPerRound = double(servedBytes) / rounds;
    state.counters["fields"] = file.Fields();
    state.counters["served_bytes"] = servedPerRound;
    state.counters["file_bytes"] = double(file.Bytes());
    state.counters["serve_ms"] = serveSeconds / rounds * 1e3;
    state.counters["bare_ms"] = bareSeconds / rounds * 1e3;
    state.counters["cat_ms"] = catSeconds / rounds * 1e3;
    state.SetLabel("yardstick: a bare request-and-reply loop of the same sizes, 4 requests in "
                   "flight, on a blocking loopback socket in this run");
    if (bareSeconds > 0) {
        state.counters["x_bare_server"] = serveSeconds / bareSeconds;
    }
    if (catSeconds > 0 && servedBytes > 0) {
        state.counters["x_cat"] = serveSeconds / catSeconds;
        state.counters["x_cat_per_byte"] =
            (serveSeconds / double(servedBytes)) / (catSeconds / (double(file.Bytes()) * rounds));
    }
    state.SetBytesProcessed(int64_t(servedBytes));
}

} // namespace

BENCHMARK(BM_ServeFileFields)->Unit(benchmark::kMillisecond);
