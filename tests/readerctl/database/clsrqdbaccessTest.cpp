// The mobile unit's database class on real files: files made by the class and files written by
// hand from the layout (rqb-call), read back by the class and by the sqlite3 tool.
#include "DaoTestSupport.h"
#include "DatabaseRecorder.h"
#include "readerctl/DriveRootFixture.h"

#include "platform/win/SysCalls.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/database/clsrqdbaccess.h"

using namespace daotest;
using mor::readerctl::clsrqdbaccess;
using mor::readerctl::ConnectionRecordData;
using mor::readerctl::MobileUnitRow;
using mor::readerctl::RqAlarmRecord;
using mor::readerctl::RqListEntry;
using mor::readerctl::RqStreamRecord;
namespace fs = std::filesystem;

namespace {

// Adds two shorthands that reduce a read to its row ID. IDs are stored in these files, so the
// tests can name the row they expect even after others were deleted, and can follow the cursor by
// the numbers that come back.
struct Recorder : DatabaseRecorder<clsrqdbaccess, RqStreamRecord> {
    int32_t NextId() { return Next().id; }
    int32_t PreviousId() { return Previous().id; }
};

// Takes the text without a closing 0 byte, so a titles block compares equal only when its padding
// spaces come back as well.
std::vector<uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Builds a row with a picture and no sound, where a single 0 byte stands for empty serial text and
// empty audio. That byte is static so that it outlives the returned row. The image belongs to the
// caller, so use the row while the image still exists.
MobileUnitRow ImageRow(uint32_t time, uint8_t camera, const std::vector<uint8_t>& image) {
    static const uint8_t kZero[1] = {0};
    MobileUnitRow row;
    row.time = time;
    row.camera = camera;
    row.flags = 1;
    row.serialText = kZero;
    row.imageData = image;
    row.vehicleId = "VAN 7";
    row.imageQuality = 2;
    row.audioData = kZero;
    return row;
}

} // namespace

// Checks a new file from outside first, with the sqlite3 tool, and then through the class by
// opening it to record and again to play.
TEST(clsrqdbaccess, NewFileHasTheFourTablesAndThreeProperties) {
    ScopedTempDir folder;
    Recorder r;
    EXPECT_EQ(r.db.CreateNewDatabase(""), 1);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_TRUE(folder.Entries().empty());
    const auto file = folder / "call.rqb";
    ASSERT_EQ(r.db.CreateNewDatabase(file.string()), 0);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"call.rqb"});
    // The user tables as the layout gives them, in order (the layer's own objects are the
    // recording database's test's).
    EXPECT_EQ(Sqlite3(file, "SELECT sql FROM sqlite_master WHERE name NOT LIKE '\\_dao\\_%' "
                            "ESCAPE '\\' AND name NOT LIKE 'sqlite%' ORDER BY rowid"),
              "CREATE TABLE \"RecordStream\"(\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Time\" "
              "LONG, \"Flags\" BYTE, \"Camera Number\" LONG, \"Camera Titles Index\" LONG, "
              "\"Serial Text\" LONGBINARY, \"Image Data\" LONGBINARY, \"VehicleID\" TEXT COLLATE "
              "NOCASE, \"ImageQuality\" BYTE, \"AudioData\" LONGBINARY)\n"
              "CREATE TABLE \"Camera Titles\"(\"Index\" INTEGER PRIMARY KEY AUTOINCREMENT, "
              "\"Camera Title Data\" LONGBINARY)\n"
              "CREATE INDEX \"CTIndex\" ON \"Camera Titles\"(\"Index\")\n"
              "CREATE TABLE \"RQAlarmInfo\"(\"TimeTriggered\" LONG, \"TimeReceived\" TEXT COLLATE "
              "NOCASE, \"TimeAck\" TEXT COLLATE NOCASE, \"BadgeID\" TEXT COLLATE NOCASE, "
              "\"IRNumber\" TEXT COLLATE NOCASE, \"Comment\" TEXT COLLATE NOCASE, \"AlarmType\" "
              "LONG, \"FPGAVersion\" LONG, \"IO_CodeVersion\" LONG, \"IO_MenuVersion\" LONG, "
              "\"PPCVersion\" TEXT COLLATE NOCASE, \"DiskCapacity\" TEXT COLLATE NOCASE, "
              "\"SerialNo\" TEXT COLLATE NOCASE, \"MACAddr\" TEXT COLLATE NOCASE, \"VehicleID\" "
              "TEXT COLLATE NOCASE, \"Audio\" BYTE, \"PAL\" BYTE, \"_dao_row\" INTEGER PRIMARY "
              "KEY AUTOINCREMENT)\n"
              "CREATE TABLE \"RQActions\"(\"Action\" TEXT COLLATE NOCASE, \"TimeStamp\" TEXT "
              "COLLATE NOCASE, \"_dao_row\" INTEGER PRIMARY KEY AUTOINCREMENT)\n");
    // The two time columns are marked as unsigned, which lets them hold times past 2147483647. The
    // text columns of the call record are marked as allowing an empty string.
    EXPECT_EQ(Sqlite3(file, "SELECT table_name, field_name, allow_zero_length, unsigned32 FROM "
                            "_dao_field_props ORDER BY table_name, field_name"),
              "RecordStream|Time|0|1\nRQAlarmInfo|BadgeID|1|0\nRQAlarmInfo|Comment|1|"
              "0\nRQAlarmInfo|DiskCapacity|1|0\n"
              "RQAlarmInfo|IRNumber|1|0\nRQAlarmInfo|MACAddr|1|0\nRQAlarmInfo|PPCVersion|1|0\n"
              "RQAlarmInfo|SerialNo|1|0\nRQAlarmInfo|TimeAck|1|0\nRQAlarmInfo|TimeReceived|1|0\n"
              "RQAlarmInfo|TimeTriggered|0|1\nRQAlarmInfo|VehicleID|1|0\n");
    EXPECT_EQ(Sqlite3(file, "SELECT name, type, CASE type WHEN 8 THEN 'now' ELSE value END "
                            "FROM _dao_properties ORDER BY ordinal"),
              "Version Number|10|1.1\nVideo Format|2|0\nTime of Creation|8|now\n");
    // Opened to record: the video format comes back, written once, read again.
    uint8_t format = 9;
    // The format comes back through the argument. It starts at 9, a value not stored in the file,
    // so the 0 below must have been read.
    ASSERT_EQ(r.db.OpenDatabase(file.string(), "RecordStream", format, false), 0);
    EXPECT_EQ(format, 0);
    EXPECT_FALSE(r.db.VideoFormatUpdated);
    EXPECT_EQ(r.db.WriteDatabaseProperty("Video Format", "1"), 0);
    // An unknown property is refused with 1 and is not created. The file is then closed and opened
    // again, so that the format 1 is read from disk and not from the object's memory.
    EXPECT_EQ(r.db.WriteDatabaseProperty("No Such Property", "1"), 1);
    r.db.CloseDatabase();
    ASSERT_EQ(r.db.OpenDatabase(file.string(), "RecordStream", format, true), 0);
    EXPECT_EQ(format, 1);
    r.db.CloseDatabase();
    EXPECT_EQ(IntegrityCheck(file), "ok\n");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"call.rqb"});
}

