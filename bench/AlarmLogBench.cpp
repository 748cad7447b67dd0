// The alarm log as the guard uses it, through the alarm database class and the alarm log window
// on the offscreen platform, beside the sqlite3 tool on the same file: an image stored with its
// row's count (#8), the log loaded and its grid filled (#9), a selection of 1,000 groups handed
// to the database (#10) and 1,000 groups deleted from the grid (#11). The file holds 30,000
// alarm rows in 10,000 groups of pre-alarm, main and post-alarm rows, one 2 KB image each, with
// MOR_ALARM_BENCH_FULL=1; 600 rows otherwise, for the single short run of the test suite. No
// timing is asserted; the times and their ratios to the tool ("x_tool") are counters.

#include "afx/AfxTestSupport.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/vb/VbFlexGrid.h"
#include "readerctl/calls/frmAlarmLog.h"
#include "readerctl/database/clsAlmDBAccess.h"

#include "BenchFolder.h"
#include "SqliteTool.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using mor::readerctl::clsAlmDBAccess;
using mor::readerctl::frmAlarmLog;

int AlarmRows() {
    const char* full = std::getenv("MOR_ALARM_BENCH_FULL");
    return full != nullptr && std::string(full) == "1" ? 30000 : 600;
}
int Groups() {
    return AlarmRows() / 3;
}
int SelectedGroups() {
    return std::min(1000, Groups() / 2);
}

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

const fs::path& Folder() {
    static const benchtool::BenchFolder folder("mor-alarm-bench");
    return folder.path;
}

// Runs a script of statements on a file with the sqlite3 tool; false when it failed.
bool RunScript(const fs::path& file, const std::string& sql) {
    const fs::path script = Folder() / "script.sql";
    std::ofstream(script) << sql;
    const std::string command = "sqlite3 -bail '" + file.string() + "' < '" + script.string() + "'";
    return std::system(command.c_str()) == 0;
}

// The class makes the file and its tables; the tool fills them in one statement each.
const fs::path& AlarmFile() {
    static const fs::path file = [] {
        const fs::path path = Folder() / "alarms.mdb";
        {
            clsAlmDBAccess db;
            db.SetPrompt([](const std::string&, unsigned, const std::string&) {});
            if (db.OpenDatabase(path.string()) != 0) {
                std::abort();
            }
            (void)db.CloseDatabase();
        }
        const std::string rows = std::to_string(AlarmRows());
        const bool filled = RunScript(
            path,
            "BEGIN;\n"
            "INSERT INTO \"UnitStatus\"(\"Index\", \"ResponseVersion\", \"ServerSocketIP\", "
            "\"SerialNumber\") VALUES (1, 3, '10.0.0.7', 'SN-0001');\n"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                rows +
                ")\n"
                "INSERT INTO \"AlarmInfo\"(\"Index\", \"LocalTime\", \"TimeDate\", "
                "\"CameraNumber\", \"CameraTitle\", \"BlockNumber\", \"FieldNumber\", "
                "\"VideoFormat\", \"AlarmGroup\", \"AlarmType\", \"ImageCount\", \"ImageTotal\", "
                "\"CaptureStatus\", \"UnitSerialNumber\", \"PhoneIP\", \"UnitStatusIndex\", "
                "\"UserFlags\") SELECT i, '2026-03-04 10:00:00', 1000 + i, i % 16, 'Gate', "
                "100 + i, 0, 0, (i - 1) / 3 + 1, CASE (i - 1) % 3 WHEN 0 THEN 1 WHEN 1 THEN 0 "
                "ELSE 2 END, 1, 1, 0, 'SN-0001', '10.0.0.5', 1, 0 FROM n;\n"
                "INSERT INTO \"AlarmData\"(\"AlarmInfoIndex\", \"ImageNumber\", \"BlockNumber\", "
                "\"FieldNumber\", \"VideoFormat\", \"Time\", \"Flags\", \"Image\") SELECT "
                "\"Index\", 0, \"BlockNumber\", 0, 0, \"TimeDate\", 0, randomblob(2048) FROM "
                "\"AlarmInfo\";\n"
                "COMMIT;\n");
        if (!filled) {
            std::abort();
        }
        return path;
    }();
    return file;
}

