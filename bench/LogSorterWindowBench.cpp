// The sorter's filter as the operator runs it: a 1,000,000-line activity log (57 MB, CR LF) open in
// the sorter's window (offscreen), the filter sheet opened with Ctrl+F's command, "Access" ticked,
// and the time from the sheet's OK to the list painted with the rows it now holds (their texts
// read for the rows in sight). Beside it, in the same iteration, grep -F -c of the same word on
// the same file as a whole process. "x_grep_speed" is grep's time over the filter's on the clock,
// "x_grep_cpu_speed" the same in processor time (the sorter's whole process, grep's user and
// system time). The target is 0.5 or more. Before each timed filter the whole file is listed
// again (untimed), so every iteration filters 1,000,000 rows.
// Argument 0 filters the current list (the sheet's default), 1 the whole file.
// The run fails when the rows listed and grep's count differ, or a row shows other texts than
// its line gives.

#include "BenchFolder.h"
#include "CountingTool.h"
#include "OffscreenApp.h"
#include "ThreadCpuClock.h"

#include "logsorter/CFilterSheet.h"
#include "logsorter/CSortavoApp.h"
#include "logsorter/CSortavoDoc.h"
#include "logsorter/CSortavoView.h"
#include "platform/afx/Button.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/qt/AfxQt.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTreeView>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using mor::logsorter::CFilterSheet;
using mor::logsorter::CFilterText;
using mor::logsorter::CSortavoApp;
using mor::logsorter::CSortavoDoc;

constexpr int kLines = 1000000;
constexpr const char* kWord = "Access";

// One line of a user's activity log as the console writes it: "%m/%d/%y  %H:%M:%S   \t", the
// event, a tab and what it concerns; one line in six is an access.
std::string ActivityLine(int i) {
    static const char* const kEvents[] = {
        "ALARM %d On\tLobby door opened, camera %d", "Access\tCard %d at gate %d",
        "ALARM %d Acknowl.\tLobby door, camera %d",  "Video Capture\tCamera %d, input %d",
        "Memo\tCalled caretaker, door %d/%d",        "Log In\tguard%d at console %d",
    };
    const int seconds = i / 3;
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "12/%02d/26  %02d:%02d:%02d   \t",
                  1 + (seconds / 86400) % 28, (seconds / 3600) % 24, (seconds / 60) % 60,
                  seconds % 60);
    char text[96];
    std::snprintf(text, sizeof text, kEvents[i % 6], i % 977, i % 16 + 1);
    return std::string(stamp) + text;
}

// The generated log, written once for the run and removed when the program ends.
struct ActivityLog {
    benchtool::BenchFolder folder{"mor-sortavo-window-bench"};
    std::filesystem::path path = folder.path / "12012600.00";
    ActivityLog() {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        for (int i = 0; i < kLines && out != nullptr; ++i) {
            const std::string line = ActivityLine(i);
            std::fprintf(out, "%s\r\n", line.c_str());
        }
        if (out != nullptr) {
            std::fclose(out);
        }
    }
};

const ActivityLog& TheLog() {
    static const ActivityLog log;
    return log;
}

// The sorter with the generated log open in its window, for one benchmark: its windows go
// before the program's end, while Qt still runs.
struct Sorter {
    std::filesystem::path log = TheLog().path;
    std::unique_ptr<mor::afx::ScriptedPrompts> prompts;
    std::unique_ptr<CSortavoApp> app;
    CSortavoDoc* doc = nullptr;
    QTreeView* tree = nullptr;
    int paints = 0;

    Sorter() {
        // The sorter's settings go to a profile of this run, not the user's.
        const std::filesystem::path folder = TheLog().folder.path;
        ::setenv("MOR_REGISTRY_FILE", (folder / "registry").c_str(), 1);
        ::setenv("MOR_DRIVE_ROOT", (folder / "drives").c_str(), 1);
        benchtool::EnsureOffscreenApp();
        prompts = std::make_unique<mor::afx::ScriptedPrompts>();
        app = std::make_unique<CSortavoApp>();
        if (!app->InitInstance()) {
            return;
        }
        doc = dynamic_cast<CSortavoDoc*>(app->OpenDocumentFile(log.string()));
        if (doc == nullptr || doc->FindView() == nullptr) {
            doc = nullptr;
            return;
        }
        tree = qobject_cast<QTreeView*>(mor::afx::WindowWidget(&doc->FindView()->GetListCtrl()));
        if (tree != nullptr) {
            tree->viewport()->installEventFilter(new PaintCounter(tree->viewport(), paints));
        }
        Pump();
    }
    ~Sorter() {
        if (app && app->m_pMainWnd) {
            app->m_pMainWnd->DestroyWindow();
        }
        Pump();
        app.reset();
        prompts.reset();
    }
    Sorter(const Sorter&) = delete;
    Sorter& operator=(const Sorter&) = delete;

    static void Pump() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Pumps until the list painted after `since` paints; false after a generous bound.
    bool PumpUntilPainted(int since) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (paints <= since) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return true;
    }

    // Ctrl+F's command with `choose` run on the shown sheet before its OK; `okAt` is set at
    // the OK.
    void Filter(const std::function<void(CFilterSheet&)>& choose,
                std::chrono::steady_clock::time_point* okAt = nullptr, double* okCpu = nullptr) {
        prompts->AnswerModal([&](CDialog& dialog) {
            auto& sheet = static_cast<CFilterSheet&>(dialog);
            choose(sheet);
            if (okAt != nullptr) {
                *okAt = std::chrono::steady_clock::now();
                *okCpu = benchtool::ProcessCpuSeconds();
            }
            sheet.GetDlgItem<CButton>(IDOK)->Click();
        });
        doc->OnFilter();
    }

    struct PaintCounter : QObject {
        PaintCounter(QObject* parent, int& count) : QObject(parent), m_count(count) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                ++m_count;
            }
            return false;
        }
        int& m_count;
    };
};