TEST(clsrqdbaccess, NewFileReplacesAReadOnlyOneButNotOneInUse) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rqb-call", "old.rqb");
    // A read-only file does not stop this class from making a new one in its place. The recording
    // database's class refuses the same case with a message.
    fs::permissions(file, fs::perms(0444));
    Recorder r;
    ASSERT_EQ(r.db.CreateNewDatabase(file.string()), 0);
    EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM RecordStream"), "0\n");
    // The old file's format is 1, so a 0 here shows that the properties were made anew along with
    // the tables.
    EXPECT_EQ(Sqlite3(file, "SELECT value FROM _dao_properties WHERE name = 'Video Format'"),
              "0\n");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"old.rqb"});

    const auto played = CopyFixture(folder, "rqb-call", "played.rqb");
    const std::string before = Sha256(played);
    // A second object holds the file open, and the first must then fail with one message and leave
    // the bytes as they were. The player is closed before the hash is taken.
    Recorder player;
    ASSERT_EQ(player.Open(played), 0);
    EXPECT_EQ(r.db.CreateNewDatabase(played.string()), 1);
    ASSERT_EQ(r.messages.size(), 1u);
    player.db.CloseDatabase();
    EXPECT_EQ(Sha256(played), before);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"old.rqb", "played.rqb"}));
}

TEST(clsrqdbaccess, NewFileHasTheLayoutOfAHandWrittenOne) {
    // Every table's columns with their declared types and keys, every index, and the file's
    // settings at rest, against a file written by hand from the layout.
    ScopedTempDir folder;
    const auto written = CopyFixture(folder, "rqb-call", "written.rqb");
    const auto made = folder / "made.rqb";
    Recorder r;
    ASSERT_EQ(r.db.CreateNewDatabase(made.string()), 0);
    // Three questions are put to both files: the columns with types, defaults and keys, then the
    // columns of each index with order and collation, then the settings kept in the file itself.
    // Equal answers mean that a reader of one can expect the same layout in the other.
    for (const char* layout :
         {"SELECT m.name, p.cid, p.name, p.type, p.\"notnull\", p.dflt_value, p.pk FROM "
          "sqlite_schema m JOIN pragma_table_xinfo(m.name) p WHERE m.type = 'table' ORDER BY "
          "m.name, p.cid",
          "SELECT m.tbl_name, m.name, i.seqno, i.name, i.coll, i.\"desc\", i.key FROM "
          "sqlite_schema m JOIN pragma_index_xinfo(m.name) i WHERE m.type = 'index' ORDER BY "
          "m.name, i.seqno",
          "PRAGMA page_size; PRAGMA journal_mode; PRAGMA auto_vacuum; PRAGMA encoding; "
          "PRAGMA application_id; PRAGMA user_version"}) {
        SCOPED_TRACE(layout);
        const std::string expected = Sqlite3(written, layout);
        EXPECT_EQ(Sqlite3(made, layout), expected);
        // Two failed queries would also compare equal, so the answer must hold something and must
        // not be an error text. The search for rror finds the word with a capital or a small first
        // letter.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(expected.find("rror"), std::string::npos) << expected;
    }
    // Fixed values are checked as well, since the comparison above would accept a wrong setting
    // that both files shared.
    EXPECT_EQ(Sqlite3(made, "PRAGMA page_size; PRAGMA journal_mode"), "4096\ndelete\n");
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"made.rqb", "written.rqb"}));
}

TEST(clsrqdbaccess, AFileNamedInWindowsFormLiesOnItsDrive) {
    // The unit link names the call's database "c:\\data\\rq9.rqb": the file is made, opened
    // and probed on drive c:, and nothing of that name appears in the current folder.
    ScopedTempDir root;
    // While this object lives, drive c: stands for the folder c under the temporary root. The
    // folder must exist before the database is made in it.
    ScopedDriveRoot drives(root.path());
    fs::create_directories(root / "c" / "data");
    const std::string windowsName = "c:\\data\\rq9.rqb";
    Recorder r;
    ASSERT_EQ(r.db.CreateNewDatabase(windowsName), 0) << ::testing::PrintToString(r.messages);
    ASSERT_EQ(r.Open(windowsName, false), 0) << ::testing::PrintToString(r.messages);
    EXPECT_EQ(r.db.AddToDatabase(ImageRow(100, 3, {1, 2, 3})), 1);
    r.db.CloseDatabase();
    EXPECT_EQ(Sqlite3(root / "c" / "data" / "rq9.rqb", "SELECT count(*) FROM RecordStream"), "1\n");
    // A backslash is an ordinary character in a POSIX file name, so a name passed on unchanged
    // would have made a file with this odd name in the current folder.
    EXPECT_FALSE(fs::exists(windowsName));
    Recorder player;
    // The name is given in capitals while the file on disk has small letters, so the lookup has to
    // ignore case as Windows does.
    ASSERT_EQ(player.Open("C:\\DATA\\RQ9.RQB"), 0);
    // The first recorder closed its file above, so the hold reported here is the player's.
    EXPECT_EQ(r.db.IsCurDBExclusive(windowsName), -1);
}