// The group numbers 1 to n as a list for the tool's statements.
std::string GroupList(int n) {
    std::string list;
    for (int g = 1; g <= n; ++g) {
        list += (g == 1 ? "" : ",") + std::to_string(g);
    }
    return list;
}

// The class on a file, quiet, with the log window over it.
struct OpenLog {
    explicit OpenLog(const fs::path& file) {
        mor::afx::test::EnsureQtApp();
        db.SetPrompt([](const std::string&, unsigned, const std::string&) {});
        if (db.OpenDatabase(file.string()) != 0) {
            std::abort();
        }
        window.events.setAlarmLogSelection = [this](std::vector<int32_t> indexes) {
            selected = indexes.size();
            db.SetAlarmLogSelection(std::move(indexes));
        };
    }
    ~OpenLog() {
        if (window.Loaded()) {
            window.Unload();
        }
    }
    void Show() {
        (void)window.Load();
        window.UpdateTheGrid();
    }
    // Groups 1 to n as the operator drags over their rows from the date column.
    void SelectFirstGroups(int n) {
        mor::vb::VbFlexGrid& grid = *window.FlexGrid("Grid");
        grid.SetRow(1);
        grid.SetCol(0);
        grid.SetRowSel(n);
        grid.SetColSel(frmAlarmLog::kGridCols - 1);
    }
    clsAlmDBAccess db;
    int32_t viewMode = 0;
    frmAlarmLog window{&db, viewMode};
    size_t selected = 0;
};

// #8: one 2 KB image stored with its row's count, in one transaction.
void BM_AddAlarmImage(benchmark::State& state) {
    const fs::path copy = Folder() / "add.mdb";
    fs::copy_file(AlarmFile(), copy, fs::copy_options::overwrite_existing);
    clsAlmDBAccess db;
    db.SetPrompt([](const std::string&, unsigned, const std::string&) {});
    if (db.OpenDatabase(copy.string()) != 0) {
        state.SkipWithError("the alarm file does not open");
        return;
    }
    const std::vector<uint8_t> image(2048, 0x22);
    const int32_t row = AlarmRows() / 2;
    int32_t number = 1;
    double ours = 0;
    for (auto _ : state) {
        mor::readerctl::AlarmDataEntry entry;
        entry.image = image;
        entry.imageNumber = number++;
        entry.alarmInfoIndex = row;
        const auto start = Clock::now();
        if (db.AddAlarmDataToDatabase(entry) != 0) {
            state.SkipWithError("the image was not stored");
            return;
        }
        ours += Seconds(start);
    }
    ours /= double(state.iterations());
    const std::string index = std::to_string(row);
    const double tool = benchtool::ToolSeconds(
        copy, "BEGIN; INSERT INTO \"AlarmData\"(\"AlarmInfoIndex\", \"ImageNumber\", \"Image\") "
              "VALUES (" +
                  index +
                  ", 0, zeroblob(2048)); UPDATE \"AlarmInfo\" SET \"ImageCount\" = "
                  "\"ImageCount\" + 1 WHERE \"Index\" = " +
                  index + "; COMMIT;");
    state.counters["ours_ms"] = ours * 1e3;
    state.counters["tool_ms"] = tool * 1e3;
    state.counters["x_tool"] = ours / tool;
    (void)db.CloseDatabase();
}
BENCHMARK(BM_AddAlarmImage)->Unit(benchmark::kMillisecond)->Iterations(20);

