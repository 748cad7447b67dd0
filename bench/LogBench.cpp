// Log lines written through CLogEntry (open, append, close per line, under the log lock)
// beside a plain buffered fwrite loop of the same lines into a file held open. The target is
// at least 10,000 lines per second; "x_fwrite" says how many times slower a log line is.

#include "console/services/AppFlags.h"
#include "console/services/CLogEntry.h"
#include "console/services/LogFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

std::filesystem::path BenchFolder() {
    const auto folder = std::filesystem::temp_directory_path() / "mor-log-bench";
    std::filesystem::create_directories(folder);
    return folder;
}

// Seconds per line of the plain loop over `lines` lines of the same form.
double FwriteSecondsPerLine(const std::filesystem::path& file, int lines) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) {
        return 0;
    }
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < lines; ++i) {
        const std::string line =
            LogFile::Stamp() + "OnIdle, Real Number" + std::to_string(i) + "\r\n";
        std::fwrite(line.data(), 1, line.size(), out);
    }
    std::fclose(out);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / lines;
}

void BM_LogEntry(benchmark::State& state) {
    const auto folder = BenchFolder();
    std::filesystem::remove(folder / "logfile.txt");
    LogFile::SetPath(folder / "logfile.txt");
    SetAppFlags(AppFlag::LongLog);
    unsigned number = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        CLogEntry("OnIdle, Real Number%u", number++);
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    ClearAppFlags(AppFlag::LongLog);
    state.SetItemsProcessed(state.iterations());
    const double logPerLine = spent.count() / double(state.iterations());
    const double fwritePerLine = FwriteSecondsPerLine(folder / "plain.txt", 100000);
    if (fwritePerLine > 0) {
        state.counters["x_fwrite"] = logPerLine / fwritePerLine;
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LogEntry);

void BM_PlainFwrite(benchmark::State& state) {
    const auto folder = BenchFolder();
    std::FILE* out = std::fopen((folder / "plain.txt").c_str(), "wb");
    unsigned number = 0;
    for (auto _ : state) {
        const std::string line =
            LogFile::Stamp() + "OnIdle, Real Number" + std::to_string(number++) + "\r\n";
        std::fwrite(line.data(), 1, line.size(), out);
    }
    std::fclose(out);
    state.SetItemsProcessed(state.iterations());
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PlainFwrite);

} // namespace
