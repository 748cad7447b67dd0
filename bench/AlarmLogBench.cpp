// The alarm log as the guard uses it, through the alarm database class and the alarm log window
// on the offscreen platform, beside the sqlite3 tool on the same file: an image stored with its
// row's count (#8), the log loaded and its grid filled (#9), a selection of 1,000 groups handed
// to the database (#10) and 1,000 groups deleted from the grid (#11). The file holds 30,000
// alarm rows in 10,000 groups of pre-alarm, main and post-alarm rows, one 2 KB image each, with
// MOR_ALARM_BENCH_FULL=1; 600 rows otherwise, for the single short run of the test suite.
// The log at scale: the same 10,000 groups in 30,000 and in 300,000 rows (ten cameras' rows a
// group; the log's 16-bit group numbers allow no more than 32,767 groups, so a log of 300,000
// rows has nine or more a group), opened, 1,000 groups selected and 1,000 deleted at both sizes,
// side by side ("x_scale": the larger's time over the smaller's). No timing is asserted; the
// times and their ratios to the tool ("x_tool") are counters.

#include "afx/AfxTestSupport.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/vb/VbFlexGrid.h"
#include "readerctl/calls/frmAlarmLog.h"
#include "readerctl/database/clsAlmDBAccess.h"

#include "BenchFolder.h"
#include "SqliteTool.h"
#include "ThreadCpuClock.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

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

