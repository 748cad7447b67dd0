// Outside bytes as a mobile unit's recording (".rqb"): opened as playback opens it, listed as
// the image log is filled, then stepped forward and back, by camera and by ID, and its call
// record read. A damaged file must end in the class's results, never a crash or a hang.
#include "platform/dao/Dao.h"
#include "readerctl/database/clsrqdbaccess.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace {

class Scratch {
public:
    Scratch() {
        std::random_device random;
        m_folder =
            std::filesystem::temp_directory_path() / ("mor-fuzz-rqb-" + std::to_string(random()));
        std::filesystem::create_directories(m_folder);
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    const std::filesystem::path& folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
};

void Exercise(mor::readerctl::clsrqdbaccess& db) {
    using namespace mor::readerctl;
    RqListEntry entry;
    // A listing ends at the last row; a stream of 32,768 rows at the most.
    for (int i = 0; i < 40'000 && db.GetNextRQRecordFromDatabase(entry) == 0; ++i) {
    }
    RqStreamRecord record;
    for (int i = 0; i < 8; ++i) {
        (void)db.GetNextRecordFromDatabase(record);
    }
    for (int i = 0; i < 8; ++i) {
        (void)db.GetPreviousRecordFromDatabase(record);
    }
    (void)db.MoveToNextCamera(1);
    (void)db.MoveToPreviousCamera(0);
    int32_t camera = 0;
    (void)db.CameraNumberPeek(camera);
    (void)db.GetImage(entry.id, record);
    db.SetPlayPosition(50.0f);
    std::vector<uint8_t> titles;
    (void)db.GetCameraTitles(record.ctIndex, titles);
    std::string badge;
    ConnectionRecordData unit;
    (void)db.GetDisplayInfo(badge, unit);
    RqAlarmRecord alarm;
    (void)db.GetAlarmInfo(alarm);
    std::vector<std::string> actions, times;
    (void)db.GetActions(actions, times);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scratch scratch;
    static bool quiet = [] {
        dao::SetLogSink([](std::string_view) {});
        return true;
    }();
    (void)quiet;
    const auto file = scratch.folder() / "input.rqb";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    {
        mor::readerctl::clsrqdbaccess db;
        db.SetPrompt([](const std::string&, unsigned, const std::string&) {});
        db.SetLog([](const std::string&) {});
        uint8_t format = 0;
        if (db.OpenDatabase(file.string(), "RecordStream", format, true) == 0) {
            Exercise(db);
            db.CloseDatabase();
        }
    }
    std::error_code ignored;
    for (const char* suffix : {"", "-journal", "-wal", "-shm", "-lock"}) {
        std::filesystem::remove(file.string() + suffix, ignored);
    }
    return 0;
}