TEST(clsrqdbaccess, HoldIsReportedAndAPlayedFileRefusesASecondOpen) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rqb-call", "call.rqb");
    Recorder probe;
    // A missing file gives 0, the same result as a file nobody holds. The message is what tells
    // the two apart.
    EXPECT_EQ(probe.db.IsCurDBExclusive((folder / "none.rqb").string()), 0);
    EXPECT_EQ(probe.messages,
              std::vector<std::string>{"Couldn't find " + (folder / "none.rqb").string() + "."});
    EXPECT_EQ(probe.db.IsCurDBExclusive(file.string()), 0);
    Recorder player;
    ASSERT_EQ(player.Open(file), 0);
    // A held file is reported as -1. It is 0 again once the player closes, as the last line of the
    // test shows.
    EXPECT_EQ(probe.db.IsCurDBExclusive(file.string()), -1);
    Recorder second;
    EXPECT_EQ(second.Open(file), dao::kErrInUse);
    ASSERT_EQ(second.messages.size(), 1u);
    // A search that may match only at place 0 makes this a test for the beginning of the message.
    // The rest of the text is left open.
    EXPECT_EQ(second.messages[0].rfind("Error: ", 0), 0u);
    player.db.CloseDatabase();
    EXPECT_EQ(probe.db.IsCurDBExclusive(file.string()), 0);
}

TEST(clsrqdbaccess, WritersStoreRowsTitlesCallAndActions) {
    ScopedTempDir folder;
    const auto file = folder / "rec.rqb";
    Recorder r;
    ASSERT_EQ(r.db.CreateNewDatabase(file.string()), 0);
    ASSERT_EQ(r.Open(file, false), 0);
    const std::vector<uint8_t> image = {1, 2, 3};
    // The first row refers to block 1 though no block came yet.
    EXPECT_EQ(r.db.AddToDatabase(ImageRow(100, 3, image)), 1);
    // Each stored block raises the current titles index. The picture row above was written with
    // index 1 before any block came, while the sound row below comes after two blocks and gets
    // index 2.
    EXPECT_EQ(r.db.StoreCameraTitles(Bytes("Cab             ")), 0);
    EXPECT_EQ(r.db.StoreCameraTitles(Bytes("Kerb            ")), 0);
    EXPECT_EQ(r.db.CurrentTitlesIndex(), 2);
    const uint8_t samples[4] = {1, 0, 2, 0};
    // A row that carries sound has no picture of its own: its image and its serial text are the
    // single 0 byte. Its flags, time and quality are left at their defaults and are stored as 0.
    MobileUnitRow sound;
    static const uint8_t kZero[1] = {0};
    sound.camera = 99;
    sound.serialText = kZero;
    sound.imageData = kZero;
    sound.vehicleId = " ";
    sound.audioData = samples;
    EXPECT_EQ(r.db.AddToDatabase(sound), 2);
    // The starting value must survive the call for block 5, which does not exist, and must be
    // replaced by the call for block 2.
    std::vector<uint8_t> titles = {7};
    EXPECT_EQ(r.db.GetCameraTitles(5, titles), 1);
    EXPECT_EQ(titles, std::vector<uint8_t>{7});
    EXPECT_EQ(r.db.GetCameraTitles(2, titles), 0);
    EXPECT_EQ(titles, Bytes("Kerb            "));

    ConnectionRecordData unit;
    unit.PPCVersion = "2.1";
    unit.SerialNo = "SN-1";
    unit.VehicleID = "VAN 7";
    // The number is above 32767, so it would come back negative if it passed through a signed
    // 16-bit value on the way.
    unit.FPGAVersion = 40000;
    unit.Audio = 1;
    // This stores the badge and the unit's identity and leaves the alarm columns Null. That is
    // enough for GetDisplayInfo, but GetAlarmInfo needs the alarm columns and gives 1.
    EXPECT_EQ(r.db.StoreCallInfo("B-9", unit), 0);
    // A call record without its alarm columns reads back as a failure; the identity reads.
    RqAlarmRecord alarm;
    EXPECT_EQ(r.db.GetAlarmInfo(alarm), 1);
    std::string badge;
    ConnectionRecordData shown;
    EXPECT_EQ(r.db.GetDisplayInfo(badge, shown), 0);
    EXPECT_EQ(badge, "B-9");
    EXPECT_EQ(shown.FPGAVersion, 40000);
    EXPECT_EQ(shown.Audio, 1);
    EXPECT_EQ(shown.PAL, 0);
    // Element 0 is not stored; a times list shorter than the actions fails at its end.
    EXPECT_EQ(r.db.AddActions({"-"}, {"-"}), 0);
    // Element 1 is stored with its time, then element 2 has no time and the call gives 1. What was
    // stored before the failure stays, so the file ends up with the one action Called.
    EXPECT_EQ(r.db.AddActions({"-", "Called", "Closed"}, {"-", "10:00"}), 1);
    r.db.CloseDatabase();

    // The brackets make the single space of the second row's vehicle visible, as it could not be
    // told from an empty text otherwise.
    EXPECT_EQ(Sqlite3(file, "SELECT ID, Time, Flags, \"Camera Number\", \"Camera Titles Index\", "
                            "hex(\"Serial Text\"), hex(\"Image Data\"), '[' || VehicleID || ']', "
                            "ImageQuality, hex(AudioData) FROM RecordStream"),
              "1|100|1|3|1|00|010203|[VAN 7]|2|00\n2|0|0|99|2|00|00|[ ]|0|01000200\n");
    EXPECT_EQ(Sqlite3(file, "SELECT BadgeID, TimeTriggered IS NULL, Comment IS NULL, SerialNo, "
                            "FPGAVersion, Audio, PAL FROM RQAlarmInfo"),
              "B-9|1|1|SN-1|40000|1|0\n");
    EXPECT_EQ(Sqlite3(file, "SELECT Action, TimeStamp FROM RQActions"), "Called|10:00\n");
}

