// The database layer beside the sqlite3 tool on the same files, with the recording database
// class's camera search and text search over it. The files are written through the layer first: a
// recording (rows of 28,000-byte images, text in one row of eight, cameras 0-15) and an alarm
// database (AlarmInfo rows in groups of three, three 2 KB images each). MOR_DAO_BENCH_FULL=1 gives
// the full sizes (32,768 rows, about 918 MB; 30,000 alarm rows); without it the sizes are small,
// for the single short run of the test suite. The tool's time is the median of ten runs after two
// warm-up runs, process start included. No timing is asserted; the ratios ("x_tool") and latencies
// are reported as counters.

#include "platform/dao/Dao.h"
#include "readerctl/database/clsDBAccess.h"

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

// Only the exact value "1" selects the full sizes; unset, empty or "true" gives the small ones.
// The null test comes first because a std::string must not be built from a null pointer. The
// variable is read again on each call, so it must not change during a run: the files and the
// positions computed from their row counts would then disagree.
bool Full() {
    const char* full = std::getenv("MOR_DAO_BENCH_FULL");
    return full != nullptr && std::string(full) == "1";
}
// Used to fill the recordings and also to work out the search target and the tool's OFFSET, so
// those stay inside the file. Both sizes are multiples of 16: 512 rows give each camera 32 images.
int RecordingRows() {
    return Full() ? 32768 : 512;
}
// Both sizes divide by three, so each alarm group is complete: 600 rows make groups 0 to 199,
// 30,000 make 0 to 9999.
int AlarmRows() {
    return Full() ? 30000 : 600;
}

// The folder is made on the first call and then shared by the whole process, which lets one
// benchmark use a database that another has caused to be written.
const fs::path& Folder() {
    static const benchtool::BenchFolder folder("mor-dao-bench");
    return folder.path;
}

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

using benchtool::ToolSeconds;

// The names and types here must match what AddImage sets, since it addresses fields by name. The
// tool's queries also use "_dao_row", which is not declared here and so has to come from the
// layer.
dao::TableDef RecordStreamDef() {
    using dao::FieldDef;
    using dao::Type;
    return {"RecordStream",
            {FieldDef{"Time", Type::Long, 0, 0, false, false, true}, FieldDef{"Flags", Type::Byte},
             FieldDef{"Camera Number", Type::Long}, FieldDef{"Camera Titles Index", Type::Long},
             FieldDef{"Serial Text", Type::LongBinary}, FieldDef{"Image Data", Type::LongBinary}},
            {}};
}

// Adds one recorded image as the recording step does: a commit of its own.
bool AddImage(dao::Recordset& rs, int i, const std::vector<uint8_t>& image) {
    // "VOID" as two-byte characters, low byte first. The text search and the tool's hexadecimal
    // pattern in BM_SearchText look for the same eight bytes, so the three must change together.
    static const std::vector<uint8_t> kVoid{'V', 0, 'O', 0, 'I', 0, 'D', 0};
    // The chain stops at the first failing step and returns false, so Update is reached only with
    // the fields set. The test on i % 8 gives text to rows 0, 8, 16 and so on, 64 of 512, and
    // leaves the field unset in the others. With cameras numbered i % 16, those rows belong to
    // cameras 0 and 8 only.
    return rs.AddNew().ok() && rs.SetField("Time", dao::Value::Long(1000000 + i)).ok() &&
           rs.SetField("Flags", dao::Value::Byte(0)).ok() &&
           rs.SetField("Camera Number", dao::Value::Long(i % 16)).ok() &&
           rs.SetField("Camera Titles Index", dao::Value::Long(1)).ok() &&
           (i % 8 != 0 || rs.AppendChunk("Serial Text", kVoid).ok()) &&
           rs.AppendChunk("Image Data", image).ok() && rs.Update().ok();
}

