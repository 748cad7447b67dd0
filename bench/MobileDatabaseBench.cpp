// The mobile unit's recording database class on a large recording: opening it and listing every
// row as the image log is filled, beside the sqlite3 tool reading the same four columns of the
// same file; and one playback step with sound (a row read whole with its audio), its latency.
// The recording is written through the class first: rows of 4,000-byte pictures of cameras 0-3,
// and before every four pictures a camera-99 row of 1,000 bytes of sound. MOR_RQB_BENCH_FULL=1
// gives the full 32,768 rows; without it 1,024, for the single short run of the test suite. No
// timing is asserted: the ratio ("x_tool") and the latencies are reported as counters.

#include "readerctl/database/clsrqdbaccess.h"

#include "BenchFolder.h"
#include "SqliteTool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using mor::readerctl::clsrqdbaccess;
using mor::readerctl::MobileUnitRow;

bool Full() {
    const char* full = std::getenv("MOR_RQB_BENCH_FULL");
    return full != nullptr && std::string(full) == "1";
}
int Rows() {
    return Full() ? 32768 : 1024;
}

const fs::path& Folder() {
    static const benchtool::BenchFolder folder("mor-rqb-bench");
    return folder.path;
}

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Percentile(std::vector<double> values, int percent) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * size_t(percent) / 100)];
}

// A quiet database: the benchmark has no one to show message boxes to.
void Quiet(clsrqdbaccess& db) {
    db.SetPrompt([](const std::string&, unsigned, const std::string&) {});
    db.SetLog([](const std::string&) {});
}

// big.rqb, written once through the class as the unit link records a call.
const fs::path& BigRqb() {
    static const fs::path file = [] {
        const fs::path path = Folder() / "big.rqb";
        clsrqdbaccess db;
        Quiet(db);
        if (db.CreateNewDatabase(path.string()) != 0 ||
            db.OpenDatabase(path.string(), "RecordStream", false) != 0) {
            std::abort();
        }
        static constexpr uint8_t kNothing[1] = {0};
        std::mt19937 random(11);
        std::vector<uint8_t> image(4000), sound(1000);
        for (uint8_t& byte : sound) {
            byte = uint8_t(random());
        }
        const std::vector<uint8_t> titles(256, ' ');
        (void)db.StoreCameraTitles(titles);
        for (int row = 0; row < Rows(); ++row) {
            MobileUnitRow add;
            add.time = 2'000'000'000u + uint32_t(row / 5);
            add.serialText = kNothing;
            if (row % 5 == 0) {
                add.camera = clsrqdbaccess::kAudioCamera;
                add.imageData = kNothing;
                add.vehicleId = " ";
                add.audioData = sound;
            } else {
                for (uint8_t& byte : image) {
                    byte = uint8_t(random());
                }
                add.camera = uint8_t(row % 5 - 1);
                add.imageData = image;
                add.vehicleId = "VAN 12";
                add.imageQuality = 2;
                add.audioData = kNothing;
            }
            if (db.AddToDatabase(add) == -1) {
                std::abort();
            }
        }
        db.CloseDatabase();
        return path;
    }();
    return file;
}

// Opened for play (held exclusively), quiet; false, the benchmark skipped, when it does not open.
bool OpenForPlay(clsrqdbaccess& db, const fs::path& file, benchmark::State& state) {
    Quiet(db);
    uint8_t format = 0;
    if (db.OpenDatabase(file.string(), "RecordStream", format, true) != 0) {
        state.SkipWithError("the recording does not open");
        return false;
    }
    return true;
}

// Opened for play (held exclusively) and listed row by row, as the image log is filled.
void BM_OpenAndList(benchmark::State& state) {
    const fs::path& file = BigRqb();
    double ours = 0;
    int listed = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        clsrqdbaccess db;
        if (!OpenForPlay(db, file, state)) {
            return;
        }
        mor::readerctl::RqListEntry entry;
        listed = 0;
        for (int32_t read = 0; read == 0;) {
            read = db.GetNextRQRecordFromDatabase(entry);
            listed += read == 0 || read == -1 ? 1 : 0;
        }
        db.CloseDatabase();
        ours += Seconds(start);
    }
    ours /= double(state.iterations());
    const double tool = benchtool::ToolSeconds(
        file, "SELECT \"Time\", \"Camera Number\", \"Camera Titles Index\", \"ID\" FROM "
              "\"RecordStream\" ORDER BY \"ID\"");
    state.counters["rows"] = listed;
    state.counters["ours_ms"] = ours * 1e3;
    state.counters["tool_ms"] = tool * 1e3;
    state.SetLabel("yardstick: sqlite3 tool reading the same columns of the same file, process "
                   "start included");
    state.counters["x_tool"] = ours / tool;
}
BENCHMARK(BM_OpenAndList)->Unit(benchmark::kMillisecond)->Iterations(5);

// One step of play with sound: the next row read whole, its picture and its audio.
void BM_StepWithSound(benchmark::State& state) {
    const fs::path& file = BigRqb();
    clsrqdbaccess db;
    if (!OpenForPlay(db, file, state)) {
        return;
    }
    std::vector<double> steps;
    steps.reserve(size_t(state.max_iterations));
    mor::readerctl::RqStreamRecord record;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (db.GetNextRecordFromDatabase(record) != 0) {
            state.SkipWithError("a step failed");
            return;
        }
        benchmark::DoNotOptimize(record.audioData.data());
        steps.push_back(Seconds(start));
    }
    state.counters["step_p50_us"] = Percentile(steps, 50) * 1e6;
    state.counters["step_p99_us"] = Percentile(steps, 99) * 1e6;
    state.counters["step_max_us"] = Percentile(steps, 100) * 1e6;
}
BENCHMARK(BM_StepWithSound)->Unit(benchmark::kMicrosecond)->Iterations(5000);

} // namespace