TEST(clsrqdbaccess, AlarmSettingsFillEveryColumnAndTheActions) {
    ScopedTempDir folder;
    const auto file = folder / "rec.rqb";
    Recorder r;
    ASSERT_EQ(r.db.CreateNewDatabase(file.string()), 0);
    ASSERT_EQ(r.Open(file, false), 0);
    // The time is past the signed 32-bit range, and the comment is 256 characters long, one more
    // than a DAO text field holds. Both have to come back unshortened.
    RqAlarmRecord alarm{4000000000u, "t1", "t2", "B-1", "IR", std::string(256, 'c'), 3};
    ConnectionRecordData versions;
    versions.PAL = 1;
    versions.MACAddr = "00:11";
    // Element 0 of both lists is passed over, so four elements give three stored actions. Reading
    // returns those three from index 0, without the empty first one.
    ASSERT_EQ(r.db.AddAlarmSettings(alarm, {"", "a", "b", "c"}, {"", "1", "2", "3"}, versions), 0);
    RqAlarmRecord read;
    ASSERT_EQ(r.db.GetAlarmInfo(read), 0);
    EXPECT_EQ(read.timeTriggered, 4000000000u);
    EXPECT_EQ(read.comment.size(), 256u);
    EXPECT_EQ(read.alarmType, 3);
    std::vector<std::string> actions, times;
    ASSERT_EQ(r.db.GetActions(actions, times), 0);
    EXPECT_EQ(actions, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(times, (std::vector<std::string>{"1", "2", "3"}));
}

TEST(clsrqdbaccess, AddsStopAtTheRowAndImageLimits) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rqb-call", "full.rqb");
    // 32,767 rows written by the sqlite3 tool: one more is stored, then none.
    Sqlite3(file,
            "WITH RECURSIVE n(i) AS (SELECT 6 UNION ALL SELECT i + 1 FROM n WHERE i < 32767) "
            "INSERT INTO RecordStream(ID, Time, Flags, \"Camera Number\", \"Camera Titles Index\","
            " \"Image Data\") SELECT i, i, 0, 0, 1, x'01' FROM n",
            true);
    ASSERT_EQ(Sqlite3(file, "SELECT count(*) FROM RecordStream"), "32767\n");
    Recorder r;
    ASSERT_EQ(r.Open(file, false), 0);
    const std::vector<uint8_t> image = {1, 2};
    // The result is the ID of the stored row, 32768 here. The next call gives -1 and stores
    // nothing, and neither call shows a message.
    EXPECT_EQ(r.db.AddToDatabase(ImageRow(1, 0, image)), 32768);
    EXPECT_EQ(r.db.AddToDatabase(ImageRow(2, 0, image)), -1);
    r.db.CloseDatabase();
    EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM RecordStream"), "32768\n");
    EXPECT_TRUE(r.messages.empty());

    // The image budget: an image that reaches it exactly is stored, one byte more is refused,
    // and so is every later image, however small.
    const auto small = folder / "small.rqb";
    // The same object goes on with a new file, which begins with no rows, so the row limit met
    // above no longer applies.
    ASSERT_EQ(r.db.CreateNewDatabase(small.string()), 0);
    ASSERT_EQ(r.Open(small, false), 0);
    r.db.SetImageBudgetForTests(10);
    EXPECT_EQ(r.db.AddToDatabase(ImageRow(1, 0, std::vector<uint8_t>(11, 5))), 1);
    EXPECT_EQ(r.db.AddToDatabase(ImageRow(2, 0, std::vector<uint8_t>(2, 5))), -1);
    EXPECT_EQ(r.db.AddToDatabase(ImageRow(3, 0, std::vector<uint8_t>(1, 5))), -1);
    EXPECT_EQ(r.db.ImageBytesTotal(), 11);
    EXPECT_TRUE(r.messages.empty());
}

TEST(clsrqdbaccess, ReadsWrapBothWaysFromTheSavedPosition) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rqb-call", "call.rqb");
    Recorder r;
    uint8_t format = 9;
    ASSERT_EQ(r.db.OpenDatabase(file.string(), "RecordStream", format, true), 0);
    EXPECT_EQ(format, 1);
    // Forward, past the last row to the first.
    std::vector<int32_t> ids;
    for (int i = 0; i < 6; ++i) {
        ids.push_back(r.NextId());
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3, 4, 5, 1}));
    EXPECT_EQ(r.percents.front(), 0.0f);
    EXPECT_EQ(r.percents.back(), 0.0f);
    // The percentage is the share of rows before the one read: the fifth of five rows has four
    // before it, which gives 80. After the wrap the first row gives 0 again.
    EXPECT_EQ(r.percents[4], 80.0f);
    // After row 1 came forward, backward gives row 2 then row 1, then wraps to the last.
    EXPECT_EQ(r.PreviousId(), 2);
    // A read returns the row under the cursor and then steps on in its own direction. Row 1 read
    // forward left the cursor on row 2, so going backward gives 2, then 1, and then wraps to 5.
    EXPECT_EQ(r.PreviousId(), 1);
    EXPECT_EQ(r.PreviousId(), 5);
    // A row's every column, the sound included.
    ASSERT_TRUE(r.db.ItemClicked(1).ok());
    RqStreamRecord row;
    // Choosing a row puts the cursor on it, so the next forward read returns that very row and not
    // the one after it.
    ASSERT_EQ(r.db.GetNextRecordFromDatabase(row), 0);
    EXPECT_EQ(row.time, 2000000000u);
    EXPECT_EQ(row.imageData, (std::vector<uint8_t>{0x0A, 0x0B, 0x0C, 0x0D}));
    EXPECT_EQ(row.serialText, std::vector<uint8_t>{0});
    EXPECT_EQ(row.vehicleId, "VAN 7");
    EXPECT_EQ(row.imageQuality, 2);
    EXPECT_EQ(row.audioData, (std::vector<uint8_t>{0x10, 0, 0x20, 0}));
    // Backward reads leave the sound out.
    ASSERT_EQ(r.db.GetPreviousRecordFromDatabase(row), 0);
    // The forward read of row 1 left the cursor on row 2. This backward read returns row 2 and
    // steps to row 1, which the forward read after it returns again.
    EXPECT_EQ(row.id, 2);
    EXPECT_TRUE(row.audioData.empty());
    ASSERT_EQ(r.db.GetNextRecordFromDatabase(row), 0);
    EXPECT_EQ(row.id, 1);
    ASSERT_EQ(r.db.GetNextRecordFromDatabase(row), 0);
    // The same record object is used for read after read, so these lines also check that one row's
    // text does not linger into the next.
    EXPECT_EQ(mor::readerctl::RqSerialTextOf(row.serialText), "");
    ASSERT_EQ(r.db.GetNextRecordFromDatabase(row), 0);
    EXPECT_EQ(mor::readerctl::RqSerialTextOf(row.serialText), "VOID");
    ASSERT_EQ(r.db.GetNextRecordFromDatabase(row), 0);
    EXPECT_EQ(mor::readerctl::RqSerialTextOf(row.serialText), "Sal\xE9 12.50");
    ASSERT_EQ(r.db.GetNextRecordFromDatabase(row), 0);
    EXPECT_EQ(row.time, 4000000000u);
}