// The recording's rows of random 28,000-byte images, added in one transaction.
void FillRecording(const fs::path& path) {
    // The database must already hold a RecordStream table: BigRdb appends it itself, while
    // ClassRdb relies on clsDBAccess for it.
    auto open = dao::OpenDatabase(path, {.recording = true});
    auto rs = open.value().OpenRecordset("RecordStream");
    std::vector<uint8_t> image(28000);
    // The fixed seed gives the same image bytes in each run, so the files of two runs can be
    // compared.
    std::mt19937 random(7);
    for (uint8_t& byte : image) {
        byte = uint8_t(random());
    }
    // Begun before the loop so that the Update calls in AddImage join one commit. BM_AddToDatabase
    // calls the same function without a transaction, and there each row is committed alone.
    auto transaction = open.value().BeginTrans();
    for (int i = 0; i < RecordingRows(); ++i) {
        // Only the first byte differs between rows, and it repeats after 256 of them; the rest of
        // the random image is shared.
        image[0] = uint8_t(i);
        AddImage(rs.value(), i, image);
    }
    (void)transaction.value().CommitTrans();
    (void)open.value().Close();
}

const fs::path& BigRdb() {
    // The static initialiser runs once, on the first call. The benchmarks ask for the path before
    // their loops, so writing the file stays out of their measured time.
    static const fs::path file = [] {
        const fs::path path = Folder() / "big.rdb";
        auto db = dao::CreateDatabase(path);
        (void)db.value().AppendTableDef(RecordStreamDef());
        (void)db.value().Close();
        FillRecording(path);
        return path;
    }();
    return file;
}

// #1: exclusive read-only open with its keyset and titles.
void BM_OpenWithKeyset(benchmark::State& state) {
    // Fetched before the loop because the first call writes the whole recording.
    const fs::path& file = BigRdb();
    double ours = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // An exclusive open needs the previous pass's handle to be gone. Both db and rs are locals
        // of the loop body, so they are destroyed before the next pass opens the file.
        auto db = dao::OpenDatabase(file, {.exclusive = true, .readOnly = true});
        auto rs = db.value().OpenRecordset("select * from RecordStream");
        benchmark::DoNotOptimize(rs.value().RecordCount());
        // Taken while db and rs still exist, so closing them is left out of ours_ms, though the
        // library's own time for the pass includes it.
        ours += Seconds(start);
    }
    ours /= double(state.iterations());
    const double tool = ToolSeconds(file, "SELECT count(\"_dao_row\") FROM \"RecordStream\"");
    state.counters["ours_ms"] = ours * 1e3;
    state.counters["tool_ms"] = tool * 1e3;
    // A ratio of times: below 1 the layer is faster than the tool, whose time includes starting
    // its process.
    state.counters["x_tool"] = ours / tool;
}
BENCHMARK(BM_OpenWithKeyset)->Unit(benchmark::kMillisecond)->Iterations(5);

// #2: every row's image read whole, as playback steps through; the latency of a step.
void BM_StepThroughAllRows(benchmark::State& state) {
    const fs::path& file = BigRdb();
    auto db = dao::OpenDatabase(file, {.exclusive = true, .readOnly = true});
    std::vector<double> steps;
    double ours = 0;
    for (auto _ : state) {
        // Opened anew for each pass because the walk leaves the last recordset at its end. The
        // clock starts after this, so building the keyset is not counted in ours_ms.
        auto rs = db.value().OpenRecordset("select * from RecordStream");
        const auto start = Clock::now();
        for (; !rs.value().IsEOF(); (void)rs.value().MoveNext()) {
            // A step's latency covers the two reads but not MoveNext, which runs in the loop
            // header and counts only towards the total.
            const auto step = Clock::now();
            benchmark::DoNotOptimize(rs.value().GetField("Time"));
            benchmark::DoNotOptimize(rs.value().ReadWhole("Image Data"));
            steps.push_back(Seconds(step));
        }
        ours += Seconds(start);
    }
    ours /= double(state.iterations());
    std::sort(steps.begin(), steps.end());
    // The pattern is one that random images are most unlikely to contain, so instr has to look
    // through each image to its end, a fair match for reading every image whole.
    const double tool = ToolSeconds(
        file,
        "SELECT count(*) FROM \"RecordStream\" WHERE instr(\"Image Data\", x'DEADBEEFCAFE') > 0");
    state.counters["ours_ms"] = ours * 1e3;
    state.counters["tool_ms"] = tool * 1e3;
    state.counters["x_tool"] = ours / tool;
    // The samples of both passes are sorted together: 2 x 512 rows give 1,024 steps, and the index
    // is 1024 * 99 / 100 = 1013.
    state.counters["step_p99_us"] = steps[steps.size() * 99 / 100] * 1e6;
}
BENCHMARK(BM_StepThroughAllRows)->Unit(benchmark::kMillisecond)->Iterations(2);

