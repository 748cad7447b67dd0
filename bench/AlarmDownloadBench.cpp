// An alarm download as the monitor runs it: a recorder on loopback calls, and the download window
// fetches its post-alarm images, 30 KB each, into a fresh alarm database. Beside it the sqlite3
// tool inserts as many blobs of the same size, one commit each, into a file of its own in the
// write-ahead journal the product records in. 1,000 images with
// MOR_ALARM_DOWNLOAD_BENCH_FULL=1 (four records of 250), 100 otherwise, for the single short run
// of the test suite. The download's timers run on virtual time, moved on as soon as the recorder
// and the window have heard each other out, so what is measured is the work. No timing is
// asserted; images stored a second and the ratio to the tool are counters.

#include "afx/AfxTestSupport.h"
#include "platform/afx/ScriptedPrompts.h"
#include "readerctl/calls/AlarmCallTestSupport.h"
#include "readerctl/calls/frmAlarmListen.h"
#include "readerctl/calls/frmGetAlarmData.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/database/clsAlmDBAccess.h"
#include "tools/unit-sim/UnitPacket.h"

#include "BenchFolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using alarmcalltest::Answer;
using alarmcalltest::Bytes;
using alarmcalltest::OwnAddress;
using alarmcalltest::ScriptedRecorder;
using namespace mor::readerctl;

constexpr size_t kImageBytes = 30 * 1024;
constexpr uint32_t kAlarmTime = 1000000000;

bool Full() {
    const char* full = std::getenv("MOR_ALARM_DOWNLOAD_BENCH_FULL");
    return full != nullptr && std::string(full) == "1";
}
int Records() {
    return Full() ? 4 : 1;
}
uint8_t ImagesPerRecord() {
    return Full() ? 250 : 100;
}

const fs::path& Folder() {
    static const benchtool::BenchFolder folder("mor-alarm-download-bench");
    return folder.path;
}

// A grey wavelet field of one section, padded with zero words to 30 KB.
Bytes Field() {
    // The header of a small grey field, its word count W at 12-15 (set below), its section
    // table of one word and the section; zero words pad it to W.
    Bytes field{0x57, 0x00, 0x00, 0x00, 0x00, 0x01, 0x09, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,
                0x00, 0x0A, 0x00, 0x2D, 0x00, 0x24, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xAA, 0xBB, 0xCC, 0xDD};
    const uint32_t words = kImageBytes / 4;
    for (int i = 0; i < 4; ++i) {
        field[12 + size_t(i)] = uint8_t(words >> (24 - 8 * i));
    }
    field.resize(kImageBytes, 0);
    return field;
}

// The alarm information: records of camera 3 with post-alarm images only.
Bytes AlarmInfo() {
    Bytes info{0, 2, 49, 0};
    for (int r = 0; r < Records(); ++r) {
        Bytes record(49, 0);
        record[0] = 3;
        const char title[] = "Front Door";
        std::copy(title, title + 10, record.begin() + 2);
        record[20] = 1;                    // alarm block 0x100
        record[28] = 1, record[29] = 0x10; // post block 0x110
        record[33] = 0x10;                 // post-alarm images
        for (int i = 0; i < 4; ++i) {
            record[42 + size_t(i)] = uint8_t((kAlarmTime + 5) >> (24 - 8 * i));
        }
        record[48] = ImagesPerRecord();
        info.insert(info.end(), record.begin(), record.end());
    }
    return info;
}

struct Script {
    Bytes field = Field();
    Bytes info = AlarmInfo();
    int actions = 0;
    uint32_t at = kAlarmTime;

    Answer operator()(uint8_t c, uint8_t t, const Bytes&) {
        using unitsim::Packet;
        if (c == 5 && t == 0) {
            return {{Packet(105, 0, {1})}};
        }
        if (c == 5 && t == 1) {
            Bytes status(96, 0);
            status[0] = 1;
            return {{Packet(105, 1, status)}};
        }
        if (c == 6 && t == 1) {
            return {{Packet(106, 1, actions++ == 0 ? Bytes{1, 0, 1, 0, 0, 0, 0, 0} : Bytes(8, 0))}};
        }
        if (c == 6 && t == 2) {
            return {{Packet(106, 2, {0})}};
        }
        if (c == 6 && t == 0) {
            return {{Packet(106, 0, info)}};
        }
        if (c == 1) {
            const uint32_t time = at++;
            // 02, the second, 01 10, the unit time (big-endian) and 0, then the field: the head
            // made whole, where g++ 12 warns (wrongly) on a byte pushed after an insert.
            Bytes image{0x02,
                        uint8_t(time % 60),
                        0x01,
                        0x10,
                        uint8_t(time >> 24),
                        uint8_t(time >> 16),
                        uint8_t(time >> 8),
                        uint8_t(time),
                        0};
            image.insert(image.end(), field.begin(), field.end());
            return {{Packet(101, 0, image)}};
        }
        return {};
    }
};

