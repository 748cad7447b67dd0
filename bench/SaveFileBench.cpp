// The export window saving eight 2 MiB blocks of a recorder on loopback into a ".60D" file: each
// block asked for through the disk view's command, sent by the unit, handed on by the link and
// written whole, then the file flushed and renamed into place. Beside it, after each export, as
// many bytes are written in 2 MiB writes and synced into the same folder in this process; "x_dd"
// is the export's time over that bare write's on the clock, "x_dd_cpu" in the GUI thread's
// processor time (the export waits for its replies blocked, not spinning).
#include "readerctl/FakeControlContext.h"
#include "tests/readerctl/SeamFakes.h"
#include "win/ScopedTempDir.h"

#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/WinApp.h"
#include "platform/win/Warning.h"
#include "readerctl/browse/DiskBrowse.h"
#include "readerctl/core/DiskViewState.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/unitlink/UnitLink.h"

#include "afx/AfxTestSupport.h"

#include "OffscreenApp.h"
#include "QuickRecorder.h"
#include "SyncedWrite.h"
#include "ThreadCpuClock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace mor::readerctl;
using Clock = std::chrono::steady_clock;

constexpr int kBlocks = 8;

const ScopedTempDir& Folder() {
    static const ScopedTempDir folder;
    return folder;
}

// The unit's blocks reach the export window.
struct ExportReplies : FakeUnitReplyHandlers {
    frmSaveFile* window = nullptr;
    void ExportBlock(std::span<const uint8_t> data) override {
        if (window) {
            window->NewBlock(data);
        }
    }
};

void BM_ExportOf8BlocksFromALoopbackUnit(benchmark::State& state) {
    benchtool::EnsureOffscreenApp();
    mor::win::ScopedWarningHandler quiet([](std::string_view) {});
    ResetLibraryStateForTests();
    setenv("MOR_DRIVE_ROOT", Folder().path().c_str(), 1);
    std::filesystem::create_directories(Folder().path() / "c");
    benchtool::QuickRecorder recorder;

    test::FakeControlContext context;
    UnitLink link(context);
    ExportReplies replies;
    link.SetReplyHandlers(&replies);
    std::string host = "127.0.0.1";
    if (link.Connect(host, recorder.Port()) != kConnected) {
        state.SkipWithError("no link to the recorder");
        return;
    }
    SourceState source = context.Source();
    source.kind = SourceKind::Unit;
    source.unitKind = 'A';
    source.diskMap = DiskMapSource::UnitDisk;
    context.SetSource(source);
    SharedTables& tables = Tables();
    tables.DiskMapBytes.assign(size_t(kBlocks) * 32, 0);
    for (int i = 0; i < kBlocks; ++i) {
        tables.DiskMapBytes[size_t(i) * 32 + 3] = uint8_t(i);
    }
    tables.DiskMapCount = kBlocks;
    tables.DiskBlockTable.assign(kBlocks, DiskBlockEntry{});

    DiskBrowseHooks hooks;
    hooks.custom = [&link](int16_t command, int32_t block, int32_t) {
        if (command == 104) {
            link.ArmRequestTimeout(30'000);
            link.SendUnitCommand(104, block, 0);
        }
        return 0;
    };
    DiskBrowse browse(context, std::move(hooks));
    browse.ShowDiskView();
    frmDiskView* view = browse.DiskViewWindow();
    if (!view) {
        state.SkipWithError("no disk view");
        return;
    }
    DiskView().ZoomLevel = 2;
    DiskView().WindowFirstBlock[2] = 0;
    view->SX = 0;
    view->LX = kBlocks;
    frmSaveFile& window = browse.SaveFileWindow();
    replies.window = &window;
    mor::afx::ScriptedPrompts prompts;

    double exportSeconds = 0, exportCpu = 0, bareSeconds = 0, bareCpu = 0;
    for (auto _ : state) {
        window.Open(*view);
        prompts.AnswerFileDialog("c:\\export.60D");
        const auto start = Clock::now();
        const double cpuStart = benchtool::ThreadCpuSeconds();
        window.cmdSave_Click();
        (void)mor::afx::test::PumpUntil(
            [&] { return window.State() != frmSaveFile::SaveState::Saving || !link.LinkUp(); },
            std::chrono::seconds(60));
        exportSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        exportCpu += benchtool::ThreadCpuSeconds() - cpuStart;
        const benchtool::SyncedWriteTimes bare =
            benchtool::WriteAndSync(Folder().path(), kBlocks, benchtool::kBlockBytes);
        bareSeconds += bare.seconds;
        bareCpu += bare.cpuSeconds;
        if (window.StatusText() != "File Saved Successfully") {
            state.SkipWithError(("the export ended with: " + window.StatusText()).c_str());
            break;
        }
        window.Unload();
    }
    const double n = double(std::max<int64_t>(state.iterations(), 1));
    state.SetLabel("yardstick: the same bytes in 2 MiB writes, synced, in process, once an export");
    state.counters["dd_ms"] = bareSeconds / n * 1e3;
    state.counters["export_ms"] = exportSeconds / n * 1e3;
    state.counters["x_dd"] = bareSeconds > 0 ? exportSeconds / bareSeconds : 0;
    state.counters["x_dd_cpu"] = bareCpu > 0 ? exportCpu / bareCpu : 0;
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlocks *
                            int64_t(benchtool::kBlockBytes));
    replies.window = nullptr;
}
BENCHMARK(BM_ExportOf8BlocksFromALoopbackUnit)->Unit(benchmark::kMillisecond);

} // namespace
