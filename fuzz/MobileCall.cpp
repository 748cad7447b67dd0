// Fuzz entry point for a mobile unit's call as its packet reader feeds it: the input is what the
// unit sends, cut into its packets (0xFF 0xFF, class, type, 32-bit big-endian length, payload;
// the bytes of a packet cut short go as one arrival), each handed to the call's reader as a
// socket's arrival, the call's tick run before each until it waits. The call starts as a
// call-back not connected yet; when it waits for the operator with an alarm, the operator
// accepts it and views it live, so that its recording (".rqb") is made in a data folder of the
// run's own.
//
// What the call promises: its recording holds exactly the camera-title blocks and the images of
// the replies that came once it was accepted and could be read (the titles that came before
// the accept stored at the accept), and one record of the call; a call not accepted writes no
// file; a refused connection or reason reply ends the call.
#include "fuzz/FuzzChecks.h"
#include "fuzz/QtForms.h"
#include "fuzz/UnitArrivals.h"

#include "platform/dao/Dao.h"
#include "platform/win/WinPath.h"
#include "readerctl/calls/RQ9Upload.h"
#include "readerctl/calls/frmProcessRQ9Call.h"
#include "readerctl/core/OwnedState.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

using fuzzcheck::Require;
using namespace mor::readerctl;