TEST(clsrqdbaccess, ListingEndsAtTheLastRowAndCameraMovesLookElevenRows) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rqb-call", "call.rqb");
    Recorder r;
    ASSERT_EQ(r.Open(file), 0);
    std::vector<std::string> listed;
    RqListEntry entry;
    int32_t result = 0;
    // The last row arrives together with the result -1, so the loop must keep the entry before it
    // looks at the result. A loop that stopped on any result other than 0 without using the entry
    // would lose row 5.
    while (result == 0) {
        result = r.db.GetNextRQRecordFromDatabase(entry);
        listed.push_back(std::to_string(entry.id) + ":" + std::to_string(entry.cameraNumber) + ":" +
                         std::to_string(entry.ctIndex) + ":" + std::to_string(result));
    }
    EXPECT_EQ(listed,
              (std::vector<std::string>{"1:0:1:0", "2:99:1:0", "3:2:2:0", "4:1:2:0", "5:40:2:-1"}));
    // Listing reports no play percentage, unlike the reads made for play.
    EXPECT_TRUE(r.percents.empty());
    // Back at row 1: camera 1 is three rows on; camera 0 is where we stand.
    int32_t camera = -1;
    ASSERT_EQ(r.db.CameraNumberPeek(camera).value(), 0);
    EXPECT_EQ(camera, 0);
    // The row stood on is looked at first, so asking for its own camera succeeds without moving.
    EXPECT_EQ(r.db.MoveToNextCamera(0).value(), 0);
    EXPECT_EQ(r.db.SavedPosition()->key, 1);
    EXPECT_EQ(r.db.MoveToNextCamera(1).value(), 0);
    EXPECT_EQ(r.db.SavedPosition()->key, 4);
    // Going backward from row 4 the looks pass rows 3, 2 and 1 and wrap to row 5, where camera 40
    // is.
    EXPECT_EQ(r.db.MoveToPreviousCamera(40).value(), 0);
    EXPECT_EQ(r.db.SavedPosition()->key, 5);
    // Not found: 11 rows on, wrapping (5 rows: from row 5, 11 on is row 1).
    EXPECT_EQ(r.db.MoveToNextCamera(7).value(), 1);
    EXPECT_EQ(r.db.SavedPosition()->key, 1);
    // Eleven steps back from row 1 are two full rounds of five and one step more, which ends on
    // row 5.
    EXPECT_EQ(r.db.MoveToPreviousCamera(7).value(), 1);
    EXPECT_EQ(r.db.SavedPosition()->key, 5);
    // By percent: of five rows, 40 lands on the third.
    r.db.SetPlayPosition(40.0f);
    EXPECT_EQ(r.db.SavedPosition()->key, 3);
}

TEST(clsrqdbaccess, GetImageByIdIsTheNextRowRead) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rqb-call", "call.rqb");
    Recorder r;
    ASSERT_EQ(r.Open(file), 0);
    RqStreamRecord row;
    // A missing ID gives 1 and reports no percentage, so a failed request does not disturb what
    // the player shows.
    EXPECT_EQ(r.db.GetImage(9, row), 1);
    EXPECT_TRUE(r.percents.empty());
    ASSERT_EQ(r.db.GetImage(4, row), 0);
    EXPECT_EQ(row.cameraNumber, 1);
    EXPECT_EQ(r.percents.size(), 2u);
    EXPECT_EQ(r.percents.back(), 60.0f);
    // The found row stays under the cursor, so the next read gives row 4 once more before play
    // goes on to row 5.
    EXPECT_EQ(r.NextId(), 4);
    EXPECT_EQ(r.NextId(), 5);
}

TEST(clsrqdbaccess, EmptyStreamGivesTheEmptyResults) {
    ScopedTempDir folder;
    const auto file = folder / "empty.rqb";
    Recorder r;
    ASSERT_EQ(r.db.CreateNewDatabase(file.string()), 0);
    ASSERT_EQ(r.Open(file), 0);
    RqStreamRecord row;
    RqListEntry entry;
    int32_t camera = 0;
    EXPECT_EQ(r.db.GetNextRecordFromDatabase(row), 1);
    EXPECT_EQ(r.db.GetPreviousRecordFromDatabase(row), 1);
    EXPECT_EQ(r.db.GetImage(1, row), 1);
    // The listing has a result of its own for an empty table, 2, because its -1 already means that
    // the last row came along with it.
    EXPECT_EQ(r.db.GetNextRQRecordFromDatabase(entry), 2);
    EXPECT_EQ(r.db.CameraNumberPeek(camera).value(), 1);
    EXPECT_EQ(r.db.MoveToNextCamera(0).value(), 1);
    EXPECT_EQ(r.db.MoveToPreviousCamera(0).value(), 1);
    // Deleting where there is no row succeeds and changes nothing. The next line has no check of
    // its own: it is enough that setting a position among no rows does not fail.
    EXPECT_TRUE(r.db.DeleteCurrentRecord().ok());
    r.db.SetPlayPosition(50.0f);
    // A list that holds something beforehand shows that a failed read leaves the caller's values
    // alone.
    std::vector<std::string> actions = {"kept"}, times;
    EXPECT_EQ(r.db.GetActions(actions, times), 1);
    EXPECT_EQ(actions, std::vector<std::string>{"kept"});
    std::string badge;
    ConnectionRecordData unit;
    EXPECT_EQ(r.db.GetDisplayInfo(badge, unit), 1);
    EXPECT_TRUE(r.percents.empty());
}