// Every line listed again: no word filter over the whole file.
void ListWholeFile(Sorter& sorter) {
    sorter.Filter([](CFilterSheet& sheet) {
        sheet.SetActivePage(1);
        sheet.m_range.GetDlgItem<CButton>(mor::logsorter::IDC_WHOLE_FILE)->Click();
    });
}

// Ticks "Access" alone (the sheet keeps the boxes of its last use).
void TickAccess(CFilterSheet& sheet, bool wholeFile) {
    CFilterText& text = sheet.m_text;
    if (text.IsDlgButtonChecked(mor::logsorter::IDC_ACCESS) == BST_CHECKED) {
        text.GetDlgItem<CButton>(mor::logsorter::IDC_ACCESS)->Click();
    }
    text.GetDlgItem<CButton>(mor::logsorter::IDC_ACCESS)->Click();
    if (wholeFile) {
        sheet.SetActivePage(1);
        sheet.m_range.GetDlgItem<CButton>(mor::logsorter::IDC_WHOLE_FILE)->Click();
    }
}

// What the first and the last listed row show against what their lines give: the file's line
// number with its stamp, the event and what it concerns. Empty when both are right.
std::string CheckEndRows(CSortavoDoc& doc) {
    CListCtrl& list = doc.FindView()->GetListCtrl();
    const auto wrongRow = [&](int row, int line) -> std::string {
        const std::string expected = ActivityLine(line);
        const std::size_t tab = expected.find('\t');
        const std::size_t second = expected.find('\t', tab + 1);
        const std::string want = std::to_string(line) + ", " + expected.substr(0, 18) + "|" +
                                 expected.substr(tab + 1, second - tab - 1) + "|" +
                                 expected.substr(second + 1) + "|";
        std::string shown = list.GetItemText(row, 0);
        for (int column = 1; column < 4; ++column) {
            shown += "|" + list.GetItemText(row, column);
        }
        return shown == want ? std::string()
                             : "row " + std::to_string(row) + " shows \"" + shown + "\", not \"" +
                                   want + "\"";
    };
    const auto holds = [](int line) { return ActivityLine(line).find(kWord) != std::string::npos; };
    int first = 0;
    while (first < kLines && !holds(first)) {
        ++first;
    }
    int last = kLines - 1;
    while (last > 0 && !holds(last)) {
        --last;
    }
    const std::string wrong = wrongRow(0, first);
    return wrong.empty() ? wrongRow(list.GetItemCount() - 1, last) : wrong;
}

void BM_AccessFilterThroughTheWindow(benchmark::State& state) {
    Sorter sorter;
    if (sorter.doc == nullptr || sorter.tree == nullptr) {
        state.SkipWithError("the sorter did not open the generated log in its list");
        return;
    }
    const bool wholeFile = state.range(0) != 0;
    double filterSeconds = 0;
    double filterCpu = 0;
    double grepSeconds = 0;
    double grepCpu = 0;
    long grepCount = -1;
    int listed = 0;
    for (auto _ : state) {
        ListWholeFile(sorter);
        if (!sorter.PumpUntilPainted(sorter.paints) ||
            sorter.doc->FindView()->GetListCtrl().GetItemCount() != kLines) {
            state.SkipWithError("the whole file was not listed again");
            return;
        }
        std::chrono::steady_clock::time_point okAt;
        double okCpu = 0;
        sorter.Filter([&](CFilterSheet& sheet) { TickAccess(sheet, wholeFile); }, &okAt, &okCpu);
        // The list shown: painted once after the filter, its rows in sight read for it.
        const int paintsBefore = sorter.paints;
        if (!sorter.PumpUntilPainted(paintsBefore)) {
            state.SkipWithError("the filtered list was never painted");
            return;
        }
        filterCpu += benchtool::ProcessCpuSeconds() - okCpu;
        filterSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - okAt).count();
        listed = sorter.doc->FindView()->GetListCtrl().GetItemCount();
        double seconds = 0;
        double cpu = 0;
        grepCount = benchtool::RunCountingTool({"grep", "-F", "-c", kWord, sorter.log.string()},
                                               seconds, &cpu);
        if (grepCount < 0) {
            state.SkipWithError("grep -F -c could not run");
            return;
        }
        grepSeconds += seconds;
        grepCpu += cpu;
    }
    if (grepCount != listed) {
        state.SkipWithError(("listed " + std::to_string(listed) + " rows, grep counted " +
                             std::to_string(grepCount))
                                .c_str());
        return;
    }
    if (const std::string wrong = CheckEndRows(*sorter.doc); !wrong.empty()) {
        state.SkipWithError(wrong.c_str());
        return;
    }
    const double n = double(state.iterations());
    state.counters["rows_listed"] = listed;
    state.counters["filter_ms"] = filterSeconds / n * 1e3;
    state.counters["filter_cpu_ms"] = filterCpu / n * 1e3;
    state.counters["grep_ms"] = grepSeconds / n * 1e3;
    state.counters["grep_cpu_ms"] = grepCpu / n * 1e3;
    state.counters["x_grep_speed"] = grepSeconds / filterSeconds;
    state.counters["x_grep_cpu_speed"] = grepCpu / filterCpu;
    state.SetLabel(std::string(wholeFile ? "whole file" : "current list") +
                   "; yardstick: grep -F -c on the same file as a whole process after each "
                   "filter, clock and processor time");
}
BENCHMARK(BM_AccessFilterThroughTheWindow)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