// #9: the log loaded over the file and its grid filled, one row a group, as it first shows.
void BM_LoadAlarmLog(benchmark::State& state) {
    double ours = 0;
    int rows = 0;
    for (auto _ : state) {
        OpenLog log(AlarmFile());
        const auto start = Clock::now();
        log.Show();
        ours += Seconds(start);
        rows = log.window.FlexGrid("Grid")->Rows();
    }
    ours /= double(state.iterations());
    const double tool = benchtool::ToolSeconds(AlarmFile(), "SELECT * FROM \"AlarmInfo\"");
    state.counters["grid_rows"] = rows;
    state.counters["ours_ms"] = ours * 1e3;
    state.counters["tool_ms"] = tool * 1e3;
    state.counters["x_tool"] = ours / tool;
}
BENCHMARK(BM_LoadAlarmLog)->Unit(benchmark::kMillisecond)->Iterations(3);

// #10: 1,000 groups selected in the grid and their rows handed to the database, which
// prepares play over them.
void BM_SelectGroups(benchmark::State& state) {
    OpenLog log(AlarmFile());
    log.Show();
    double ours = 0;
    for (auto _ : state) {
        log.SelectFirstGroups(SelectedGroups());
        const auto start = Clock::now();
        log.window.RefreshSelection();
        ours += Seconds(start);
    }
    ours /= double(state.iterations());
    const double tool = benchtool::ToolSeconds(
        AlarmFile(),
        "SELECT \"Index\", \"AlarmType\" FROM \"AlarmInfo\" WHERE \"AlarmGroup\" IN (" +
            GroupList(SelectedGroups()) + ") ORDER BY \"AlarmGroup\", \"Index\"");
    state.counters["rows_selected"] = double(log.selected);
    state.counters["ours_ms"] = ours * 1e3;
    state.counters["tool_ms"] = tool * 1e3;
    state.counters["x_tool"] = ours / tool;
}
BENCHMARK(BM_SelectGroups)->Unit(benchmark::kMillisecond)->Iterations(3);

// #11: 1,000 groups deleted from the grid with the Delete key, their rows and images in one
// transaction, on a fresh copy each time; the tool deletes as much from its own copies.
void BM_DeleteGroups(benchmark::State& state) {
    mor::afx::ScriptedPrompts prompts;
    const fs::path copy = Folder() / "delete.mdb";
    double ours = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(AlarmFile(), copy, fs::copy_options::overwrite_existing);
        {
            OpenLog log(copy);
            log.Show();
            log.SelectFirstGroups(SelectedGroups());
            prompts.AnswerMessageBox(IDOK);
            state.ResumeTiming();
            const auto start = Clock::now();
            log.window.Grid_KeyUp(46);
            ours += Seconds(start);
            state.PauseTiming();
            (void)log.db.CloseDatabase();
        }
        state.ResumeTiming();
    }
    ours /= double(state.iterations());
    const std::string groups = GroupList(SelectedGroups());
    std::vector<double> tool;
    for (int run = 0; run < 3; ++run) {
        fs::copy_file(AlarmFile(), copy, fs::copy_options::overwrite_existing);
        double seconds = 0;
        benchtool::RunCountingTool(
            {"sqlite3", copy.string(),
             "BEGIN; DELETE FROM \"AlarmData\" WHERE \"AlarmInfoIndex\" IN (SELECT \"Index\" FROM "
             "\"AlarmInfo\" WHERE \"AlarmGroup\" IN (" +
                 groups + ")); DELETE FROM \"AlarmInfo\" WHERE \"AlarmGroup\" IN (" + groups +
                 "); COMMIT; SELECT changes();"},
            seconds);
        tool.push_back(seconds);
    }
    std::sort(tool.begin(), tool.end());
    state.counters["ours_ms"] = ours * 1e3;
    state.counters["tool_ms"] = tool[1] * 1e3;
    state.counters["x_tool"] = ours / tool[1];
}
BENCHMARK(BM_DeleteGroups)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