TEST(clsrqdbaccess, LongValuesComeWholeAndADamagedRowIsPassedOver) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rqb-call", "call.rqb");
    // Row 2's sound is 250,000 bytes; row 3's image is past the layer's 4 MiB cap; row 4 has
    // no image at all.
    Sqlite3(file,
            "UPDATE RecordStream SET AudioData = zeroblob(250000) WHERE ID = 2;"
            "UPDATE RecordStream SET \"Image Data\" = zeroblob(4194305) WHERE ID = 3;"
            "UPDATE RecordStream SET \"Image Data\" = NULL WHERE ID = 4;",
            true);
    Recorder r;
    ASSERT_EQ(r.Open(file), 0);
    RqStreamRecord row;
    ASSERT_EQ(r.db.GetNextRecordFromDatabase(row), 0);
    ASSERT_EQ(r.db.GetNextRecordFromDatabase(row), 0);
    // A long value has to come back in one piece, however many parts it is read in.
    EXPECT_EQ(row.audioData.size(), 250000u);
    ASSERT_EQ(r.db.GetNextRecordFromDatabase(row), 0);
    // One read passes over two rows in a row: row 3, whose image of 4194305 bytes is one byte
    // above 4 MiB, and row 4, which has no image. Each is logged by its ID.
    EXPECT_EQ(row.id, 5);
    ASSERT_EQ(r.logLines.size(), 2u);
    EXPECT_NE(r.logLines[0].find("row ID 3"), std::string::npos);
    EXPECT_NE(r.logLines[1].find("row ID 4"), std::string::npos);
    // Asked for by ID, the damaged row is a plain failure and no other row is given in its place.
    // The cursor has not moved either: it had wrapped after row 5, and the next read gives row 1.
    EXPECT_EQ(r.db.GetImage(3, row), 1);
    EXPECT_EQ(r.NextId(), 1);
    // Passed over again on the next round, told no more while the file is open.
    EXPECT_EQ(r.NextId(), 2);
    EXPECT_EQ(r.NextId(), 5);
    EXPECT_EQ(r.logLines.size(), 2u);
}

// An empty vehicle or quality column cannot be read into the record: that read fails, as an
// empty alarm column fails GetAlarmInfo; the other rows read.
TEST(clsrqdbaccess, AnEmptyVehicleOrQualityFailsTheRead) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rqb-call", "call.rqb");
    Sqlite3(file,
            "UPDATE RecordStream SET VehicleID = NULL WHERE ID = 3;"
            "UPDATE RecordStream SET ImageQuality = NULL WHERE ID = 4;",
            true);
    Recorder r;
    ASSERT_EQ(r.Open(file), 0);
    RqStreamRecord row;
    // The value set here must outlast both failures. For row 4 just the quality is missing, and
    // still the vehicle is not filled in, so a failed read does not leave a half-changed record.
    row.vehicleId = "before";
    EXPECT_EQ(r.db.GetImage(3, row), 1);
    EXPECT_EQ(r.db.GetImage(4, row), 1);
    EXPECT_EQ(row.vehicleId, "before");
    ASSERT_EQ(r.db.GetImage(5, row), 0);
    EXPECT_EQ(row.vehicleId, "VAN 7");
    EXPECT_EQ(row.imageQuality, 2);
}

// Making a file lets the waiting window messages run once first; a second file asked of the same
// object meanwhile is refused at once.
TEST(clsrqdbaccess, MakingAFileYieldsOnceAndRefusesASecondMeanwhile) {
    ScopedTempDir folder;
    Recorder r;
    int yields = 0;
    // Begins at a value that is neither success nor the refusal, so the 1 checked below must come
    // from the inner call.
    int32_t inner = -1;
    r.db.YieldToMessages = [&] {
        ++yields;
        // Asks the same object for another file while it is busy with the first. Without the
        // refusal the inner call would yield again and call itself without end.
        inner = r.db.CreateNewDatabase((folder / "second.rqb").string());
    };
    ASSERT_EQ(r.db.CreateNewDatabase((folder / "first.rqb").string()), 0);
    EXPECT_EQ(yields, 1);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"first.rqb"});
    ASSERT_EQ(r.logLines.size(), 1u);
    EXPECT_NE(r.logLines[0].find("refused"), std::string::npos);
}

// A new file is synced once, whole, before its rename; after it every image row is synced as its
// commit ends.
TEST(clsrqdbaccess, ANewFileIsSyncedOnceAndEachImageAtItsCommit) {
    ScopedTempDir folder;
    const auto file = folder / "call.rqb";
    Recorder r;
    {
        mor::win::ScopedSysCallFaults count{};
        ASSERT_EQ(r.db.CreateNewDatabase(file.string()), 0);
        EXPECT_EQ(count.Calls(mor::win::SysCall::Fdatasync), 1);
    }
    ASSERT_EQ(r.Open(file, false), 0);
    // The titles are stored outside the counted blocks, so their own sync cannot be taken for a
    // picture's.
    ASSERT_EQ(r.db.StoreCameraTitles(Bytes("Cab             ")), 0);
    const std::vector<uint8_t> image(3000, 0x5A);
    for (uint32_t time = 100; time < 103; ++time) {
        // A new counter for each row ties the sync to that row's call: at least one must happen
        // before AddToDatabase returns.
        mor::win::ScopedSysCallFaults count{};
        ASSERT_GT(r.db.AddToDatabase(ImageRow(time, 1, image)), 0);
        EXPECT_GE(count.Calls(mor::win::SysCall::Fdatasync) + count.Calls(mor::win::SysCall::Fsync),
                  1)
            << "row at " << time;
    }
    r.db.CloseDatabase();
    EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM RecordStream; PRAGMA journal_mode"),
              "3\ndelete\n");
}

