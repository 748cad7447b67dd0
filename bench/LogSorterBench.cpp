// The sorter's whole-file pass with one include word (Case Sensitive) over a console log of
// 1,000,000 lines, beside grep -F -c of the same word on the same file in the same run. The
// target is at least half of grep's speed: "x_grep_speed" is grep's time over the pass's time,
// "x_grep_cpu_speed" the same in CPU time (which holds on a busy machine); "wc_ms" is wc -l over
// the same file.
// The run fails when the listed lines and grep's count differ.

#include "logsorter/CLogReader.h"
#include "logsorter/LogFilter.h"

#include "CountingTool.h"
#include "ThreadCpuClock.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 1000000;
constexpr const char* kWord = "Alarm";

// Removes the generated log when the program ends.
struct BenchFolder {
    std::filesystem::path path;
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// A log in the console's form: "%b %d %H:%M:%S " and the text, each line ended by CR LF.
const std::filesystem::path& BenchLog() {
    static const std::filesystem::path file = [] {
        static const BenchFolder folder{std::filesystem::temp_directory_path() /
                                        ("mor-logsorter-bench-" + std::to_string(::getpid()))};
        std::filesystem::create_directories(folder.path);
        const auto path = folder.path / "logfile.txt";
        std::FILE* out = std::fopen(path.c_str(), "wb");
        static const char* const kTexts[] = {
            "OnIdle, Real Number%d",       "Alarm %d Acknowledged",
            "Camera %d selected",          "Memo written by guard%d",
            "Access granted, door %d",     "Alarms reset on loop %d",
            "Capture started on input %d", "Programming Mode entered",
            "Station Active, unit %d",     "Log In guard%d"};
        std::time_t when = 1186495402; // Aug 07 14:03:22
        char stamp[32];
        char text[128];
        for (int i = 0; i < kLines; ++i) {
            std::tm parts{};
            const std::time_t now = when + i / 7;
            gmtime_r(&now, &parts);
            std::strftime(stamp, sizeof stamp, "%b %d %H:%M:%S ", &parts);
            std::snprintf(text, sizeof text, kTexts[(i * 7 + i / 3) % 10], i % 977);
            std::fprintf(out, "%s%s\r\n", stamp, text);
        }
        std::fclose(out);
        return path;
    }();
    return file;
}

// grep -F -c's count and time; -1 when it cannot run.
long RunGrep(const std::filesystem::path& file, double& seconds, double& cpuSeconds) {
    return benchtool::RunCountingTool({"grep", "-F", "-c", kWord, file.string()}, seconds,
                                      &cpuSeconds);
}

void BM_WholeFilePassOneWord(benchmark::State& state) {
    const auto& file = BenchLog();
    mor::logsorter::FilterSettings settings;
    settings.m_strWords = std::string("(") + kWord + ")";
    settings.m_bCaseSensitive = true;
    std::size_t listed = 0;
    double passSeconds = 0;
    double passCpuSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = benchtool::ThreadCpuSeconds();
        mor::logsorter::CLogReader reader;
        if (!reader.Open(file).ok()) {
            state.SkipWithError("cannot open the generated log");
            return;
        }
        mor::logsorter::SetupWordFilter(settings, reader);
        reader.Reset();
        reader.LoadLines();
        listed = reader.LineCount();
        passCpuSeconds += benchtool::ThreadCpuSeconds() - cpuStart;
        passSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    passSeconds /= double(state.iterations());
    passCpuSeconds /= double(state.iterations());
    // The tools' best of three, wall and CPU time.
    double grepSeconds = 1e9;
    double grepCpuSeconds = 1e9;
    long grepCount = -1;
    for (int run = 0; run < 3; ++run) {
        double seconds = 0;
        double cpu = 0;
        grepCount = RunGrep(file, seconds, cpu);
        if (grepCount < 0) {
            state.SkipWithError("grep -F -c could not run");
            return;
        }
        grepSeconds = std::min(grepSeconds, seconds);
        grepCpuSeconds = std::min(grepCpuSeconds, cpu);
    }
    if (grepCount != static_cast<long>(listed)) {
        state.SkipWithError(("listed " + std::to_string(listed) + " lines, grep counted " +
                             std::to_string(grepCount))
                                .c_str());
        return;
    }
    double wcSeconds = 1e9;
    double wcCpuSeconds = 1e9;
    for (int run = 0; run < 3; ++run) {
        double seconds = 0;
        double cpu = 0;
        if (benchtool::RunCountingTool({"wc", "-l", file.string()}, seconds, &cpu) == kLines) {
            wcSeconds = std::min(wcSeconds, seconds);
            wcCpuSeconds = std::min(wcCpuSeconds, cpu);
        }
    }
    state.counters["lines_listed"] = double(listed);
    state.counters["grep_count"] = double(grepCount);
    state.counters["pass_ms"] = passSeconds * 1e3;
    state.counters["grep_ms"] = grepSeconds * 1e3;
    state.counters["wc_ms"] = wcSeconds * 1e3;
    state.counters["pass_cpu_ms"] = passCpuSeconds * 1e3;
    state.counters["grep_cpu_ms"] = grepCpuSeconds * 1e3;
    state.counters["wc_cpu_ms"] = wcCpuSeconds * 1e3;
    state.SetLabel("yardstick: grep -F -c and wc -l on the same file as whole processes, clock and "
                   "processor time");
    state.counters["x_grep_speed"] = grepSeconds / passSeconds;
    state.counters["x_grep_cpu_speed"] = grepCpuSeconds / passCpuSeconds;
    state.SetBytesProcessed(std::int64_t(state.iterations()) *
                            std::int64_t(std::filesystem::file_size(file)));
}
BENCHMARK(BM_WholeFilePassOneWord)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
