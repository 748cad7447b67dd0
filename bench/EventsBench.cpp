// The events list over an events file of 32,000 lines: opening it (reading and listing every
// line) and refiltering it per click (Alarms cleared and ticked again), beside grep -c of the
// same file in the same run ("x_grep_speed" is grep's time over the load's time). The targets:
// "load_ms" 100 or less, each click 50 or less. The run fails when the lines listed and grep's
// count differ.

#include "CountingTool.h"
#include "SchedWait.h"
#include "ThreadCpuClock.h"
#include "afx/AfxTestSupport.h"
#include "support/FakeConsoleServices.h"
#include "win/ScopedTempDir.h"

#include "console/dialogs/events/CEventsDlg.h"
#include "console/document/CLocatorDoc.h"
#include "platform/afx/Button.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/ScriptedPrompts.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kLines = 32000;

// A users tree with bob's events file of this login.
struct EventsSite {
    ScopedTempDir folder;
    CLocatorDoc doc;
    FakeConsoleServices services;
    std::filesystem::path file;

    EventsSite() {
        ::setenv("MOR_DRIVE_ROOT", (folder / "drives").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        mor::afx::test::EnsureQtApp();
        doc.m_strUserLogFolder = "c:\\site\\users";
        doc.m_strUserName = "bob";
        services.document = &doc;
        file = folder / "drives" / "c" / "site" / "users" / "bob" / "03070859.00";
        doc.KeepActivityLog("c:\\site\\users\\bob\\03070859.00", file);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        static const char* const kKinds[] = {"ALARM\tDoor %d open", "Access\tCard %d at gate",
                                             "Video Capture\tCamera %d", "Note\t\tguard %d sent",
                                             "Memo\tchecked %d"};
        char line[128];
        for (int i = 0; i < kLines; ++i) {
            std::snprintf(line, sizeof line, "03/07/02  %02d:%02d:%02d   \t", (i / 3600) % 24,
                          (i / 60) % 60, i % 60);
            char text[64];
            std::snprintf(text, sizeof text, kKinds[i % 5], i % 977);
            out << line << text << "\n";
        }
    }
};

EventsSite& Site() {
    static EventsSite site;
    return site;
}

// Opens the list and runs `inside` on it; the lines it listed.
int OpenEvents(const std::function<void(CDialog&)>& inside) {
    mor::afx::ScriptedPrompts prompts;
    CEventsDlg dialog(Site().services);
    int listed = 0;
    prompts.AnswerModal([&](CDialog& shown) {
        inside(shown);
        listed = shown.GetDlgItem<CListBox>(CEventsDlg::IDC_LIST)->GetCount();
        shown.EndDialog(IDOK);
    });
    dialog.DoModal();
    return listed;
}

void BM_LoadEventsFile(benchmark::State& state) {
    int listed = 0;
    double loadSeconds = 0;
    double loadCpu = 0;
    const benchtool::SchedWait waitBefore = benchtool::ReadSchedWait();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = benchtool::ThreadCpuSeconds();
        listed = OpenEvents([](CDialog&) {});
        loadCpu += benchtool::ThreadCpuSeconds() - cpuStart;
        loadSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const benchtool::SchedWait waited = benchtool::ReadSchedWait() - waitBefore;
    loadSeconds /= double(state.iterations());
    double grepSeconds = 1e9;
    long count = -1;
    for (int run = 0; run < 3; ++run) {
        double seconds = 0;
        count = benchtool::RunCountingTool({"grep", "-c", "", Site().file.string()}, seconds);
        grepSeconds = std::min(grepSeconds, seconds);
    }
    if (count != listed) {
        state.SkipWithError(
            ("listed " + std::to_string(listed) + " lines, grep counted " + std::to_string(count))
                .c_str());
        return;
    }
    state.counters["lines_listed"] = listed;
    state.SetLabel(
        "yardstick: grep -c on the same file as a whole process, on the clock, in this run");
    state.counters["load_ms"] = loadSeconds * 1e3;
    // What a slow open waited on: its own work, or a core (the run-queue wait of the opens).
    state.counters["load_cpu_ms"] = loadCpu / double(state.iterations()) * 1e3;
    state.counters["runqueue_wait_ms"] = waited.runQueueSeconds / double(state.iterations()) * 1e3;
    state.counters["grep_ms"] = grepSeconds * 1e3;
    state.counters["x_grep_speed"] = grepSeconds / loadSeconds;
}
BENCHMARK(BM_LoadEventsFile)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RefilterPerClick(benchmark::State& state) {
    double clearSeconds = 0;
    double tickSeconds = 0;
    OpenEvents([&](CDialog& dialog) {
        auto* alarms = dialog.GetDlgItem<CButton>(CEventsDlg::IDC_ALARMS);
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            alarms->Click(); // cleared: the alarm lines go
            const auto cleared = std::chrono::steady_clock::now();
            alarms->Click(); // ticked: the list is refilled
            clearSeconds += std::chrono::duration<double>(cleared - start).count();
            tickSeconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - cleared).count();
        }
    });
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 2 * kLines);
    // The target is 50 ms for either click.
    state.counters["clear_ms"] = clearSeconds / double(state.iterations()) * 1e3;
    state.counters["tick_ms"] = tickSeconds / double(state.iterations()) * 1e3;
}
BENCHMARK(BM_RefilterPerClick)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
