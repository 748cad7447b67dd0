// Fuzz entry point for a recorder's alarm download as its packet reader feeds it: the input is
// what the unit sends, cut into its packets (0xFF 0xFF, class, type, 32-bit big-endian length,
// payload; the bytes of a packet cut short go as one arrival), each handed to the download's
// reader as a socket's arrival, the download's tick run before each until it waits for a reply.
// The download starts as a call-back that asked for the connection and stores into a fresh
// alarm database.
//
// What the download promises: the AlarmInfo rows are entries of an alarm information it
// accepted, the AlarmData rows exactly the images of image replies it asked for and could read,
// each under a row of its own download and never more than that row's total; a refused unit
// status, alarm information or unit actions ends the download and nothing of it is planned.
#include "fuzz/FuzzChecks.h"
#include "fuzz/QtForms.h"
#include "fuzz/UnitArrivals.h"

#include "platform/dao/Dao.h"
#include "readerctl/calls/AlarmRecords.h"
#include "readerctl/calls/frmGetAlarmData.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/database/AlarmDatabaseColumns.h"
#include "readerctl/database/clsAlmDBAccess.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <vector>

using fuzzcheck::Require;
using namespace mor::readerctl;

namespace {

constexpr size_t kMaxPackets = 64;
constexpr int kMaxTicks = 16;
constexpr AlarmImageCounts kImageCounts{2, 3, 2};

struct StoredImage {
    int64_t alarmInfoIndex = 0;
    int64_t blockNumber = 0;
    int64_t fieldNumber = 0;
    int64_t time = 0;
    std::vector<uint8_t> image;
};

int64_t Number(const dao::Recordset& rows, const char* name) {
    const auto value = rows.GetField(name);
    Require(value.ok(), "a stored row lacks a column");
    return value.value().Integer();
}

// The AlarmInfo rows by Index, with their stored images.
struct Stored {
    std::map<int64_t, AlarmCameraEntry> infos;
    std::vector<StoredImage> images;
};

Stored ReadBack(clsAlmDBAccess& db) {
    namespace info = alarmdb::info;
    namespace data = alarmdb::data;
    Stored stored;
    dao::Database database = db.ReturnActiveDatabase();
    auto infos = database.OpenRecordset(std::string("SELECT * FROM ") + info::kTable,
                                        dao::RecordsetType::Dynaset);
    Require(infos.ok(), "the AlarmInfo rows cannot be read back");
    for (auto& rows = infos.value(); !rows.IsEOF(); (void)rows.MoveNext()) {
        AlarmCameraEntry entry;
        entry.cameraNumber = uint16_t(Number(rows, info::kCameraNumber));
        entry.blockNumber = uint32_t(Number(rows, info::kBlockNumber));
        entry.fieldNumber = uint8_t(Number(rows, info::kFieldNumber));
        entry.alarmType = uint8_t(Number(rows, info::kAlarmType));
        entry.imageCount = uint16_t(Number(rows, info::kImageTotal));
        entry.time = uint32_t(Number(rows, info::kTimeDate));
        stored.infos[Number(rows, info::kIndex)] = entry;
    }
    auto images = database.OpenRecordset(std::string("SELECT * FROM ") + data::kTable,
                                         dao::RecordsetType::Dynaset);
    Require(images.ok(), "the AlarmData rows cannot be read back");
    for (auto& rows = images.value(); !rows.IsEOF(); (void)rows.MoveNext()) {
        StoredImage image;
        image.alarmInfoIndex = Number(rows, data::kAlarmInfoIndex);
        image.blockNumber = Number(rows, data::kBlockNumber);
        image.fieldNumber = Number(rows, data::kFieldNumber);
        image.time = uint32_t(Number(rows, data::kTime));
        const auto bytes = rows.ReadWhole(data::kImage);
        Require(bytes.ok(), "a stored image cannot be read back");
        image.image = bytes.value().BytesRef();
        stored.images.push_back(std::move(image));
    }
    return stored;
}

// A row fetched backward keeps the place of the last image stored under it.
bool SameEntry(const AlarmCameraEntry& planned, const AlarmCameraEntry& stored,
               const StoredImage* lastImage) {
    const bool place =
        (planned.blockNumber == stored.blockNumber && planned.fieldNumber == stored.fieldNumber) ||
        (planned.backward && lastImage != nullptr && lastImage->blockNumber == stored.blockNumber &&
         lastImage->fieldNumber == stored.fieldNumber);
    return place && planned.cameraNumber == stored.cameraNumber &&
           planned.alarmType == stored.alarmType && planned.imageCount == stored.imageCount &&
           planned.time == stored.time;
}

bool SameImage(const AlarmImageReply& reply, const StoredImage& stored) {
    return int64_t(reply.blockNumber) == stored.blockNumber &&
           reply.fieldNumber == stored.fieldNumber && int64_t(reply.time) == stored.time &&
           reply.image == stored.image;
}

struct Run {
    Run() {
        ResetLibraryStateForTests();
        clsAlmDBAccess maker;
        Require(maker.OpenDatabase(blank.string()).ok() && maker.CloseDatabase().ok(),
                "the blank alarm database cannot be made");
    }
    fuzzcheck::QtForms forms{"alarm-download"};
    std::filesystem::path blank = forms.root() / "blank.mdb";
    std::filesystem::path file = forms.root() / "alarms.mdb";
};

void Download(Run& run, std::span<const uint8_t> input) {
    std::filesystem::copy_file(run.blank, run.file,
                               std::filesystem::copy_options::overwrite_existing);
    clsAlmDBAccess database;
    Require(database.OpenDatabase(run.file.string()).ok(), "the alarm database cannot be opened");

    frmGetAlarmData::Services services;
    services.database = &database;
    services.imageCounts = kImageCounts;
    frmGetAlarmData download(services);
    download.StartUnconnectedForTests();

    // Everything the download may store: the entries of the plans it accepted and the images
    // of the replies it asked for and could read.
    std::vector<AlarmCameraEntry> planned;
    fuzzcheck::UnitMessages mirror;
    size_t imagesBefore = 0;
    for (const std::vector<uint8_t>& packet : fuzzcheck::UnitArrivals(input, kMaxPackets)) {
        for (int tick = 0; tick < kMaxTicks && !download.Finished(); ++tick) {
            const int16_t state = download.State();
            download.TickForTests();
            if (download.State() == state) {
                break;
            }
        }
        if (download.Finished()) {
            break;
        }
        const int16_t state = download.State();
        const std::vector<AlarmCameraEntry> entriesBefore = download.Entries();
        const std::vector<fuzzcheck::UnitMessage>& messages = mirror.Arrival(packet);
        download.DataArrivalForTests(packet);

        // What the download's reader handed on, as a reader of its own hands it on.
        std::vector<AlarmImageReply> readableNow;
        for (const fuzzcheck::UnitMessage& message : messages) {
            if (message.messageClass == 106 && message.messageType == 0) {
                if (const auto plan = ParseAlarmInfo(message.payload, kImageCounts); plan.ok()) {
                    planned.insert(planned.end(), plan.value().entries.begin(),
                                   plan.value().entries.end());
                }
            } else if (message.messageClass == 101) {
                if (const auto image = ReadAlarmImage(message.messageType, message.payload);
                    image.ok()) {
                    readableNow.push_back(image.value());
                }
            }
        }
        if (messages.size() == 1 && state != 11) {
            const fuzzcheck::UnitMessage& message = messages.front();
            const size_t bytes = message.payload.size();
            if (message.messageClass == 106 && message.messageType == 0) {
                const auto plan = ParseAlarmInfo(message.payload, kImageCounts);
                if (!plan.ok()) {
                    Require(download.State() == 11 && download.Entries() == entriesBefore,
                            "a refused alarm information went on, or was planned");
                } else if (!plan.value().entries.empty()) {
                    Require(download.Entries() == plan.value().entries,
                            "the plan is not the alarm information's");
                }
            } else if (message.messageClass == 105 && message.messageType == 1 && bytes < 33) {
                Require(download.State() == 11, "a unit status without the unit's time went on");
            } else if (message.messageClass == 106 && message.messageType == 1 && bytes < 8) {
                Require(download.State() == 11, "unit actions cut short went on");
            } else if (message.messageClass == 101 && state != 10) {
                readableNow.clear(); // not asked for: nothing may be stored
            }
        }
        // Only images of readable replies are stored, at most one each.
        const std::vector<StoredImage> images = ReadBack(database).images;
        Require(images.size() >= imagesBefore && images.size() - imagesBefore <= readableNow.size(),
                "more images were stored than readable replies came");
        for (size_t i = imagesBefore; i < images.size(); ++i) {
            Require(std::any_of(readableNow.begin(), readableNow.end(),
                                [&](const AlarmImageReply& r) { return SameImage(r, images[i]); }),
                    "a stored image is none of the replies' images");
        }
        imagesBefore = images.size();
    }
    download.CloseDownload();

    const Stored stored = ReadBack(database);
    for (const auto& [index, row] : stored.infos) {
        const StoredImage* lastImage = nullptr;
        for (const StoredImage& image : stored.images) {
            lastImage = image.alarmInfoIndex == index ? &image : lastImage;
        }
        Require(
            std::any_of(planned.begin(), planned.end(),
                        [&](const AlarmCameraEntry& e) { return SameEntry(e, row, lastImage); }),
            "an AlarmInfo row is no entry of an accepted alarm information");
    }
    std::map<int64_t, size_t> perRow;
    for (const StoredImage& image : stored.images) {
        const auto row = stored.infos.find(image.alarmInfoIndex);
        Require(row != stored.infos.end(), "an image is stored under no row of the download");
        Require(++perRow[image.alarmInfoIndex] <= row->second.imageCount,
                "a row holds more images than its total");
    }
    Require(database.CloseDatabase().ok(), "the alarm database does not close");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Run run;
    fuzzcheck::NoException([&] { Download(run, std::span<const uint8_t>(data, size)); });
    return 0;
}