// #4: a random play position.
void BM_SetPercentPosition(benchmark::State& state) {
    const fs::path& file = BigRdb();
    auto db = dao::OpenDatabase(file, {.exclusive = true, .readOnly = true});
    auto rs = db.value().OpenRecordset("select * from RecordStream");
    // A fixed seed, so that each run visits the same sequence of positions, from 0.00 to 99.99
    // percent and never 100.
    std::mt19937 random(3);
    for (auto _ : state) {
        (void)rs.value().SetPercentPosition(float(random() % 10000) / 100.0f);
        // Reading a field after the move makes the cost of reaching the row's data part of the
        // measurement.
        benchmark::DoNotOptimize(rs.value().GetField("Time"));
    }
    // The middle row stands for an average random position: OFFSET 256 in a file of 512 rows.
    const double tool =
        ToolSeconds(file, "SELECT \"_dao_row\" FROM \"RecordStream\" ORDER BY \"_dao_row\" LIMIT 1 "
                          "OFFSET " +
                              std::to_string(RecordingRows() / 2));
    state.counters["tool_ms"] = tool * 1e3;
}
BENCHMARK(BM_SetPercentPosition)->Unit(benchmark::kMicrosecond);

// #5: the nearest time, by the walk over the keyset and by one query.
void BM_GotoTimeSearch(benchmark::State& state) {
    const fs::path& file = BigRdb();
    auto db = dao::OpenDatabase(file, {.exclusive = true, .readOnly = true});
    // Times run from 1000000 upwards by one, so this value exists in the file: with 512 rows it is
    // 1000170, the row at index 170, and the smallest distance is 0. The walk still goes on to the
    // end of the recordset.
    const int64_t target = 1000000 + RecordingRows() / 3;
    double walk = 0;
    double query = 0;
    for (auto _ : state) {
        auto rs = db.value().OpenRecordset("select * from RecordStream");
        auto start = Clock::now();
        // Starts at the largest value so that the first row is always accepted and best is set
        // whenever there is a row.
        int64_t bestDistance = INT64_MAX;
        dao::Bookmark best{};
        for (; !rs.value().IsEOF(); (void)rs.value().MoveNext()) {
            const int64_t distance =
                std::llabs(rs.value().GetField("Time").value().Integer() - target);
            // Equal distances replace the earlier choice, so the later row wins a tie. The tool's
            // query keeps the same rule by ordering on "_dao_row" DESC.
            if (distance <= bestDistance) {
                bestDistance = distance;
                best = rs.value().GetBookmark().value();
            }
        }
        // The recordset was opened before the clock started, so walk_ms is the loop alone; the
        // clock is then restarted for the single query.
        walk += Seconds(start);
        start = Clock::now();
        benchmark::DoNotOptimize(best);
        auto nearest = db.value().NearestRow("RecordStream", "Time", target);
        benchmark::DoNotOptimize(nearest.value());
        query += Seconds(start);
    }
    const double tool =
        ToolSeconds(file, "SELECT \"_dao_row\" FROM \"RecordStream\" ORDER BY abs(\"Time\" - " +
                              std::to_string(target) + "), \"_dao_row\" DESC LIMIT 1");
    state.counters["walk_ms"] = walk / double(state.iterations()) * 1e3;
    state.counters["query_ms"] = query / double(state.iterations()) * 1e3;
    state.counters["tool_ms"] = tool * 1e3;
}
BENCHMARK(BM_GotoTimeSearch)->Unit(benchmark::kMillisecond)->Iterations(3);