namespace {

constexpr size_t kMaxPackets = 64;
constexpr int kMaxTicks = 16;

struct StoredRow {
    int64_t time = 0;
    int64_t flags = 0;
    int64_t camera = 0;
    std::vector<uint8_t> image;
    bool operator==(const StoredRow&) const = default;
};

class Handler : public RQ9CallHandlerEvents {
public:
    void CallbackFunction(int32_t, int32_t, const std::string&) override {}
    void RQ9Callback(int32_t, int32_t, const std::vector<uint8_t>&) override {}
    void CallEndingUnnoted(int32_t) override {}
};

std::vector<uint8_t> Blob(const dao::Recordset& rows, const char* name) {
    const auto value = rows.ReadWhole(name);
    Require(value.ok(), "a stored value cannot be read back");
    return value.value().BytesRef();
}

int64_t Number(const dao::Recordset& rows, const char* name) {
    const auto value = rows.GetField(name);
    Require(value.ok(), "a stored row lacks a column");
    return value.value().Integer();
}

// What the call's recording holds: its title blocks, its images and its count of call records.
struct Recording {
    std::vector<std::vector<uint8_t>> titles;
    std::vector<StoredRow> rows;
    int records = 0;
};

Recording ReadBack(const std::filesystem::path& file) {
    auto opened = dao::OpenDatabase(file, {.readOnly = true});
    Require(opened.ok(), "the call's recording cannot be opened");
    dao::Database& db = opened.value();
    Recording recording;
    auto titles = db.OpenRecordset("SELECT * FROM [Camera Titles]", dao::RecordsetType::Dynaset);
    Require(titles.ok(), "the title blocks cannot be read back");
    for (auto& rows = titles.value(); !rows.IsEOF(); (void)rows.MoveNext()) {
        recording.titles.push_back(Blob(rows, "Camera Title Data"));
    }
    auto stream = db.OpenRecordset("SELECT * FROM RecordStream", dao::RecordsetType::Dynaset);
    Require(stream.ok(), "the images cannot be read back");
    for (auto& rows = stream.value(); !rows.IsEOF(); (void)rows.MoveNext()) {
        recording.rows.push_back({uint32_t(Number(rows, "Time")), Number(rows, "Flags"),
                                  Number(rows, "Camera Number"), Blob(rows, "Image Data")});
    }
    auto records = db.OpenRecordset("SELECT * FROM RQAlarmInfo", dao::RecordsetType::Dynaset);
    Require(records.ok(), "the call's record cannot be read back");
    for (auto& rows = records.value(); !rows.IsEOF(); (void)rows.MoveNext()) {
        ++recording.records;
    }
    (void)db.Close();
    return recording;
}

struct Run {
    fuzzcheck::QtForms forms{"mobile-call"};
    std::filesystem::path calls = forms.root() / "c" / "calls";
};

void Call(Run& run, std::span<const uint8_t> input) {
    std::filesystem::remove_all(run.calls);
    std::filesystem::create_directories(run.calls);
    ResetLibraryStateForTests();

    RQ9CallServices services;
    services.dataFolder = [] { return std::string("c:\\calls"); };
    services.badgeText = [] { return std::string("Badge 7"); };
    Handler handler;
    frmProcessRQ9Call call(services);
    call.StartUnconnectedForTests(0, handler);

    // What the recording must hold, as long as every arrival handed the call one message (with
    // more, the state each met is not known: then only what was stored is checked).
    std::vector<std::vector<uint8_t>> titles;
    std::vector<StoredRow> rows;
    std::vector<StoredRow> readable;
    bool exact = true;
    // The call drops its database when it ends: whether it had one is kept here.
    bool everAccepted = false;
    fuzzcheck::UnitMessages mirror;
    for (const std::vector<uint8_t>& arrival : fuzzcheck::UnitArrivals(input, kMaxPackets)) {
        for (int tick = 0; tick < kMaxTicks && !call.Ended(); ++tick) {
            if (call.RqCallState() == 12 && !call.HasDatabase()) {
                call.ControlStateMachine(2);
                if (call.HasDatabase()) {
                    everAccepted = true;
                    if (!call.TitlesCopy().empty()) {
                        titles.push_back(call.TitlesCopy());
                    }
                    call.ControlStateMachine(4);
                }
            }
            const int16_t state = call.RqCallState();
            call.TickForTests();
            if (call.RqCallState() == state) {
                break;
            }
        }
        everAccepted = everAccepted || call.HasDatabase();
        if (call.Ended()) {
            break;
        }
        const int16_t state = call.RqCallState();
        const bool accepted = call.HasDatabase();
        const uint8_t unitKind = call.VersionInfo().UnitKind;
        const std::vector<fuzzcheck::UnitMessage>& messages = mirror.Arrival(arrival);
        call.DataArrivalForTests(arrival);
        exact = exact && messages.size() <= 1;

        for (const fuzzcheck::UnitMessage& message : messages) {
            const bool image = message.messageClass == 101 &&
                               (message.messageType == 100 || message.messageType == 102);
            if (!image) {
                continue;
            }
            const ImageLayout layout =
                message.messageType == 100 ? ImageLayout::First : ImageLayout::Second;
            // A unit kind a connection reply of the same arrival set is not known here.
            for (const uint8_t kind : {unitKind, uint8_t(0), uint8_t('@')}) {
                if (const auto read = ReadCallImage(message.payload, layout, kind); read.ok()) {
                    readable.push_back({read.value().time, read.value().flags, read.value().camera,
                                        read.value().image});
                }
            }
        }
        if (messages.size() != 1 || state == 11) {
            continue;
        }
        const fuzzcheck::UnitMessage& message = messages.front();
        const size_t bytes = message.payload.size();
        if (message.messageClass == 105 && message.messageType == 0 &&
            bytes < kConnectionReplyMinBytes) {
            Require(call.RqCallState() == 11 || call.Ended(), "a refused connection reply went on");
        } else if (message.messageClass == 109 && message.messageType == 9 &&
                   bytes < kReasonReplyBytes) {
            Require(call.RqCallState() == 11 || call.Ended(), "a refused reason reply went on");
        } else if (message.messageClass == 100 && message.messageType == 1 && accepted) {
            titles.push_back(message.payload);
        } else if (message.messageClass == 101 && accepted &&
                   state != frmProcessRQ9Call::kUploadStopped &&
                   (message.messageType == 100 || message.messageType == 102)) {
            const ImageLayout layout =
                message.messageType == 100 ? ImageLayout::First : ImageLayout::Second;
            const auto read = ReadCallImage(message.payload, layout, unitKind);
            // A row the recording refused stops the upload and is not kept.
            if (read.ok() && call.RqCallState() != frmProcessRQ9Call::kUploadStopped) {
                rows.push_back({read.value().time, read.value().flags, read.value().camera,
                                read.value().image});
            }
        }
    }
    const bool accepted = everAccepted || call.HasDatabase();
    const std::string path = call.CallFilePath();
    call.Unload();
    Require(call.Ended(), "the call did not end when unloaded");

    if (!accepted) {
        Require(std::filesystem::is_empty(run.calls), "a call not accepted wrote a file");
        return;
    }
    const auto file = mor::win::ToNativePath(path);
    Require(file.ok() && std::filesystem::exists(file.value()),
            "the accepted call's recording is not where the call says");
    Require(file.value().parent_path() == run.calls, "the recording is outside the data folder");
    const Recording recording = ReadBack(file.value());
    Require(recording.records == 1, "the call's recording does not hold one record of the call");
    if (exact) {
        Require(recording.titles == titles, "the title blocks stored are not those that came");
        Require(recording.rows == rows, "the images stored are not those of the replies");
        return;
    }
    for (const StoredRow& row : recording.rows) {
        Require(std::find(readable.begin(), readable.end(), row) != readable.end(),
                "a stored image is none of the replies' images");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Run run;
    fuzzcheck::NoException([&] { Call(run, std::span<const uint8_t>(data, size)); });
    return 0;
}
