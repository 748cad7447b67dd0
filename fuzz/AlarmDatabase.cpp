// Fuzz entry point for the alarm database (".mdb") as the alarm monitor opens and uses it:
// outside bytes opened through its class, its log read, a selection played forward and back,
// the unit status of a row reported, a group found to reconnect, the selection marked, and a
// download's rows and image added. A file the class refuses to open is refused without a
// message and left exactly as it was; every call ends in the results its class
// promises, never a crash or a hang.
#include "fuzz/FuzzChecks.h"
#include "fuzz/ScratchFolder.h"
#include "platform/dao/Dao.h"
#include "readerctl/database/clsAlmDBAccess.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using fuzzcheck::Require;
using namespace mor::readerctl;

namespace {

constexpr int kMaxLogRows = 200;
std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The rows of the alarm log window, as it reads them; their indexes.
std::vector<int32_t> ReadLog(clsAlmDBAccess& db) {
    std::vector<int32_t> indexes;
    dao::Database database = db.ReturnActiveDatabase();
    auto rows = database.OpenRecordset("SELECT * FROM AlarmInfo", dao::RecordsetType::Dynaset);
    if (!rows.ok()) {
        return indexes;
    }
    for (int i = 0; i < kMaxLogRows && !rows.value().IsEOF(); ++i) {
        const auto row = ReadAlarmGridRow(rows.value());
        if (row.ok()) {
            indexes.push_back(row.value().index);
        }
        if (!rows.value().MoveNext().ok()) {
            break;
        }
    }
    return indexes;
}

void Play(clsAlmDBAccess& db) {
    if (db.InitDBPlayback() != 0) {
        return;
    }
    AlarmImage image;
    for (int i = 0; i < 6; ++i) {
        Require(db.GetNextImageFromDatabase(image) <= 1, "a step forward gave another result");
    }
    for (int i = 0; i < 6; ++i) {
        Require(db.GetPreviousImageFromDatabase(image) <= 1, "a step back gave another result");
    }
}

void Exercise(clsAlmDBAccess& db) {
    const std::vector<int32_t> indexes = ReadLog(db);
    std::vector<int32_t> selection(indexes.begin(),
                                   indexes.begin() + std::min<size_t>(indexes.size(), 4));
    selection.push_back(999);
    db.SetAlarmLogSelection(selection);
    Play(db);
    for (const int32_t row : {indexes.empty() ? 1 : indexes.front(), -1}) {
        std::string site = "kept";
        const int32_t found = db.GetSiteInfo(row, site);
        Require(found == 0 || (found == 1 && site == "kept"), "a site report failed and changed");
    }
    std::string phone;
    int32_t camera = 0, block = 0;
    uint8_t field = 0;
    for (const int32_t group : {db.GroupCounter() - 1, 0, -7}) {
        const int16_t found = db.GetAlarmInfoInOrderToConnect(group, phone, camera, block, field);
        Require(found == 0 || found == 1, "a group's place gave another result");
    }
    (void)db.MarkSelection(true);
    (void)db.MarkSelection(false);

    // A download goes on into the same file.
    AlarmInfoEntry entry;
    entry.timeDate = 2000000000u;
    entry.cameraTitle = "Gate";
    entry.imageTotal = 1;
    int32_t group = 0, index = 0, status = 0;
    const std::vector<uint8_t> report(64, 1);
    const int32_t statusAdded = db.AddUnitStatusToDatabase(report, status);
    Require(statusAdded == 0 || statusAdded == 1, "a status row gave another result");
    const int32_t added = db.AddAlarmInfoToDatabase(entry, true, group, index, status);
    Require(added == 0 || added == 1, "an alarm row gave another result");
    if (added == 0) {
        const std::vector<uint8_t> picture(32, 7);
        AlarmDataEntry image;
        image.image = picture;
        image.imageNumber = 1;
        image.alarmInfoIndex = index;
        const int32_t stored = db.AddAlarmDataToDatabase(image);
        Require(stored == 0 || stored == 1, "an image gave another result");
        Require(db.UpdateCaptureStatus(index, 1) <= 1, "a capture status gave another result");
        db.SetAlarmLogSelection({index});
        Play(db);
    }
    Require(db.AddLogDataToDatabase("10.0.0.5", "log line", 1000) <= 1,
            "a log line gave another result");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzzcheck::ScratchFolder folder("alarm-database");
    static const bool quiet = (dao::SetLogSink([](std::string_view) {}), true);
    (void)quiet;
    const auto file = folder.path() / "alarms.mdb";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    {
        clsAlmDBAccess db;
        std::vector<std::string> messages;
        db.SetPrompt([&](const std::string& text, unsigned, const std::string&) {
            messages.push_back(text);
        });
        const int32_t opened = db.OpenDatabase(file.string());
        if (opened != 0) {
            Require(!db.IsOpen(), "a refused file stayed open");
            Require(messages.empty(), "a refused open showed a message");
            // Every check reads before anything may write, and the open's one write is undone
            // whole: a refused file keeps its bytes and gains nothing beside it.
            Require(Contents(file) == bytes, "a refused file was changed");
            for (const char* suffix : {"-journal", "-wal", "-shm", "-lock"}) {
                Require(!std::filesystem::exists(file.string() + suffix),
                        "a refused file left a file beside it");
            }
        } else {
            Require(db.IsOpen(), "an opened file is not open");
            Exercise(db);
            (void)db.CloseDatabase();
        }
    }
    std::error_code ignored;
    for (const char* suffix : {"", "-journal", "-wal", "-shm", "-lock"}) {
        std::filesystem::remove(file.string() + suffix, ignored);
    }
    return 0;
}