// The recording as the control's database class makes it (its properties and the title
// table), filled with the rows of the big recording in one transaction.
const fs::path& ClassRdb() {
    // No table is appended here: CreateNewDatabase has to make RecordStream, since FillRecording
    // opens it by name straight afterwards. The prompt is replaced by an empty function, so a
    // message from the class does not hold up the run.
    static const fs::path file = [] {
        const fs::path path = Folder() / "class.rdb";
        mor::readerctl::clsDBAccess maker;
        maker.SetPrompt([](const std::string&, unsigned, const std::string&) {});
        (void)maker.CreateNewDatabase(path.string());
        FillRecording(path);
        return path;
    }();
    return file;
}

// Takes a copy, so sorting does not disturb the caller's samples. The index is rounded down: of
// 2,000 values the 50th percentile is element 1000 and the 99th element 1980. The list must not be
// empty and percent must stay below 100, or the index passes the end.
double Percentile(std::vector<double> values, int percent) {
    std::sort(values.begin(), values.end());
    return values[values.size() * size_t(percent) / 100];
}

// #3: the single view's search for a camera the recording does not hold: eleven looks a call.
void BM_MoveToNextCameraAbsent(benchmark::State& state) {
    mor::readerctl::clsDBAccess db;
    uint8_t format = 0;
    // Zero means success here, unlike the ok() results of the dao layer.
    if (db.OpenDatabase(ClassRdb().string(), "RecordStream", format, true) != 0) {
        state.SkipWithError("the recording does not open");
        return;
    }
    std::vector<double> calls;
    for (auto _ : state) {
        const auto start = Clock::now();
        // The recording has cameras 0 to 15 only, so a search for 20 cannot end early on a match.
        benchmark::DoNotOptimize(db.MoveToNextCamera(20).value());
        calls.push_back(Seconds(start));
    }
    state.counters["call_p50_ms"] = Percentile(calls, 50) * 1e3;
    state.counters["call_p99_ms"] = Percentile(calls, 99) * 1e3;
}
BENCHMARK(BM_MoveToNextCameraAbsent)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// Stands in for the results window: each item is counted and its contents are dropped, so no
// display work enters the search time. ClearList resets the count, so hits holds the items added
// since the last clear rather than a sum over the passes.
class CountingResults : public mor::readerctl::FileSearchResults {
public:
    void ClearList() override { hits = 0; }
    void InitRDB() override {}
    void SetParent(const std::string&) override {}
    void AddItem(const std::string&, int32_t, const std::string&, const std::string&,
                 int32_t) override {
        ++hits;
    }
    void Show() override {}
    void SelectFirstItem() override {}
    int hits = 0;
};