TEST(clsrqdbaccess, DeleteTakesTheRowUnderTheCursor) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rqb-call", "call.rqb");
    Recorder r;
    ASSERT_EQ(r.Open(file, false), 0);
    EXPECT_EQ(r.NextId(), 1);
    // The cursor stands on row 2 (the next read's): twice deletes rows 2 and 3.
    ASSERT_TRUE(r.db.DeleteCurrentRecord().ok());
    // The first delete moves the cursor on to row 3, so the second takes that one. Row 1, the one
    // last shown, stays.
    ASSERT_TRUE(r.db.DeleteCurrentRecord().ok());
    // With no saved position left, the next read begins at the first row. It gives row 1 and then
    // row 4, as rows 2 and 3 are gone.
    EXPECT_FALSE(r.db.SavedPosition());
    EXPECT_EQ(r.NextId(), 1);
    EXPECT_EQ(r.NextId(), 4);
    r.db.CloseDatabase();
    EXPECT_EQ(Sqlite3(file, "SELECT group_concat(ID) FROM RecordStream"), "1,4,5\n");
}

TEST(clsrqdbaccess, CallRecordAndActionsOfAHandWrittenFile) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rqb-call", "call.rqb");
    Recorder r;
    // The file was not written by the class, so this shows that the class reads the layout itself
    // and not just its own output. The alarm columns are filled here, and GetAlarmInfo succeeds
    // where it fails after StoreCallInfo alone.
    ASSERT_EQ(r.Open(file), 0);
    RqAlarmRecord alarm;
    ASSERT_EQ(r.db.GetAlarmInfo(alarm), 0);
    EXPECT_EQ(alarm.timeTriggered, 1999999990u);
    EXPECT_EQ(alarm.badgeId, "B-77");
    EXPECT_EQ(alarm.comment, "Driver pressed panic");
    EXPECT_EQ(alarm.alarmType, 2);
    std::string badge;
    ConnectionRecordData unit;
    ASSERT_EQ(r.db.GetDisplayInfo(badge, unit), 0);
    EXPECT_EQ(badge, "B-77");
    EXPECT_EQ(unit.FPGAVersion, 40000);
    EXPECT_EQ(unit.IO_CodeVersion, 259);
    EXPECT_EQ(unit.MACAddr, "00:11:22:33:44:55");
    EXPECT_EQ(unit.Audio, 1);
    EXPECT_EQ(unit.PAL, 0);
    std::vector<std::string> actions, times;
    ASSERT_EQ(r.db.GetActions(actions, times), 0);
    EXPECT_EQ(actions, (std::vector<std::string>{"Called driver", "Police informed", "Closed"}));
    EXPECT_EQ(times.back(), "04/03/2026 10:05:00");
    std::vector<uint8_t> titles;
    ASSERT_EQ(r.db.GetCameraTitles(2, titles), 0);
    EXPECT_EQ(titles.size(), 48u);
}

// ---- Searches ----------------------------------------------------------------------------------

namespace {

// Writes its calls into a list in the order they come, so a test can check that the window is set
// up first, filled next and shown last. Clearing and selecting leave no trace, and a test that
// searches twice empties the list itself.
struct FakeResults : mor::readerctl::FileSearchResults {
    explicit FakeResults(std::vector<std::string>& log) : log(log) {}
    void ClearList() override {}
    void InitRDB() override { log.push_back("init"); }
    void SetParent(const std::string&) override {}
    void AddItem(const std::string&, int32_t camera, const std::string& type,
                 const std::string& text, int32_t id) override {
        log.push_back(std::to_string(id) + " cam " + std::to_string(camera) + " " + type + " [" +
                      text + "]");
    }
    void Show() override { log.push_back("shown"); }
    void SelectFirstItem() override {}
    // Belongs to the fixture. The fixture declares the list after the recorder, so the list is
    // destroyed first, and a window still held by the recorder must not write to it while being
    // destroyed.
    std::vector<std::string>& log;
};

// Opens a fresh copy of the recording for each test, with an empty work folder for the search
// copies and a window that logs what it is given.
struct RqSearchTest : ::testing::Test {
    ScopedTempDir folder;
    fs::path file;
    Recorder r;
    std::vector<std::string> window;
    // The files found in the work folder at each yield. The copy is gone again when a search
    // returns, so a look during the search is the one chance to see it.
    std::vector<std::string> seenDuringCopy;
    void SetUp() override {
        file = CopyFixture(folder, "rqb-call", "call.rqb");
        fs::create_directory(folder / "work");
        r.db.SetSearchFolder((folder / "work").string());
        r.db.MakeResultsWindow = [this] { return std::make_unique<FakeResults>(window); };
        r.db.YieldToMessages = [this] {
            for (const auto& entry : fs::directory_iterator(folder / "work")) {
                seenDuringCopy.push_back(entry.path().filename().string());
            }
        };
        // The criteria are shared by the whole program. They are cleared before and after each
        // test, so that neither an earlier test nor this one can filter the searches of another.
        mor::readerctl::Tables().Search = {};
        ASSERT_EQ(r.Open(file), 0);
    }
    void TearDown() override {
        mor::readerctl::Tables().Search = {};
        // Checked after each test of the fixture, so a copy left behind by a refused, failed or
        // interrupted search is caught without a check in the test itself.
        EXPECT_TRUE(fs::is_empty(folder / "work"));
    }
};

} // namespace

