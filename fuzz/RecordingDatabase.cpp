// Fuzz entry point for the recording database (".rdb") as the control plays and searches it:
// outside bytes opened to play (held exclusively, read only), stepped forward and back, moved by
// camera, by position and by time, its camera titles read, searched for events, alarms and texts
// with each hit played; then opened to record and one image added. A file opened to play is
// never written, searches included; every call ends in the results its class promises.
#include "fuzz/FuzzChecks.h"
#include "fuzz/ScratchFolder.h"
#include "platform/dao/Dao.h"
#include "readerctl/database/clsDBAccess.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using fuzzcheck::Require;
using namespace mor::readerctl;

namespace {

// The bounds span the full range of an unsigned 32-bit time, so a row is left out only if its time
// lies outside that range or is null.
constexpr const char* kAllRows =
    "Select * from RecordStream where (Time >= 0 and time<=4294967295)";

// Binary mode keeps the bytes exact for the comparison with the input. A file that cannot be
// opened reads as empty, which fails that comparison for any input that is not empty.
std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The results window: hits counted, the first played as a click plays it.
struct Results : FileSearchResults {
    explicit Results(clsDBAccess& db) : db(db) {}
    void ClearList() override { ids.clear(); }
    void InitRDB() override {}
    void SetParent(const std::string&) override {}
    void AddItem(const std::string&, int32_t, const std::string&, const std::string&,
                 int32_t id) override {
        ids.push_back(id);
    }
    void Show() override {}
    // Plays the hit through the same clsDBAccess that is being searched. A search without hits
    // leaves ids empty, and front() on an empty vector is undefined, hence the test.
    void SelectFirstItem() override {
        if (!ids.empty()) {
            (void)db.ItemClicked(ids.front());
        }
    }
    clsDBAccess& db;
    std::vector<int32_t> ids;
};

// Called before OpenDatabase, so that prompts and log lines caused by damaged bytes while opening
// are swallowed too.
void Quiet(clsDBAccess& db) {
    db.SetPrompt([](const std::string&, unsigned, const std::string&) {});
    db.SetLog([](const std::string&) {});
}

void Play(clsDBAccess& db) {
    StreamRecord record;
    uint32_t lastTime = 0;
    for (int i = 0; i < 8; ++i) {
        const int32_t read = db.GetNextRecordFromDatabase(record);
        Require(read == 0 || read == 1, "a step forward gave another result");
        // Only a step that returned 0 updates the time, so a failed step keeps that of the last
        // row read, or 0 if none was.
        lastTime = read == 0 ? record.time : lastTime;
    }
    for (int i = 0; i < 4; ++i) {
        const int32_t read = db.GetPreviousRecordFromDatabase(record);
        Require(read == 0 || read == 1, "a step back gave another result");
    }
    int32_t camera = 0;
    if (const auto peeked = db.CameraNumberPeek(camera); peeked.ok()) {
        Require(peeked.value() == 0 || peeked.value() == 1, "a camera peek gave another result");
    }
    // Both moves run, in this order, while the list is built, before either result is checked. If
    // the peek left camera at 0, they are given 0 and 1.
    for (const auto& moved : {db.MoveToNextCamera(camera), db.MoveToPreviousCamera(camera + 1)}) {
        Require(!moved.ok() || moved.value() == 0 || moved.value() == 1,
                "a camera move gave another result");
    }
    db.SetPlayPosition(50.0f);
    db.SetPlayPercentage(40000);
    // Tries the time of a row that was read, if there was one, and both ends of the unsigned
    // range. An empty result is accepted as well as 1.
    for (const uint32_t time : {lastTime, 0u, 4294967295u}) {
        const std::optional<int32_t> found = db.GotoTimeSearch(time);
        Require(!found || *found == 1, "a time search gave another result");
    }
    // The 9 is a marker: a result of 1 must leave the vector exactly as it was, while a result of
    // 0 may replace it.
    std::vector<uint8_t> titles{9};
    const int32_t titlesRead = db.GetCameraTitles(record.ctIndex, titles);
    Require(titlesRead == 0 || (titlesRead == 1 && titles == std::vector<uint8_t>{9}),
            "camera titles not found but changed");
}

void Search(clsDBAccess& db, const std::filesystem::path& folder) {
    db.SetSearchFolder(folder.string());
    // The factory is kept in db and captures db by reference, and each window refers back to it,
    // so neither may be used after db is gone.
    db.MakeResultsWindow = [&db] { return std::make_unique<Results>(db); };
    (void)db.Search(kAllRows, {"*", 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
    const std::vector<dao::Value> camera{dao::Value::Long(1)};
    (void)db.Search("Select * from RecordStream where ([Camera Number] = ?)", {}, camera);
    db.RetailLine = "*";
    (void)db.RetailSearch(kAllRows);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static, so one folder serves the whole run and each input reuses the same file path.
    static const fuzzcheck::ScratchFolder folder("recording-database");
    static const bool quiet = (dao::SetLogSink([](std::string_view) {}), true);
    (void)quiet;
    const auto file = folder.path() / "recording.rdb";
    const auto copies = folder.path() / "app";
    std::filesystem::create_directories(copies);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the database opens it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    {
        clsDBAccess db;
        Quiet(db);
        uint8_t format = 0;
        if (db.OpenDatabase(file.string(), "RecordStream", format, true) == 0) {
            Play(db);
            Search(db, copies);
            (void)db.CloseDatabase();
        }
    }
    // Checked after the block above has destroyed db, and also when the open was refused.
    Require(Contents(file) == bytes, "a file opened to play was written");
    {
        clsDBAccess db;
        Quiet(db);
        uint8_t format = 0;
        if (db.OpenDatabase(file.string(), "RecordStream", format, false) == 0) {
            const std::vector<uint8_t> image(16, 3);
            const int32_t added = db.AddToDatabase(1000, 0, 2, {}, image);
            Require(added == 0 || added == 1, "an added image gave another result");
            Play(db);
            (void)db.CloseDatabase();
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(copies, ignored);
    // The next input is written to the same path, so a side file left here would lie beside a
    // database it does not belong to.
    for (const char* suffix : {"", "-journal", "-wal", "-shm", "-lock"}) {
        std::filesystem::remove(file.string() + suffix, ignored);
    }
    return 0;
}