// #6: the text search over all cameras for "VOID": the copy of the recording without its
// images in one transaction, then the walk over it. Beside it, the same copy with a commit per
// row, for what the one transaction gains.
void BM_SearchText(benchmark::State& state) {
    mor::readerctl::clsDBAccess db;
    db.SetPrompt([](const std::string&, unsigned, const std::string&) {});
    uint8_t format = 0;
    if (db.OpenDatabase(ClassRdb().string(), "RecordStream", format, true) != 0) {
        state.SkipWithError("the recording does not open");
        return;
    }
    CountingResults* results = nullptr;
    // Ownership goes to the caller with the returned pointer; results only borrows the object, to
    // read its count later. It stays null if no window is ever asked for.
    db.MakeResultsWindow = [&results] {
        auto made = std::make_unique<CountingResults>();
        results = made.get();
        return made;
    };
    db.SetSearchFolder(Folder().string());
    double ours = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!db.Search("select * from RecordStream", {.text = "VOID"}).ok()) {
            state.SkipWithError("the search failed");
            return;
        }
        ours += Seconds(start);
    }
    ours /= double(state.iterations());
    // Copied out while the database class is still open, because results points to an object this
    // function does not own.
    const int hits = results ? results->hits : 0;
    (void)db.CloseDatabase(); // played files are held exclusively
    // The copy alone, a commit per row.
    const auto start = Clock::now();
    {
        // No transaction is begun on this copy, so each Update in the loop below is a commit of
        // its own.
        auto copy = dao::CreateUniqueDatabase(Folder(), "perrow", ".mdb");
        using dao::FieldDef;
        using dao::Type;
        (void)copy.value().AppendTableDef(
            {"RecordStream",
             {FieldDef{"Time", Type::Long, 0, 0, false, false, true}, FieldDef{"Flags", Type::Byte},
              FieldDef{"Camera Number", Type::Long}, FieldDef{"Camera Titles Index", Type::Long},
              FieldDef{"Serial Text", Type::LongBinary}, FieldDef{"ID", Type::Long}},
             {}});
        auto source = dao::OpenDatabase(ClassRdb(), {.readOnly = true});
        auto from = source.value().OpenRecordset("select * from RecordStream");
        auto to = copy.value().OpenRecordset("RecordStream");
        // ID receives the source row's position, counted from 0. "Image Data" is neither in the
        // copy's table nor read, so the images do not weigh on this time.
        for (int32_t id = 0; !from.value().IsEOF(); ++id, (void)from.value().MoveNext()) {
            dao::Recordset& row = from.value();
            dao::Recordset& out = to.value();
            (void)out.AddNew();
            for (const char* field : {"Time", "Flags", "Camera Number", "Camera Titles Index"}) {
                (void)out.SetField(field, row.GetField(field).value());
            }
            (void)out.SetField("Serial Text", row.ReadWhole("Serial Text").value());
            (void)out.SetField("ID", dao::Value::Long(id));
            (void)out.Update();
        }
        // The unique name was chosen by the layer, so it is asked for before Close and kept for
        // the deletion.
        const dao::Path name = copy.value().Name();
        (void)copy.value().Close();
        (void)dao::DeleteDatabaseFile(name);
    }
    // The clock started before the block, so this covers creating, opening, closing and deleting
    // the copy as well as its rows.
    const double perRowCopy = Seconds(start);
    // The pattern is the same eight bytes as kVoid, so in the small recording 64 rows match.
    const double tool =
        ToolSeconds(ClassRdb(), "SELECT count(*) FROM \"RecordStream\" WHERE instr(\"Serial "
                                "Text\", x'56004F0049004400') > 0");
    state.counters["hits"] = hits;
    state.counters["ours_ms"] = ours * 1e3;
    state.counters["tool_ms"] = tool * 1e3;
    state.counters["x_tool"] = ours / tool;
    state.counters["copy_per_row_ms"] = perRowCopy * 1e3;
}
BENCHMARK(BM_SearchText)->Unit(benchmark::kMillisecond)->Iterations(2);