// The whole download, on the wall clock; false when it did not store every image.
bool Download(const fs::path& file, double& seconds) {
    mor::afx::test::EnsureQtApp();
    ResetLibraryStateForTests();
    alarmcalltest::VirtualTimeRig rig;
    mor::afx::ScriptedPrompts prompts;
    mor::vb::VbWinsock::SetListenAddress(OwnAddress(1));
    clsAlmDBAccess database;
    if (!database.OpenDatabase(file.string()).ok()) {
        return false;
    }
    frmAlarmListen listener(0, {});
    std::unique_ptr<frmGetAlarmData> download;
    listener.onCallReceived = [&](int32_t& requestID) {
        frmGetAlarmData::Services services;
        services.database = &database;
        services.imageCounts = {0, 0, 250};
        services.autoDisconnect = true;
        download = std::make_unique<frmGetAlarmData>(services);
        download->Init(requestID);
    };
    alarmcalltest::RecorderGroup group;
    rig.scheduler.beforeTimeMoves = [&](uint64_t) { group.CatchUp(); };
    const Clock::time_point start = Clock::now();
    group.recorders.push_back(std::make_unique<ScriptedRecorder>(OwnAddress(2), OwnAddress(1),
                                                                 listener.LocalPort(), Script{}));
    mor::afx::test::PumpUntil([&] { return download != nullptr; });
    while (download != nullptr && !download->Finished()) {
        mor::afx::test::Pump();
        rig.scheduler.Advance(std::chrono::milliseconds(1));
    }
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (const std::string& warning : rig.warnings) {
        std::fprintf(stderr, "alarm_download_bench: %s\n", warning.c_str());
    }
    download.reset();
    group.recorders.clear();
    (void)database.CloseDatabase();
    mor::vb::VbWinsock::SetListenAddress("0.0.0.0");
    const std::string counted = "sqlite3 '" + file.string() +
                                "' 'SELECT count(*) FROM AlarmData;' > '" +
                                (Folder() / "count.txt").string() + "'";
    if (std::system(counted.c_str()) != 0) {
        return false;
    }
    std::ifstream in(Folder() / "count.txt");
    int rows = 0;
    in >> rows;
    if (rows != Records() * ImagesPerRecord()) {
        std::fprintf(stderr, "alarm_download_bench: %d images stored\n", rows);
    }
    return rows == Records() * ImagesPerRecord();
}

// The yardstick's method, printed beside the result.
constexpr const char* kToolMethod =
    "yardstick: sqlite3 tool, WAL journal and synchronous=FULL as the product, one commit a blob";

// The sqlite3 tool inserting as many blobs of the same size, one commit each, in the journal
// the product writes a download in.
double ToolSeconds() {
    const fs::path file = Folder() / "tool.db";
    fs::remove(file);
    const fs::path script = Folder() / "insert.sql";
    {
        std::ofstream sql(script);
        sql << "PRAGMA journal_mode=WAL;\nPRAGMA synchronous=FULL;\nCREATE TABLE t(image BLOB);\n";
        for (int i = 0; i < Records() * ImagesPerRecord(); ++i) {
            sql << "INSERT INTO t VALUES(randomblob(" << kImageBytes << "));\n";
        }
    }
    const std::string command =
        "sqlite3 -bail '" + file.string() + "' < '" + script.string() + "' > /dev/null";
    const Clock::time_point start = Clock::now();
    if (std::system(command.c_str()) != 0) {
        return -1;
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_AlarmDownloadOf30KBImages(benchmark::State& state) {
    const double images = Records() * ImagesPerRecord();
    double total = 0;
    for (auto _ : state) {
        const fs::path file = Folder() / "alarms.mdb";
        fs::remove(file);
        double seconds = 0;
        if (!Download(file, seconds)) {
            state.SkipWithError("the download did not store every image");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double mean = total / double(state.iterations());
    const double tool = ToolSeconds();
    state.SetLabel(kToolMethod);
    state.counters["images_per_s"] = images / mean;
    if (tool > 0) {
        state.counters["tool_images_per_s"] = images / tool;
        state.counters["x_tool"] = mean / tool;
    }
}
BENCHMARK(BM_AlarmDownloadOf30KBImages)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