TEST_F(RqSearchTest, FiltersListHitsUnderTheirOwnIds) {
    struct Case {
        std::string text;
        int32_t alarmMask, eventMask;
        std::vector<std::string> hits;
    };
    // The text is matched with capitals told apart, so void does not find VOID. The accented
    // letter is a single byte, 0xE9, and the match may begin in the middle of a word. The star
    // takes the rows that have any text.
    const std::vector<Case> cases = {
        {"",
         0,
         0,
         {"1 cam 0 1 []", "2 cam 99 1 []", "3 cam 2 1 [VOID]", "4 cam 1 1 [Sal\xE9 12.50]",
          "5 cam 40 1 []"}},
        {"*", 0, 0, {"3 cam 2 1 [VOID]", "4 cam 1 1 [Sal\xE9 12.50]"}},
        {"void", 0, 0, {}},
        {"\xE9 1", 0, 0, {"4 cam 1 1 [Sal\xE9 12.50]"}},
        {"", 4, 0, {"3 cam 2 1 [VOID]", "5 cam 40 1 []"}},
        {"", 0, 1, {"4 cam 1 1 [Sal\xE9 12.50]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " " + std::to_string(c.alarmMask) + " " +
                     std::to_string(c.eventMask));
        mor::readerctl::Tables().Search.SearchText = c.text;
        mor::readerctl::Tables().Search.SearchMask16 = c.alarmMask;
        mor::readerctl::Tables().Search.EventMask32 = c.eventMask;
        // The same recorder and the same list serve all the cases, so the calls logged by the
        // previous case have to go first.
        window.clear();
        ASSERT_TRUE(r.db.Search("select * from RecordStream").ok());
        std::vector<std::string> expected = {"init"};
        expected.insert(expected.end(), c.hits.begin(), c.hits.end());
        expected.push_back("shown");
        EXPECT_EQ(window, expected);
    }
    // The copy lived in a file of its own while the rows went in.
    ASSERT_FALSE(seenDuringCopy.empty());
    // The name is seen while the search runs and must begin with temp-. A match at place 0 is
    // asked for, so the text elsewhere in the name would not do.
    EXPECT_EQ(seenDuringCopy[0].rfind("temp-", 0), 0u);
}

TEST_F(RqSearchTest, AChosenHitPlaysItsOwnRow) {
    // The hits keep the order of the query, here falling, and carry the ID stored in the table.
    // The recording database's class gives places counted from 0 instead, so ids of the two
    // classes must not be mixed.
    ASSERT_TRUE(r.db.Search("SELECT * FROM RecordStream WHERE ID IN (5, 2) ORDER BY ID DESC").ok());
    EXPECT_EQ(window,
              (std::vector<std::string>{"init", "5 cam 40 1 []", "2 cam 99 1 []", "shown"}));
    ASSERT_TRUE(r.db.ItemClicked(5).ok());
    EXPECT_EQ(r.filePlays, 1);
    EXPECT_EQ(r.NextId(), 5);
    ASSERT_TRUE(r.db.ItemClicked(2).ok());
    EXPECT_EQ(r.NextId(), 2);
    // An ID that is not in the table is an error for the caller, and no nearby row is played in
    // its place.
    EXPECT_FALSE(r.db.ItemClicked(77).ok());
}

// A row chosen in the search's own window plays that row; a search asked for while the copy
// yields returns at once and leaves the window to the running one.
TEST_F(RqSearchTest, TheWindowsChoiceIsHandledAndASearchMeanwhileReturnsAtOnce) {
    int yields = 0;
    r.db.YieldToMessages = [&] {
        // Only the first yield asks for a second search. Had that one been carried out, the log
        // would hold another init and a line for row 1.
        if (++yields == 1) {
            EXPECT_TRUE(r.db.Search("SELECT * FROM RecordStream WHERE ID = 1").ok());
        }
    };
    ASSERT_TRUE(r.db.Search("SELECT * FROM RecordStream WHERE ID IN (5, 2) ORDER BY ID DESC").ok());
    EXPECT_EQ(window,
              (std::vector<std::string>{"init", "5 cam 40 1 []", "2 cam 99 1 []", "shown"}));
    ASSERT_EQ(r.logLines.size(), 1u);
    EXPECT_NE(r.logLines[0].find("returns at once"), std::string::npos);
    mor::readerctl::FileSearchResults* results = r.db.ResultsWindow();
    ASSERT_NE(results, nullptr);
    // The class itself has put the handler on the window. Calling it here does what a click on the
    // hit would do, and leads through to play and to the next read.
    ASSERT_TRUE(results->ItemClicked);
    results->ItemClicked(2);
    EXPECT_EQ(r.filePlays, 1);
    EXPECT_EQ(r.NextId(), 2);
}

TEST_F(RqSearchTest, NoRowsOtherTablesAndWritesAreRefused) {
    // The latest time in the file is 4000000000, so one second more finds nothing. The window is
    // set up but not shown, and no copy is begun, since the search does not yield.
    ASSERT_TRUE(r.db.Search("select * from RecordStream where Time >= 4000000001").ok());
    EXPECT_EQ(r.messages, std::vector<std::string>{"No recs found"});
    EXPECT_EQ(window, std::vector<std::string>{"init"});
    EXPECT_TRUE(seenDuringCopy.empty());
    // What passes is a single SELECT from RecordStream. Refused are another table, plain or in
    // brackets, a bare table name, a delete, and a select with a second statement behind it.
    for (const char* sql :
         {"select * from RQAlarmInfo", "RecordStream", "DELETE FROM RecordStream",
          "select * from [RQActions]", "select * from RecordStream; DELETE FROM RecordStream"}) {
        SCOPED_TRACE(sql);
        EXPECT_FALSE(r.db.Search(sql).ok());
    }
    // The file is closed before the tool counts the rows. Five are left, so none of the refused
    // texts was run even in part.
    r.db.CloseDatabase();
    EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM RecordStream"), "5\n");
}

TEST_F(RqSearchTest, ACopyThatFailsLeavesNoFileAndAClosedFileEndsTheCopy) {
    // The recording is closed at the first yield. The search then ends as a success without hits,
    // message or a shown window, since the closing was asked for.
    r.db.YieldToMessages = [this] { r.db.CloseDatabase(); };
    ASSERT_TRUE(r.db.Search("select * from RecordStream").ok());
    EXPECT_EQ(window, std::vector<std::string>{"init"});
    EXPECT_TRUE(r.messages.empty());
    r.db.SetSearchFolder("");
    // The handler above closed the file, so it is opened again before the second search, which
    // then fails for its missing folder alone.
    ASSERT_EQ(r.Open(file), 0);
    ASSERT_TRUE(r.db.Search("select * from RecordStream").ok());
    EXPECT_EQ(r.messages, std::vector<std::string>{"The folder for the search copy is not set."});
}

TEST_F(RqSearchTest, SearchByDateShowsTheSharedWindowAndListsNothing) {
    int shown = 0;
    r.db.ShowSharedResults = [&] { ++shown; };
    ASSERT_TRUE(r.db.SearchByDate(2000000001).ok());
    EXPECT_EQ(shown, 1);
    // The search by date goes through the shared window's own handler and does not make or fill
    // the results window of this object.
    EXPECT_TRUE(window.empty());
}