// #7: AddToDatabase of 28 KB images, a commit each; commit latency on this thread. Arg 1: the
// recording connection (write-ahead log), 0: the rollback journal.
void BM_AddToDatabase(benchmark::State& state) {
    // The argument chooses the connection mode for the layer and the journal mode for the tool, so
    // each run compares like with like.
    const bool recording = state.range(0) == 1;
    const int rows = Full() ? 10000 : 100;
    std::vector<uint8_t> image(28000, 0x3C);
    std::vector<double> commits;
    double ours = 0;
    for (auto _ : state) {
        // Each mode has its own file name. A file left by an earlier pass is deleted first, and
        // the result is ignored because there may be none.
        const fs::path path = Folder() / (recording ? "add-wal.rdb" : "add-journal.rdb");
        (void)dao::DeleteDatabaseFile(path);
        {
            // The inner block ends the creating handle's life before the file is opened again in
            // the mode under test.
            auto db = dao::CreateDatabase(path);
            (void)db.value().AppendTableDef(RecordStreamDef());
        }
        auto db = dao::OpenDatabase(path, {.recording = recording});
        auto rs = db.value().OpenRecordset("RecordStream");
        const auto start = Clock::now();
        for (int i = 0; i < rows; ++i) {
            const auto commit = Clock::now();
            // There is no surrounding transaction, so the time of this call includes the row's
            // commit.
            if (!AddImage(rs.value(), i, image)) {
                state.SkipWithError("an add failed");
                return;
            }
            commits.push_back(Seconds(commit));
        }
        ours += Seconds(start);
        (void)db.value().Close();
        (void)dao::DeleteDatabaseFile(path);
    }
    // The percentile lines index into this list and the maximum is its last element, so the sort
    // has to come before them.
    std::sort(commits.begin(), commits.end());
    // Only the adding loop is in ours; creating, opening, closing and deleting the file are not.
    // The row count is multiplied by the passes because ours is their sum.
    const double rate = double(rows) * double(state.iterations()) / ours;
    // The tool: the same number of zeroblob inserts, autocommit and in one transaction.
    const fs::path tool = Folder() / "tool.db";
    std::string inserts;
    for (int i = 0; i < rows; ++i) {
        inserts += "INSERT INTO t VALUES (" + std::to_string(i) + ", zeroblob(28000));";
    }
    auto runTool = [&](const std::string& body) {
        // The statements begin with CREATE TABLE t, which would fail on a file that already has
        // the table, so each call starts without one.
        fs::remove(tool);
        double seconds = 0;
        benchtool::RunCountingTool({"sqlite3", tool.string(),
                                    std::string("PRAGMA journal_mode=") +
                                        (recording ? "WAL" : "DELETE") +
                                        "; PRAGMA synchronous=FULL; CREATE TABLE t(a, b);" + body},
                                   seconds);
        fs::remove(tool);
        fs::remove(tool.string() + "-wal");
        fs::remove(tool.string() + "-shm");
        return seconds;
    };
    const double autocommit = runTool(inserts);
    const double oneTransaction = runTool("BEGIN;" + inserts + "COMMIT;");
    state.counters["rows_per_s"] = rate;
    state.counters["x_tool_autocommit"] = rate / (double(rows) / autocommit);
    state.counters["tool_one_txn_rows_per_s"] = double(rows) / oneTransaction;
    state.counters["commit_p50_ms"] = commits[commits.size() / 2] * 1e3;
    // With the small size there are 100 samples and the index is 99, the last one, so this equals
    // the maximum; with 10,000 it is element 9900.
    state.counters["commit_p99_ms"] = commits[commits.size() * 99 / 100] * 1e3;
    state.counters["commit_max_ms"] = commits.back() * 1e3;
}
BENCHMARK(BM_AddToDatabase)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