bool Full() {
    const char* full = std::getenv("MOR_ALARM_BENCH_FULL");
    return full != nullptr && std::string(full) == "1";
}
int AlarmRows() {
    return Full() ? 30000 : 600;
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

// The class makes the file and its tables; the tool fills them in one statement each: `rows`
// alarm rows in `groups` groups, pre-alarm, main and post-alarm rows in turn, one image of
// `imageBytes` each.
fs::path MakeAlarmFile(const std::string& name, int rows, int groups, int imageBytes) {
    const fs::path path = Folder() / name;
    {
        clsAlmDBAccess db;
        db.SetPrompt([](const std::string&, unsigned, const std::string&) {});
        if (!db.OpenDatabase(path.string()).ok()) {
            std::abort();
        }
        (void)db.CloseDatabase();
    }
    const std::string perGroup = std::to_string(rows / groups);
    const bool filled = RunScript(
        path, "BEGIN;\n"
              "INSERT INTO \"UnitStatus\"(\"Index\", \"ResponseVersion\", \"ServerSocketIP\", "
              "\"SerialNumber\") VALUES (1, 3, '10.0.0.7', 'SN-0001');\n"
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                  std::to_string(rows) +
                  ")\n"
                  "INSERT INTO \"AlarmInfo\"(\"Index\", \"LocalTime\", \"TimeDate\", "
                  "\"CameraNumber\", \"CameraTitle\", \"BlockNumber\", \"FieldNumber\", "
                  "\"VideoFormat\", \"AlarmGroup\", \"AlarmType\", \"ImageCount\", \"ImageTotal\", "
                  "\"CaptureStatus\", \"UnitSerialNumber\", \"PhoneIP\", \"UnitStatusIndex\", "
                  "\"UserFlags\") SELECT i, '2026-03-04 10:00:00', 1000 + i, i % 16, 'Gate', "
                  "100 + i, 0, 0, (i - 1) / " +
                  perGroup +
                  " + 1, CASE (i - 1) % 3 WHEN 0 THEN 1 WHEN 1 THEN 0 "
                  "ELSE 2 END, 1, 1, 0, 'SN-0001', '10.0.0.5', 1, 0 FROM n;\n"
                  "INSERT INTO \"AlarmData\"(\"AlarmInfoIndex\", \"ImageNumber\", \"BlockNumber\", "
                  "\"FieldNumber\", \"VideoFormat\", \"Time\", \"Flags\", \"Image\") SELECT "
                  "\"Index\", 0, \"BlockNumber\", 0, 0, \"TimeDate\", 0, randomblob(" +
                  std::to_string(imageBytes) +
                  ") FROM "
                  "\"AlarmInfo\";\n"
                  "COMMIT;\n");
    if (!filled) {
        std::abort();
    }
    return path;
}

const fs::path& AlarmFile() {
    static const fs::path file = MakeAlarmFile("alarms.mdb", AlarmRows(), Groups(), 2048);
    return file;
}

// The group numbers first to first + n - 1 as a list for the tool's statements.
std::string GroupList(int first, int n) {
    std::string list;
    for (int g = first; g < first + n; ++g) {
        list += (g == first ? "" : ",") + std::to_string(g);
    }
    return list;
}

constexpr const char* kToolSelect = "yardstick: sqlite3 tool running the same query on the same "
                                    "file, process start included, median of ten";
constexpr const char* kToolSelection =
    "yardstick: sqlite3 tool running, in one process on the same file, the groups' query and "
    "the database's playback queries (the rows by the same Index list, the first row's images), "
    "process start included, median of ten";
constexpr const char* kToolDelete = "yardstick: sqlite3 tool deleting the same groups' rows and "
                                    "images from a copy in one transaction, process start included";

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The class on a file, quiet, with the log window over it.
struct OpenLog {
    explicit OpenLog(const fs::path& file) {
        mor::afx::test::EnsureQtApp();
        db.SetPrompt([](const std::string&, unsigned, const std::string&) {});
        if (!db.OpenDatabase(file.string()).ok()) {
            std::abort();
        }
        window.events.setAlarmLogSelection = [this](std::vector<int32_t> indexes) {
            selected = indexes;
            const auto start = Clock::now();
            (void)db.SetAlarmLogSelection(std::move(indexes));
            databaseSeconds = Seconds(start);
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
    // Rows first to first + n - 1 (groups of the same numbers) as the operator drags over them
    // from the date column.
    void SelectGroups(int first, int n) {
        mor::vb::VbFlexGrid& grid = *window.FlexGrid("Grid");
        grid.SetRow(first);
        grid.SetCol(0);
        grid.SetRowSel(first + n - 1);
        grid.SetColSel(frmAlarmLog::kGridCols - 1);
    }
    clsAlmDBAccess db;
    int32_t viewMode = 0;
    frmAlarmLog window{&db, viewMode};
    std::vector<int32_t> selected;
    // The database's part of the last selection: the playback prepared over it.
    double databaseSeconds = 0;
};

// The groups of rows first to first + n - 1 selected and handed to the database: our seconds
// and the tool's for the same queries, the window's and the database's; the database's part
// of ours on its own too.
struct Timed {
    double ours = 0;
    double tool = 0;
    double database = 0;
};
Timed TimeSelect(OpenLog& log, const fs::path& file, int first, int n) {
    log.SelectGroups(first, n);
    const auto start = Clock::now();
    log.window.RefreshSelection();
    Timed timed;
    timed.ours = Seconds(start);
    timed.database = log.databaseSeconds;
    // The Index list is longer than one argument may be: the tool reads it from a script.
    std::string indexes;
    for (const int32_t index : log.selected) {
        indexes += (indexes.empty() ? "" : ",") + std::to_string(index);
    }
    const std::string firstIndex =
        log.selected.empty() ? "0" : std::to_string(log.selected.front());
    const fs::path script = Folder() / "selection.sql";
    std::ofstream(script) << "SELECT \"Index\", \"AlarmType\" FROM \"AlarmInfo\" WHERE "
                             "\"AlarmGroup\" IN ("
                          << GroupList(first, n)
                          << ") ORDER BY \"AlarmGroup\", \"Index\";\n"
                             "SELECT * FROM \"AlarmInfo\" WHERE \"Index\" IN ("
                          << indexes
                          << ") ORDER BY \"AlarmGroup\", \"Index\";\n"
                             "SELECT * FROM \"AlarmData\" WHERE \"AlarmInfoIndex\" = "
                          << firstIndex << " ORDER BY \"ImageNumber\";\n";
    timed.tool = benchtool::ToolSeconds(file, ".read '" + script.string() + "'");
    return timed;
}

// The groups of rows first to first + n - 1 deleted with the Delete key, their rows and images
// in one transaction, on a fresh copy of the file; the tool deletes as much from its own copy.
Timed TimeDelete(const fs::path& file, int first, int n) {
    mor::afx::ScriptedPrompts prompts;
    const fs::path copy = Folder() / "delete.mdb";
    Timed timed;
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    {
        OpenLog log(copy);
        log.Show();
        log.SelectGroups(first, n);
        prompts.AnswerMessageBox(IDOK);
        const auto start = Clock::now();
        log.window.Grid_KeyUp(46);
        timed.ours = Seconds(start);
        (void)log.db.CloseDatabase();
    }
    const std::string groups = GroupList(first, n);
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    benchtool::RunCountingTool(
        {"sqlite3", copy.string(),
         "BEGIN; DELETE FROM \"AlarmData\" WHERE \"AlarmInfoIndex\" IN (SELECT \"Index\" FROM "
         "\"AlarmInfo\" WHERE \"AlarmGroup\" IN (" +
             groups + ")); DELETE FROM \"AlarmInfo\" WHERE \"AlarmGroup\" IN (" + groups +
             "); COMMIT; SELECT changes();"},
        timed.tool);
    return timed;
}

// The same insert and update as one image's, committed through SQLite's own interface in this
// process, on the same file in the journal the product writes alarms in: commits beside commits.
double BareCommitSeconds(const fs::path& file, int32_t row, int commits) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr,
                     nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO \"AlarmData\"(\"AlarmInfoIndex\", \"ImageNumber\", \"Image\") "
                       "VALUES (?1, ?2, ?3)",
                       -1, &insert, nullptr);
    sqlite3_prepare_v2(db,
                       "UPDATE \"AlarmInfo\" SET \"ImageCount\" = \"ImageCount\" + 1 WHERE "
                       "\"Index\" = ?1",
                       -1, &update, nullptr);
    const std::vector<uint8_t> image(2048, 0x33);
    double seconds = 0;
    bool failed = insert == nullptr || update == nullptr;
    for (int i = 0; i < commits && !failed; ++i) {
        const auto start = Clock::now();
        sqlite3_bind_int(insert, 1, row);
        sqlite3_bind_int(insert, 2, 1000 + i);
        sqlite3_bind_blob(insert, 3, image.data(), int(image.size()), SQLITE_STATIC);
        sqlite3_bind_int(update, 1, row);
        failed = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK ||
                 sqlite3_step(insert) != SQLITE_DONE || sqlite3_step(update) != SQLITE_DONE ||
                 sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK;
        sqlite3_reset(insert);
        sqlite3_reset(update);
        seconds += Seconds(start);
    }
    sqlite3_finalize(insert);
    sqlite3_finalize(update);
    sqlite3_close(db);
    return failed ? -1 : seconds / commits;
}

// #8: one 2 KB image stored with its row's count, in one transaction.
void BM_AddAlarmImage(benchmark::State& state) {
    const fs::path copy = Folder() / "add.mdb";
    fs::copy_file(AlarmFile(), copy, fs::copy_options::overwrite_existing);
    clsAlmDBAccess db;
    db.SetPrompt([](const std::string&, unsigned, const std::string&) {});
    if (!db.OpenDatabase(copy.string()).ok()) {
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
        if (!db.AddAlarmDataToDatabase(entry).ok()) {
            state.SkipWithError("the image was not stored");
            return;
        }
        ours += Seconds(start);
    }
    ours /= double(state.iterations());
    (void)db.CloseDatabase();
    const double bare = BareCommitSeconds(copy, row, int(state.iterations()));
    state.SetLabel("yardstick: the same insert and update committed through SQLite's C "
                   "interface in process, WAL journal, synchronous=FULL, as many commits");
    state.counters["ours_ms"] = ours * 1e3;
    state.counters["bare_ms"] = bare * 1e3;
    state.counters["x_bare_commit"] = ours / bare;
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
    state.SetLabel(kToolSelect);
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
    Timed timed;
    for (auto _ : state) {
        timed = TimeSelect(log, AlarmFile(), 1, SelectedGroups());
    }
    state.SetLabel(kToolSelection);
    state.counters["rows_selected"] = double(log.selected.size());
    state.counters["database_ms"] = timed.database * 1e3;
    state.counters["ours_ms"] = timed.ours * 1e3;
    state.counters["tool_ms"] = timed.tool * 1e3;
    state.counters["x_tool"] = timed.ours / timed.tool;
}
BENCHMARK(BM_SelectGroups)->Unit(benchmark::kMillisecond)->Iterations(3);

// #11: 1,000 groups deleted from the grid with the Delete key.
void BM_DeleteGroups(benchmark::State& state) {
    std::vector<double> ours, tool;
    for (auto _ : state) {
        state.PauseTiming();
        const Timed timed = TimeDelete(AlarmFile(), 1, SelectedGroups());
        ours.push_back(timed.ours);
        tool.push_back(timed.tool);
        state.ResumeTiming();
    }
    state.SetLabel(kToolDelete);
    state.counters["ours_ms"] = Median(ours) * 1e3;
    state.counters["tool_ms"] = Median(tool) * 1e3;
    state.counters["x_tool"] = Median(ours) / Median(tool);
}
BENCHMARK(BM_DeleteGroups)->Unit(benchmark::kMillisecond)->Iterations(3);

// The log at scale: the same groups in ten times the rows.
int ScaleGroups() {
    return Full() ? 10000 : 200;
}
struct ScaleFile {
    int rows;
    fs::path file;
};
const std::vector<ScaleFile>& ScaleFiles() {
    static const std::vector<ScaleFile> files = [] {
        std::vector<ScaleFile> made;
        for (const int rows : {ScaleGroups() * 3, ScaleGroups() * 30}) {
            made.push_back({rows, MakeAlarmFile("scale-" + std::to_string(rows) + ".mdb", rows,
                                                ScaleGroups(), 256)});
        }
        return made;
    }();
    return files;
}

// Each size's medians as counters "<what>_<rows>_ms" and "x_tool_<what>_<rows>", and the
// larger's over the smaller's as `scale`.
void ScaleCounters(benchmark::State& state, const std::string& what,
                   const std::vector<std::vector<Timed>>& timed, const std::string& scale) {
    std::vector<double> ours;
    for (size_t f = 0; f < timed.size(); ++f) {
        std::vector<double> mine, tools;
        for (const Timed& t : timed[f]) {
            mine.push_back(t.ours);
            tools.push_back(t.tool);
        }
        ours.push_back(Median(mine));
        const std::string rows = std::to_string(ScaleFiles()[f].rows);
        state.counters[what + "_" + rows + "_ms"] = ours.back() * 1e3;
        state.counters["x_tool_" + what + "_" + rows] = ours.back() / Median(tools);
    }
    state.counters[scale] = ours.back() / ours.front();
}

// The log opened over each file, as the control opens it: the window loaded, its grid filled
// and painted; the tool's "SELECT *" beside it.
void BM_OpenLogAtScale(benchmark::State& state) {
    std::vector<std::vector<Timed>> timed(ScaleFiles().size());
    std::vector<std::vector<double>> cpu(ScaleFiles().size());
    for (auto _ : state) {
        for (size_t f = 0; f < ScaleFiles().size(); ++f) {
            OpenLog log(ScaleFiles()[f].file);
            const auto start = Clock::now();
            const double cpuStart = benchtool::ThreadCpuSeconds();
            log.Show();
            mor::afx::test::Pump();
            cpu[f].push_back(benchtool::ThreadCpuSeconds() - cpuStart);
            timed[f].push_back({Seconds(start), 0});
        }
    }
    // The same in the GUI thread's processor time: the clock's ratio swings with the load.
    state.counters["x_scale_cpu"] = Median(cpu.back()) / Median(cpu.front());
    for (size_t f = 0; f < ScaleFiles().size(); ++f) {
        const double tool =
            benchtool::ToolSeconds(ScaleFiles()[f].file, "SELECT * FROM \"AlarmInfo\"");
        for (Timed& t : timed[f]) {
            t.tool = tool;
        }
    }
    state.SetLabel(kToolSelect);
    ScaleCounters(state, "open", timed, "x_scale");
}
BENCHMARK(BM_OpenLogAtScale)->Unit(benchmark::kMillisecond)->Iterations(5);

// 1,000 groups at the end of the log selected, and 1,000 deleted, at each size.
void BM_SelectAndDeleteAtScale(benchmark::State& state) {
    const int n = std::min(1000, ScaleGroups() / 2);
    const int first = ScaleGroups() - n + 1;
    std::vector<std::vector<Timed>> selected(ScaleFiles().size());
    std::vector<std::vector<Timed>> deleted(ScaleFiles().size());
    for (auto _ : state) {
        for (size_t f = 0; f < ScaleFiles().size(); ++f) {
            OpenLog log(ScaleFiles()[f].file);
            log.Show();
            selected[f].push_back(TimeSelect(log, ScaleFiles()[f].file, first, n));
            deleted[f].push_back(TimeDelete(ScaleFiles()[f].file, first, n));
        }
    }
    state.SetLabel(std::string(kToolSelection) + "; " + kToolDelete);
    ScaleCounters(state, "select", selected, "x_scale_select");
    for (size_t f = 0; f < ScaleFiles().size(); ++f) {
        std::vector<double> database;
        for (const Timed& t : selected[f]) {
            database.push_back(t.database);
        }
        state.counters["select_database_" + std::to_string(ScaleFiles()[f].rows) + "_ms"] =
            Median(database) * 1e3;
    }
    ScaleCounters(state, "delete", deleted, "x_scale_delete");
}
BENCHMARK(BM_SelectAndDeleteAtScale)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
