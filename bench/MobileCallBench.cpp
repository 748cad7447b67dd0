// Eight mobile units on loopback call at once and upload 30 KB images into the calls'
// databases, each call in its own call window on the GUI thread, accepted as soon as it is
// pending. Measured: images stored a second over all eight calls ("x_sqlite3", wanted 0.8 or
// more) beside the slower of two bounds: the sqlite3 tool inserting as many blobs of the same
// size one commit each in the same write-ahead journal, and the pace of the calls' state
// machine, which asks for one image a step of its 100 ms timer, so a call of 40 images can
// take no less than its 47 steps whatever the disk does. "x_sqlite3_cpu" is the GUI thread's
// processor time an image over the tool's a blob. Also the GUI thread's longest stall: the
// most a 5 ms probe timer came late, and the longest accept of a call (its database made and
// opened). No timing is asserted; the figures are counters.

#include "afx/AfxTestSupport.h"
#include "support/LoopbackAddress.h"

#include "platform/afx/ScriptedPrompts.h"
#include "platform/vb/VbForm.h"
#include "platform/vb/VbTimer.h"
#include "platform/vb/VbWinsock.h"
#include "readerctl/calls/frmAlarmListen.h"
#include "readerctl/calls/frmProcessRQ9Call.h"
#include "readerctl/core/OwnedState.h"
#include "tools/recorder-unit/UnitPacket.h"

#include "BenchFolder.h"
#include "BlockingSocket.h"
#include "CountingTool.h"
#include "ThreadCpuClock.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;
using namespace mor::readerctl;
using recorderunit::Packet;

constexpr int kUnits = 8;
constexpr int kImagesPerUnit = 40;
constexpr size_t kImageBytes = 30 * 1024;
// The steps of a call's timer at the least: connection, status, reason, camera titles and the
// start of the images before them; one for each image; then the request answered by the end of the
// upload, and the step that ends the call.
constexpr int kCallSteps = 5 + kImagesPerUnit + 2;
constexpr double kStepSeconds = 0.1;

// 101/102 with a 30 KB image: E (its bytes) at 12, camera byte at 33, W at 34.
Bytes ImagePacket(uint32_t time) {
    Bytes body(22 + kImageBytes, 0x5A);
    std::fill(body.begin(), body.begin() + 22, 0);
    for (int k = 0; k < 4; ++k) {
        body[size_t(6 + k)] = uint8_t(time >> (24 - 8 * k));
        body[size_t(12 + k)] = uint8_t(kImageBytes >> (24 - 8 * k));
        body[size_t(34 + k)] = uint8_t((kImageBytes / 4) >> (24 - 8 * k));
    }
    body[33] = 1;
    return Packet(101, 102, body);
}

