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
    if (auto ready = db.InitDBPlayback(); !ready.ok() || !ready.value()) {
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
    (void)db.SetAlarmLogSelection(selection);
    Play(db);
    for (const int32_t row : {indexes.empty() ? 1 : indexes.front(), -1}) {
        const auto site = db.GetSiteInfo(row);
        Require(!site.ok() || !site.value().empty(), "a site report came back empty");
    }
    for (const int32_t group : {db.GroupCounter() - 1, 0, -7}) {
        (void)db.GetAlarmInfoInOrderToConnect(group);
    }
    (void)db.MarkSelection(true);
    (void)db.MarkSelection(false);

    // A download goes on into the same file.
    AlarmInfoEntry entry;
    entry.timeDate = 2000000000u;
    entry.cameraTitle = "Gate";
    entry.imageTotal = 1;
    const std::vector<uint8_t> report(100, 1);
    const auto status = db.AddUnitStatusToDatabase(report);
    Require(!status.ok() || status.value() > 0, "a status row stored without its Index");
    const auto added = db.AddAlarmInfoToDatabase(entry, db.NewGroup(), status.value_or(0));
    Require(!added.ok() || added.value() > 0, "an alarm row stored without its Index");
    if (added.ok()) {
        const std::vector<uint8_t> picture(32, 7);
        AlarmDataEntry image;
        image.image = picture;
        image.imageNumber = 1;
        image.alarmInfoIndex = added.value();
        (void)db.AddAlarmDataToDatabase(image);
        (void)db.UpdateCaptureStatus(added.value(), 1);
        (void)db.SetAlarmLogSelection({added.value()});
        Play(db);
    }
    (void)db.AddLogDataToDatabase("10.0.0.5", "log line", 1000);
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
        const auto opened = db.OpenDatabase(file.string());
        if (!opened.ok()) {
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
