// Outside bytes as a mobile unit's recording (".rqb"): opened as playback opens it, listed as
// the image log is filled, then stepped forward and back, by camera and by ID, and its call
// record read. A damaged file must end in the class's results, never a crash or a hang: each
// call gives one of the results it promises, a listing ends within the rows a stream may hold,
// a row fetched by ID is that row, a call that finds nothing leaves what it was given, and a
// file opened to play is never written.
#include "fuzz/FuzzChecks.h"
#include "fuzz/ScratchFolder.h"
#include "platform/dao/Dao.h"
#include "readerctl/database/clsrqdbaccess.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

using fuzzcheck::Require;

namespace {

using namespace mor::readerctl;

// One more than the rows a stream may hold: a listing must have ended by then.
constexpr int kListingBound = clsrqdbaccess::kMaxRowsBeforeAdd + 2;

bool OneOf(int32_t value, std::initializer_list<int32_t> allowed) {
    for (const int32_t each : allowed) {
        if (value == each) {
            return true;
        }
    }
    return false;
}

void Exercise(clsrqdbaccess& db) {
    RqListEntry entry;
    std::vector<int32_t> ids;
    int32_t listed = 0;
    for (int i = 0;; ++i) {
        Require(i < kListingBound, "a listing did not end within the rows a stream may hold");
        listed = db.GetNextRQRecordFromDatabase(entry);
        Require(OneOf(listed, {0, -1, 1, 2}), "a listing step gave another result");
        if (listed == 0 || listed == -1) {
            ids.push_back(entry.id);
        }
        if (listed != 0) {
            break;
        }
    }
    RqStreamRecord record;
    for (int i = 0; i < 8; ++i) {
        Require(OneOf(db.GetNextRecordFromDatabase(record), {0, 1}), "a step gave another result");
    }
    for (int i = 0; i < 8; ++i) {
        Require(OneOf(db.GetPreviousRecordFromDatabase(record), {0, 1}),
                "a step back gave another result");
    }
    for (const auto& moved : {db.MoveToNextCamera(1), db.MoveToPreviousCamera(0)}) {
        Require(!moved.ok() || OneOf(moved.value(), {0, 1}), "a camera move gave another result");
    }
    int32_t camera = 0;
    if (const auto peeked = db.CameraNumberPeek(camera); peeked.ok()) {
        Require(OneOf(peeked.value(), {0, 1}), "a camera peek gave another result");
    }
    for (const int32_t id : {ids.empty() ? 0 : ids.front(), ids.empty() ? 0 : ids.back(), -5}) {
        RqStreamRecord byId;
        const int32_t got = db.GetImage(id, byId);
        Require(OneOf(got, {0, 1}), "a row by ID gave another result");
        Require(got != 0 || byId.id == id, "a row fetched by ID is another row");
    }
    db.SetPlayPosition(50.0f);
    std::vector<uint8_t> titles{9};
    const int32_t titlesRead = db.GetCameraTitles(record.ctIndex, titles);
    Require(titlesRead == 0 || (titlesRead == 1 && titles == std::vector<uint8_t>{9}),
            "camera titles not found but changed");
    std::string badge;
    ConnectionRecordData unit;
    Require(OneOf(db.GetDisplayInfo(badge, unit), {0, 1}), "the call record gave another result");
    RqAlarmRecord alarm;
    Require(OneOf(db.GetAlarmInfo(alarm), {0, 1}), "the alarm record gave another result");
    std::vector<std::string> actions{"kept"}, times{"kept"};
    const int16_t gotActions = db.GetActions(actions, times);
    Require(OneOf(gotActions, {0, 1}), "the actions gave another result");
    Require(gotActions == 0 ? actions.size() == times.size()
                            : actions == std::vector<std::string>{"kept"} &&
                                  times == std::vector<std::string>{"kept"},
            "the actions do not pair with their times, or none changed the lists");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzzcheck::ScratchFolder folder("rqb");
    static bool quiet = [] {
        dao::SetLogSink([](std::string_view) {});
        return true;
    }();
    (void)quiet;
    const auto file = folder.path() / "input.rqb";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    {
        clsrqdbaccess db;
        db.SetPrompt([](const std::string&, unsigned, const std::string&) {});
        db.SetLog([](const std::string&) {});
        uint8_t format = 0;
        if (db.OpenDatabase(file.string(), "RecordStream", format, true) == 0) {
            Exercise(db);
            db.CloseDatabase();
        }
    }
    std::ifstream in(file, std::ios::binary);
    Require(std::string(std::istreambuf_iterator<char>(in), {}) == bytes,
            "a file opened to play was written");
    std::error_code ignored;
    for (const char* suffix : {"", "-journal", "-wal", "-shm", "-lock"}) {
        std::filesystem::remove(file.string() + suffix, ignored);
    }
    return 0;
}