const fs::path& AlarmsMdb() {
    // The database and its recordsets are locals of this initialiser, so they are destroyed before
    // any benchmark receives the path and opens the file.
    static const fs::path file = [] {
        using dao::FieldDef;
        using dao::Type;
        const fs::path path = Folder() / "alarms.mdb";
        auto db = dao::CreateDatabase(path);
        (void)db.value().AppendTableDef(
            {"AlarmInfo",
             {FieldDef{"Index", Type::Long, 0, dao::dbAutoIncrField},
              FieldDef{"AlarmGroup", Type::Long}, FieldDef{"AlarmType", Type::Byte},
              FieldDef{"ImageCount", Type::Long}, FieldDef{"UnitStatusIndex", Type::Long},
              FieldDef{"CameraTitle", Type::Text, 20}},
             {}});
        (void)db.value().AppendTableDef(
            {"AlarmData",
             {FieldDef{"AlarmInfoIndex", Type::Long}, FieldDef{"ImageNumber", Type::Long},
              FieldDef{"Image", Type::LongBinary}},
             {}});
        (void)db.value().EnsureInternalIndex("AlarmInfo", {"AlarmGroup"});
        (void)db.value().EnsureInternalIndex("AlarmData", {"AlarmInfoIndex", "ImageNumber"});
        auto info = db.value().OpenRecordset("AlarmInfo");
        auto data = db.value().OpenRecordset("AlarmData");
        const std::vector<uint8_t> image(2048, 0x11);
        // Begun on the database, so one commit covers both tables: in the small file 600 AlarmInfo
        // rows and 1,800 images.
        auto transaction = db.value().BeginTrans();
        // Integer division forms the groups: rows 0, 1 and 2 get group 0, row 599 gets group 199,
        // and i % 3 gives each group the types 0, 1 and 2. Index is left to the autoincrement; the
        // images refer to it as i + 1, which relies on numbering that starts at 1.
        for (int i = 0; i < AlarmRows(); ++i) {
            (void)info.value().AddNew();
            (void)info.value().SetField("AlarmGroup", dao::Value::Long(i / 3));
            (void)info.value().SetField("AlarmType", dao::Value::Byte(uint8_t(i % 3)));
            (void)info.value().SetField("ImageCount", dao::Value::Long(3));
            (void)info.value().SetField("CameraTitle", dao::Value::Text("Gate"));
            (void)info.value().Update();
            for (int k = 0; k < 3; ++k) {
                (void)data.value().AddNew();
                (void)data.value().SetField("AlarmInfoIndex", dao::Value::Long(i + 1));
                (void)data.value().SetField("ImageNumber", dao::Value::Long(k));
                (void)data.value().AppendChunk("Image", image);
                (void)data.value().Update();
            }
        }
        (void)transaction.value().CommitTrans();
        return path;
    }();
    return file;
}

// #8: an alarm image added with its AlarmInfo row's count, one transaction.
void BM_AddAlarmData(benchmark::State& state) {
    auto db = dao::OpenDatabase(AlarmsMdb());
    const std::vector<uint8_t> image(2048, 0x22);
    // Half the row count is an Index that exists, 300 of 1 to 600, so the query below finds its
    // row.
    const dao::Value key = dao::Value::Long(AlarmRows() / 2);
    for (auto _ : state) {
        // The new image and the raised count belong together, so both go into one commit;
        // otherwise a failure between them could leave ImageCount out of step with the images.
        auto transaction = db.value().BeginTrans();
        auto data = db.value().OpenRecordset("AlarmData");
        (void)data.value().AddNew();
        (void)data.value().SetField("AlarmInfoIndex", key);
        (void)data.value().AppendChunk("Image", image);
        (void)data.value().Update();
        // A dynaset, because the row is changed through it with Edit and Update. The count is read
        // and written back one higher, so twenty passes take it from 3 to 23 in this shared file.
        auto info = db.value().OpenRecordset("Select * from AlarmInfo Where (Index = ?)",
                                             dao::RecordsetType::Dynaset, {&key, 1});
        (void)info.value().Edit();
        (void)info.value().SetField(
            "ImageCount",
            dao::Value::Long(info.value().GetField("ImageCount").value().Integer() + 1));
        (void)info.value().Update();
        (void)transaction.value().CommitTrans();
    }
}
BENCHMARK(BM_AddAlarmData)->Unit(benchmark::kMillisecond)->Iterations(20);

