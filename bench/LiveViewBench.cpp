// The live view as a container sees it: the control made by its class factory from its library
// (as tools/control-host makes it) in a host window on the offscreen platform, in the 16-camera
// layout, connected to tools/recorder-unit on loopback serving the 16-camera sample recording
// live. Every field the unit serves is decoded, drawn into its cell and painted through the
// real widget path. The program's own processor time (every thread of it) over the fields the
// unit served in the same time gives the processor time a field, and the share of a core the
// control would take at 960 fields a second (16 cameras at 60).
#include "afx/AfxTestSupport.h"
#include "support/BackgroundProgram.h"
#include "support/ProgramRunner.h"
#include "tools/control-host/CControlHostWnd.h"
#include "tools/control-host/ControlHostScript.h"

#include "platform/afx/ControlContainer.h"
#include "platform/afx/qt/Controls.h"
#include "platform/win/RegistryStore.h"
#include "platform/win/Warning.h"

#include "BenchFolder.h"
#include "ThreadCpuClock.h"

#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kFieldsPerSecond = 960; // 16 cameras at 60 fields a second
constexpr int kWindowMs = 250;           // one iteration: this much live view

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines written to a growing file, read on from where the last count stopped.
class LineCounter {
public:
    explicit LineCounter(fs::path path) : m_path(std::move(path)) {}
    size_t Count() {
        std::ifstream in(m_path, std::ios::binary);
        in.seekg(std::streamoff(m_read));
        char buffer[1 << 16];
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            m_read += size_t(in.gcount());
            m_lines += size_t(std::count(buffer, buffer + in.gcount(), '\n'));
        }
        return m_lines;
    }

private:
    fs::path m_path;
    size_t m_read = 0;
    size_t m_lines = 0;
};

// The container's event loop for that long, as an application runs it: it sleeps until the
// next event (the host script's "wait" polls every 2 ms, which is the script's cost, not the
// control's).
void RunEventLoopFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// tools/recorder-unit serving the sample live on a port of its own, writing a line for every
// field it serves; ended by SIGTERM, as a script ends it.
class Recorder {
public:
    Recorder(const fs::path& folder, const fs::path& recording)
        : served(folder / "served.txt"), m_log(folder / "unit.log"),
          m_unit({RECORDER_UNIT_PATH, "--listen", "127.0.0.1:0", "--no-discovery", "--live",
                  recording.string(), "--connect-reply", "01 00 00 41", "--served-fields",
                  served.string()},
                 m_log) {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (m_unit.Running() && port == 0 && Clock::now() < deadline) {
            std::istringstream log(ReadAll(m_log));
            std::string word;
            if (log >> word && word == "listening") {
                log >> port;
            }
        }
    }
    ~Recorder() { m_unit.Stop(SIGTERM); }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    fs::path served;
    int port = 0;

private:
    fs::path m_log;
    programrunner::BackgroundProgram m_unit;
};

void BM_LiveViewSixteenCells(benchmark::State& state) {
    mor::afx::test::EnsureQtApp();
    AfxEnableControlContainer();
    mor::win::ScopedWarningHandler quiet([](std::string_view) {});
    benchtool::BenchFolder folder("live_view_bench");
    ::setenv("MOR_DRIVE_ROOT", folder.path.c_str(), 1);
    mor::win::RegistryStore::SetInstancePath(folder.path / "registry.txt");
    const fs::path recording = folder.path / "sample";
    if (programrunner::RunProgram(SAMPLE_RECORDING_PATH,
                                  {"--folder", recording.string(), "--cameras", "16"},
                                  folder.path / "sample.txt") != 0) {
        state.SkipWithError("sample-recording failed");
        return;
    }
    Recorder unit(folder.path, recording / "sample.raw");
    if (unit.port == 0) {
        state.SkipWithError("the recorder unit did not listen");
        return;
    }

    LineCounter served(unit.served);
    std::vector<std::string> lines;
    auto print = [&](const std::string& line) { lines.push_back(line); };
    CControlHostWnd host(print);
    if (!host.Create(nullptr)) {
        state.SkipWithError("no host window");
        return;
    }
    {
        ControlHostScript runner(host, print);
        runner.Run("register {6C2ADAE4-205D-4C79-A9EC-7A0B02F042A7} Trevicon.Vidmora "
                   "Trevicon.dll\n"
                   "size 740 620\n"
                   "create v Trevicon.Vidmora at 0 0 720 600\n"
                   "call v SetVideoStandard 0\n"
                   "put v Multi_Screen_Mode 2\n"
                   "call v Connect \"127.0.0.1\" | " +
                   std::to_string(unit.port) +
                   "\n"
                   "call v Enter_Live_Look_In_Mode\n"
                   "call v Play\n");
        // Start-up (the connection, the first requests, the first paints of every cell) is not
        // the steady state: wait until every camera has had a few fields.
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (served.Count() < 16 * 4 && Clock::now() < deadline) {
            runner.RunLine("wait 50");
        }
        if (served.Count() < 16 * 4) {
            state.SkipWithError("the unit served no live fields");
        } else {
            RunEventLoopFor(500);
            double cpu = 0, wall = 0;
            size_t fields = 0;
            for (auto _ : state) {
                const size_t before = served.Count();
                const double cpuStart = benchtool::ProcessCpuSeconds();
                const auto start = Clock::now();
                RunEventLoopFor(kWindowMs);
                const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
                cpu += benchtool::ProcessCpuSeconds() - cpuStart;
                wall += seconds;
                fields += served.Count() - before;
                state.SetIterationTime(seconds);
            }
            const double perField = fields > 0 ? cpu / double(fields) : 0;
            state.counters["fields"] = double(fields);
            state.counters["fields_per_s"] = wall > 0 ? double(fields) / wall : 0;
            state.counters["cpu_us_per_field"] = perField * 1e6;
            state.counters["share_of_core_at_960"] = perField * kFieldsPerSecond;
            state.SetLabel("the program's processor time over the fields the unit served; target: "
                           "share_of_core_at_960 1 or less");
        }
        runner.Run("destroy v\n");
    }
    host.DestroyWindow();
    mor::afx::SetActiveXHost(nullptr);
}

} // namespace

// A fixed number of windows (3 s of live view): the library would otherwise call the function
// again with more iterations to fill a minimum time, making the recording, starting the unit and
// warming the cells up each time.
BENCHMARK(BM_LiveViewSixteenCells)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(12);
