// The sample mobile unit's recording read back by the sqlite3 tool and by the control's own
// database class: rows by camera, the stored pictures, the tone, titles, call record, actions.
#include "DaoTestSupport.h"

#include "platform/codec/kelvadi.h"
#include "readerctl/database/clsrqdbaccess.h"
#include "tools/sample-recording/SampleMobileRecording.h"
#include "tools/sample-recording/SampleRecording.h"

#include <fstream>

namespace {

using namespace samplerecording;
using daotest::IntegrityCheck;
using daotest::Sqlite3;
using mor::readerctl::clsrqdbaccess;
using mor::readerctl::RqStreamRecord;

// Reads the same file twice, first with plain SQL and then through clsrqdbaccess, so a mistake
// shared by the writer and that class would still show. The file spans six seconds of one sound
// and four pictures each, 30 rows in all.
TEST(SampleMobileRecording, RowsTitlesCallAndActionsAsTheDatabaseHoldsThem) {
    ScopedTempDir folder;
    const auto file = folder / "sample.rqb";
    std::string error;
    // The seed 3 also sets the start time, so the MobileStartTime call further down must use the
    // same number.
    ASSERT_TRUE(WriteMobileRecording(file, 3, error)) << error;
    EXPECT_EQ(IntegrityCheck(file), "ok\n");
    // The same seed gives the same rows.
    EXPECT_EQ(Sqlite3(file, "SELECT \"Camera Number\", count(*), min(\"Camera Titles Index\"), "
                            "max(\"Camera Titles Index\"), min(VehicleID) FROM RecordStream "
                            "GROUP BY \"Camera Number\""),
              "0|6|1|2|VAN 12\n1|6|1|2|VAN 12\n2|6|1|2|VAN 12\n3|6|1|2|VAN 12\n99|6|1|2| \n");
    // Each second: its sound, then its pictures, in arrival order.
    EXPECT_EQ(Sqlite3(file, "SELECT group_concat(\"Camera Number\", ',') FROM (SELECT * FROM "
                            "RecordStream WHERE ID <= 10 ORDER BY ID)"),
              "99,0,1,2,3,99,0,1,2,3\n");
    EXPECT_EQ(
        Sqlite3(file, "SELECT count(*), length(\"Camera Title Data\") FROM \"Camera Titles\""),
        "2|256\n");
    // The cast makes substr count characters of text. A title fills 16 of them, padded with
    // spaces, so "Cab" is followed by 13.
    EXPECT_EQ(Sqlite3(file, "SELECT substr(CAST(\"Camera Title Data\" AS TEXT), 1, 16) FROM "
                            "\"Camera Titles\" ORDER BY \"Index\""),
              "Front door      \nCab             \n");
    EXPECT_EQ(Sqlite3(file, "SELECT Action FROM RQActions"),
              "Called the driver\nPolice informed\nAlarm closed\n");
    EXPECT_EQ(Sqlite3(file, "SELECT BadgeID, SerialNo, Audio, PAL FROM RQAlarmInfo"),
              "B-0412|MU-000412|1|1\n");

    clsrqdbaccess db;
    uint8_t format = 0;
    ASSERT_EQ(db.OpenDatabase(file.string(), "RecordStream", format, true), 0);
    EXPECT_EQ(format, 1);
    RqStreamRecord record;
    kelvadi::DecodeScratch scratch;
    int pictures = 0, sounds = 0;
    // A row too few makes a read return nonzero and ends the test at once.
    for (int row = 0; row < kMobileImageRows + kMobileAudioRows; ++row) {
        ASSERT_EQ(db.GetNextRecordFromDatabase(record), 0);
        if (record.cameraNumber == clsrqdbaccess::kAudioCamera) {
            // Every sound row carries the same tone, so no row index is needed.
            EXPECT_EQ(record.audioData, MobileToneSamples());
            ++sounds;
            continue;
        }
        // The picture is the tool's own field, in the form the databases keep.
        kelvadi::FieldForm form{};
        ASSERT_EQ(kelvadi::detect_form(record.imageData, form), kelvadi::Status::Ok);
        EXPECT_EQ(form, kelvadi::FieldForm::Stored);
        kelvadi::Planes planes;
        ASSERT_EQ(kelvadi::decode_planes(record.imageData, 0, planes, scratch),
                  kelvadi::Status::Ok);
        EXPECT_EQ(planes.width, kPictureWidth);
        // The four cameras share a second: pictures 0 to 3 have the start time and 4 to 7 one
        // second more. The count must therefore rise only after this check.
        EXPECT_EQ(record.time, MobileStartTime(3) + uint32_t(pictures / kMobileCameras));
        ++pictures;
    }
    EXPECT_EQ(pictures, kMobileImageRows);
    EXPECT_EQ(sounds, kMobileAudioRows);
    std::string badge;
    mor::readerctl::ConnectionRecordData unit;
    // Badge and vehicle must agree with what the SQL queries above found.
    ASSERT_EQ(db.GetDisplayInfo(badge, unit), 0);
    EXPECT_EQ(badge, "B-0412");
    EXPECT_EQ(unit.VehicleID, "VAN 12");
}

TEST(SampleMobileRecording, AnOldFileIsReplacedAndAFailureLeavesNothingBehind) {
    ScopedTempDir folder;
    const auto file = folder / "sample.rqb";
    { std::ofstream(file) << "an older file"; }
    std::string error;
    ASSERT_TRUE(WriteMobileRecording(file, 1, error)) << error;
    // Passing shows the old text was replaced and not written over in part, as SQLite rejects a
    // file without its own header.
    EXPECT_EQ(IntegrityCheck(file), "ok\n");
    // The parent folder does not exist, so the file cannot be created; the call must report that
    // through its result and a message.
    EXPECT_FALSE(WriteMobileRecording(folder / "no-such-folder" / "x.rqb", 1, error));
    EXPECT_FALSE(error.empty());
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        ++entries;
    }
    // Only sample.rqb may remain. A leftover journal or temporary file, or a newly made
    // "no-such-folder", would raise the count.
    EXPECT_EQ(entries, 1);
}

} // namespace