// #9: the alarm log's reload of every AlarmInfo row.
void BM_ReloadAlarmInfo(benchmark::State& state) {
    auto db = dao::OpenDatabase(AlarmsMdb(), {.readOnly = true});
    double ours = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // Inside the timed part, unlike in the recording walks, because a reload includes running
        // the query.
        auto rs = db.value().OpenRecordset("SELECT * FROM AlarmInfo");
        for (; !rs.value().IsEOF(); (void)rs.value().MoveNext()) {
            for (const char* field :
                 {"Index", "AlarmGroup", "AlarmType", "ImageCount", "CameraTitle"}) {
                benchmark::DoNotOptimize(rs.value().GetField(field));
            }
        }
        ours += Seconds(start);
    }
    ours /= double(state.iterations());
    // The tool prints all columns of each row as text, so its time includes that formatting.
    const double tool = ToolSeconds(AlarmsMdb(), "SELECT * FROM \"AlarmInfo\"");
    state.counters["ours_ms"] = ours * 1e3;
    state.counters["tool_ms"] = tool * 1e3;
    state.counters["x_tool"] = ours / tool;
}
BENCHMARK(BM_ReloadAlarmInfo)->Unit(benchmark::kMillisecond)->Iterations(3);

// #10: a query per selected group, as the alarm log refreshes its selection.
void BM_RefreshSelection(benchmark::State& state) {
    auto db = dao::OpenDatabase(AlarmsMdb(), {.readOnly = true});
    // The small file has only 200 groups and all are queried; the full one has 10,000 and the
    // limit of 1,000 applies.
    const int groups = std::min(1000, AlarmRows() / 3);
    for (auto _ : state) {
        for (int g = 0; g < groups; ++g) {
            const dao::Value group = dao::Value::Long(g);
            auto rs = db.value().OpenRecordset(
                "SELECT AlarmInfo.Index, AlarmType From AlarmInfo WHERE (AlarmGroup = ?) ORDER BY "
                "AlarmGroup, AlarmInfo.Index",
                dao::RecordsetType::Dynaset, {&group, 1});
            // Only the first of a group's three rows is read, so a pass measures mainly the
            // opening of one query per group.
            benchmark::DoNotOptimize(rs.value().GetField("AlarmType"));
        }
    }
    std::string list;
    for (int g = 0; g < groups; ++g) {
        list += (g == 0 ? "" : ",") + std::to_string(g);
    }
    // The tool gets all groups in a single IN list, so tool_ms is one query against the layer's
    // one per group, and no ratio is reported.
    const double tool = ToolSeconds(
        AlarmsMdb(),
        "SELECT \"Index\",\"AlarmType\" FROM \"AlarmInfo\" WHERE \"AlarmGroup\" IN (" + list + ")");
    state.counters["tool_ms"] = tool * 1e3;
}
BENCHMARK(BM_RefreshSelection)->Unit(benchmark::kMillisecond)->Iterations(3);

// #11: a thousand groups deleted in one transaction, on a copy.
void BM_DeleteGroups(benchmark::State& state) {
    const int groups = std::min(1000, AlarmRows() / 3);
    for (auto _ : state) {
        // Copying and opening the file are kept out of the time. The copy protects alarms.mdb,
        // which other benchmarks share: the small run deletes 200 groups of three, which is every
        // AlarmInfo row.
        state.PauseTiming();
        const fs::path copy = Folder() / "delete.mdb";
        fs::copy_file(AlarmsMdb(), copy, fs::copy_options::overwrite_existing);
        auto db = dao::OpenDatabase(copy);
        state.ResumeTiming();
        auto transaction = db.value().BeginTrans();
        for (int g = 0; g < groups; ++g) {
            const dao::Value group = dao::Value::Long(g);
            (void)db.value().Execute("DELETE FROM AlarmInfo WHERE AlarmGroup = ?", {&group, 1});
        }
        (void)transaction.value().CommitTrans();
        // The commit is already done, so it is part of the time, while closing and deleting the
        // copy are not.
        state.PauseTiming();
        (void)db.value().Close();
        (void)dao::DeleteDatabaseFile(copy);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteGroups)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