int Bound(const std::string& address, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(uint16_t(port));
    ::inet_pton(AF_INET, address.c_str(), &at.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One unit: calls the control from its address, answers the call-back, serves its images and
// then says the upload is over.
void RunUnit(const std::string& address, const std::string& control, int callPort) {
    const int listen = Bound(address, 1024);
    if (listen < 0 || ::listen(listen, 2) != 0) {
        std::abort();
    }
    const int call = Bound(address, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(uint16_t(callPort));
    ::inet_pton(AF_INET, control.c_str(), &target.sin_addr);
    if (::connect(call, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        std::abort();
    }
    const int io = ::accept4(listen, nullptr, nullptr, SOCK_CLOEXEC);
    Bytes status(109, 0);
    status[86] = 'B';
    status[87] = uint8_t('0' + address.back() % 10);
    status[102] = 0x81;
    const Bytes reason{1, 1, 0, 0, 0, 77, 0, 9, 0, 0, 0, 1, 0x3B, 0x9A, 0xCA, 0};
    int served = 0;
    Bytes header(8);
    while (benchtool::ReadAll(io, header.data(), header.size())) {
        const uint32_t length = uint32_t(header[4]) << 24 | uint32_t(header[5]) << 16 |
                                uint32_t(header[6]) << 8 | header[7];
        Bytes payload(length);
        if (!benchtool::ReadAll(io, payload.data(), payload.size())) {
            break;
        }
        Bytes reply;
        const int code = header[2] * 256 + header[3];
        if (code == 5 * 256 + 0) {
            reply = Packet(105, 0, {1, 0, 0, '@'});
        } else if (code == 5 * 256 + 1) {
            reply = Packet(105, 1, status);
        } else if (code == 9 * 256 + 9) {
            reply = Packet(109, 9, reason);
        } else if (code == 0 * 256 + 1) {
            reply = Packet(100, 1, Bytes(32, 'T'));
        } else if (code == 1 * 256 + 0) {
            reply = served < kImagesPerUnit ? ImagePacket(1000000000u + uint32_t(served++))
                                            : Packet(109, 8, {});
        }
        if (!reply.empty() && !benchtool::WriteAll(io, reply.data(), reply.size())) {
            break;
        }
    }
    ::close(io);
    ::close(call);
    ::close(listen);
}

struct Handler : RQ9CallHandlerEvents {
    bool ended = false;
    void CallbackFunction(int32_t code, int32_t, const std::string&) override {
        ended = ended || code == 0;
    }
    void RQ9Callback(int32_t, int32_t, const std::vector<uint8_t>&) override {}
    // No call list: a call the unit ends keeps its record without notes.
    void CallEndingUnnoted(int32_t) override {}
};

// A 5 ms timer on the GUI loop: how late it came at worst.
const mor::vb::VbFormTemplate kProbeForm{.name = "frmProbe",
                                         .controls = {mor::vb::VbTimerLine("tmrProbe", 5, false)}};

// The sqlite3 tool inserting the blobs into one file, one commit each, in the journal the calls'
// databases record in.
double ToolSecondsForBlobs(const fs::path& folder, int count, double* cpuSeconds) {
    const fs::path file = folder / "tool.db";
    const fs::path script = folder / "insert.sql";
    {
        std::ofstream out(script);
        out << "PRAGMA journal_mode=WAL;\nPRAGMA synchronous=FULL;\n"
               "CREATE TABLE t(id INTEGER PRIMARY KEY, image BLOB);\n";
        for (int i = 0; i < count; ++i) {
            out << "INSERT INTO t(image) VALUES (randomblob(" << kImageBytes << "));\n";
        }
        out << "SELECT count(*) FROM t;\n";
    }
    fs::remove(file);
    double seconds = 0;
    if (benchtool::RunCountingTool({"sqlite3", file.string(), ".read " + script.string()}, seconds,
                                   cpuSeconds) < 0) {
        return -1;
    }
    return seconds;
}

void BM_EightUnitsUploading(benchmark::State& state) {
    mor::afx::test::EnsureQtApp();
    const benchtool::BenchFolder folder("mor-mobile-call-bench");
    ::setenv("MOR_DRIVE_ROOT", (folder.path / "drives").c_str(), 1);
    fs::create_directories(folder.path / "drives" / "c" / "bench");
    mor::afx::ScriptedPrompts prompts;
    const std::string control = ProcessLoopbackAddress(1);
    mor::vb::VbWinsock::SetListenAddress(control);
    double storedPerSecond = 0;
    double worstLateMs = 0;
    double acceptMs = 0;
    double guiCpu = 0;
    for (auto _ : state) {
        ResetLibraryStateForTests();
        std::vector<std::unique_ptr<frmProcessRQ9Call>> calls;
        std::vector<std::unique_ptr<Handler>> handlers;
        frmAlarmListen listener(0, {});
        listener.onCallReceived = [&](int32_t& requestId) {
            RQ9CallServices services;
            services.dataFolder = [] { return std::string("c:\\bench"); };
            auto call = std::make_unique<frmProcessRQ9Call>(std::move(services));
            handlers.push_back(std::make_unique<Handler>());
            (void)call->Init(requestId, int32_t(calls.size()), *handlers.back());
            calls.push_back(std::move(call));
        };
        mor::vb::VbForm probe(kProbeForm);
        probe.Load();
        Clock::time_point lastTick = Clock::now();
        double late = 0;
        probe.Timer("tmrProbe")->onTimer = [&] {
            const Clock::time_point now = Clock::now();
            late = std::max(late,
                            std::chrono::duration<double, std::milli>(now - lastTick).count() - 5);
            lastTick = now;
        };
        std::vector<std::thread> units;
        for (int u = 0; u < kUnits; ++u) {
            units.emplace_back(RunUnit, ProcessLoopbackAddress(2 + u), control,
                               listener.LocalPort());
        }
        const Clock::time_point start = Clock::now();
        const double cpuStart = benchtool::ThreadCpuSeconds();
        probe.Timer("tmrProbe")->SetEnabled(true);
        lastTick = Clock::now();
        const bool done = mor::afx::test::PumpUntil(
            [&] {
                // The operator accepts one call at a time, as clicks come.
                for (auto& call : calls) {
                    if (call->RqCallState() == 12 && !call->HasDatabase()) {
                        const Clock::time_point clicked = Clock::now();
                        call->ControlStateMachine(2);
                        acceptMs = std::max(acceptMs, std::chrono::duration<double, std::milli>(
                                                          Clock::now() - clicked)
                                                          .count());
                        break;
                    }
                }
                return calls.size() == kUnits &&
                       std::all_of(handlers.begin(), handlers.end(),
                                   [](const auto& h) { return h->ended; });
            },
            std::chrono::seconds(120));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        guiCpu += benchtool::ThreadCpuSeconds() - cpuStart;
        probe.Timer("tmrProbe")->SetEnabled(false);
        for (std::thread& unit : units) {
            unit.join();
        }
        if (!done) {
            state.SkipWithError("the calls did not end");
            return;
        }
        storedPerSecond = kUnits * kImagesPerUnit / seconds;
        worstLateMs = std::max(worstLateMs, late);
        calls.clear();
        for (const auto& entry : fs::directory_iterator(folder.path / "drives" / "c" / "bench")) {
            fs::remove(entry.path());
        }
    }
    constexpr int kImages = kUnits * kImagesPerUnit;
    double toolCpu = 0;
    const double toolSeconds = ToolSecondsForBlobs(folder.path, kImages, &toolCpu);
    const double toolPerSecond = toolSeconds > 0 ? kImages / toolSeconds : 0;
    // The calls run side by side, so their steps bound all eight as they bind one.
    const double pacedPerSecond = kImages / (kCallSteps * kStepSeconds);
    const double boundPerSecond = std::min(toolPerSecond, pacedPerSecond);
    const double images = kImages * double(std::max<int64_t>(state.iterations(), 1));
    state.SetLabel("yardstick: the slower of the sqlite3 tool (WAL journal and synchronous=FULL "
                   "as the product, one commit a blob) and the calls' 100 ms steps");
    state.counters["images_per_s"] = storedPerSecond;
    state.counters["sqlite3_per_s"] = toolPerSecond;
    state.counters["paced_per_s"] = pacedPerSecond;
    state.counters["x_sqlite3"] = boundPerSecond > 0 ? storedPerSecond / boundPerSecond : 0;
    state.counters["x_sqlite3_cpu"] = toolCpu > 0 ? (guiCpu / images) / (toolCpu / kImages) : 0;
    state.counters["gui_stall_ms"] = worstLateMs;
    state.counters["accept_ms"] = acceptMs;
    mor::vb::VbWinsock::SetListenAddress("0.0.0.0");
}
BENCHMARK(BM_EightUnitsUploading)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
