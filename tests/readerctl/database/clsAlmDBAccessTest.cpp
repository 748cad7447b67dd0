// The alarm database's class on real files: the new file's layout, opening, the writers of a
// download, the stored unit status, the site report, reconnecting and the endless image walk.
#include "DaoTestSupport.h"
#include "DaoWalk.h"

#include "readerctl/SiteText.h"
#include "readerctl/core/UnitTimeText.h"
#include "readerctl/database/clsAlmDBAccess.h"

#include "platform/win/SysCalls.h"

#include <fstream>
#include <functional>

using namespace daotest;
using mor::readerctl::ActiveAlarmLog;
using mor::readerctl::AlarmDataEntry;
using mor::readerctl::AlarmGridRow;
using mor::readerctl::AlarmImage;
using mor::readerctl::AlarmInfoEntry;
using mor::readerctl::clsAlmDBAccess;
namespace fs = std::filesystem;

namespace {

// The alarm log window as the database sees it: what it was told, in order.
struct FakeAlarmLog : ActiveAlarmLog {
    std::vector<std::string> items;
    std::vector<AlarmGridRow> rows;
    std::vector<bool> scrolls;
    void AddLogItem(const std::string& unit, uint32_t time, const std::string& text) override {
        // Goes through the same UnitTimeText as the expectations, so the tests don't depend on how
        // dates look on this machine.
        items.push_back(unit + "|" + mor::readerctl::UnitTimeText(time) + "|" + text);
    }
    void UpdateGridRow(const AlarmGridRow& row, bool scroll) override {
        // The two lists grow together: scrolls[i] belongs to rows[i].
        rows.push_back(row);
        scrolls.push_back(scroll);
    }
};

// The class as the control uses it: each call's failure shown as its caller shows it (the
// call's name, then the description), 0 or 1 for the outcome.
struct Alarms {
    clsAlmDBAccess db;
    FakeAlarmLog log;
    std::vector<std::string> messages;
    std::string openFailure;
    // Passing false leaves the database without an alarm log, to show that the writers do not need
    // one.
    explicit Alarms(bool withLog = true) {
        db.SetPrompt([this](const std::string& text, unsigned, const std::string&) {
            // Shared with Told below, so an empty list means that neither the database nor a
            // caller had anything to show.
            messages.push_back(text);
        });
        if (withLog) {
            db.SetAlarmLog(&log);
        }
    }
    template <typename T>
    int32_t Told(const std::string& doing, const mor::Result<T>& result) {
        // Success adds no message and drops the value; callers that need the value read it from
        // the result themselves.
        if (result.ok()) {
            return 0;
        }
        messages.push_back(doing + result.error().message);
        return 1;
    }
    // 0, or the failure's number, the reason kept as the monitor keeps it.
    int32_t Open(const std::string& name) {
        // A failed open puts its reason in openFailure and not in messages, which is why tests of
        // refused files can expect an empty message list.
        auto opened = db.OpenDatabase(name);
        openFailure = opened.ok() ? std::string() : opened.error().message;
        return opened.ok() ? 0 : opened.error().number;
    }
    int32_t Create(const std::string& name) {
        return Told("Create DataBase Error: ", db.CreateNewDatabase(name));
    }
    // With newGroup the number is taken from the database and written to group before the row is
    // added, so group changes even if the add then fails. The index changes only on success.
    int32_t AddAlarmInfo(const AlarmInfoEntry& entry, bool newGroup, int32_t& group, int32_t& index,
                         int32_t status) {
        if (newGroup) {
            group = db.NewGroup();
        }
        auto added = db.AddAlarmInfoToDatabase(entry, group, status);
        if (added.ok()) {
            index = added.value();
        }
        return Told("AddAlarmInfoToDatabase: ", added);
    }
    int32_t AddAlarmData(const AlarmDataEntry& entry) {
        return Told("AddAlarmDataToDatabase: ", db.AddAlarmDataToDatabase(entry));
    }
    int32_t AddLogData(const std::string& unit, const std::string& text, uint32_t time) {
        return Told("AddlogDataToDatabase: ", db.AddLogDataToDatabase(unit, text, time));
    }
    int32_t UpdateCaptureStatus(int32_t index, int32_t status) {
        return Told("UpdateCaptureStatus: ", db.UpdateCaptureStatus(index, status));
    }
    int32_t AddUnitStatus(const std::vector<uint8_t>& reply, int32_t& index) {
        auto added = db.AddUnitStatusToDatabase(reply);
        // On failure index keeps the caller's value, which the short-reply test checks with a
        // start value of -5.
        if (added.ok()) {
            index = added.value();
        }
        return Told("AddUnitStatusToDatabase: ", added);
    }
    int32_t GetSiteInfo(int32_t row, std::string& site) {
        auto report = db.GetSiteInfo(row);
        // The report is appended to what the caller already has, and on failure the caller's text
        // stays as it was.
        if (report.ok()) {
            site += report.value();
        }
        return Told("GetSiteInfo: ", report);
    }
    int16_t Connect(int32_t group, std::string& phone, int32_t& camera, int32_t& block,
                    uint8_t& field) {
        // A failure returns 1 without a message and leaves the four outputs alone, so a caller can
        // tell from its own start values that nothing was found.
        auto place = db.GetAlarmInfoInOrderToConnect(group);
        if (!place.ok()) {
            return 1;
        }
        phone = place.value().phoneIP;
        camera = place.value().cameraNumber;
        block = place.value().blockNumber;
        field = place.value().fieldNumber;
        return 0;
    }
    // 0 when the first selected row has images.
    int32_t Played(const mor::Result<bool>& prepared) {
        // Told has to come first: the value is read only once the result is known to hold one. A
        // selection without images gives 1 with no message, an error gives 1 with one.
        return Told("InitDBPlayback: ", prepared) != 0 || !prepared.value() ? 1 : 0;
    }
    // The outcome is dropped because some tests select rows that have no images. An error would
    // still show up in messages.
    void Select(std::vector<int32_t> indexes) { (void)Played(db.SetAlarmLogSelection(indexes)); }
    int32_t InitDBPlayback() { return Played(db.InitDBPlayback()); }
};

// A row whose fields mostly hold different values, so that two swapped columns show in a stored
// row. The tests vary the alarm type and the title.
AlarmInfoEntry Entry(uint8_t type = 0, std::string title = "Gate") {
    AlarmInfoEntry e;
    e.timeDate = 2000000000u;
    e.cameraNumber = 3;
    e.cameraTitle = std::move(title);
    e.blockNumber = 1234;
    e.fieldNumber = 5;
    e.imageTotal = 10;
    e.videoFormat = 1;
    e.alarmType = type;
    e.serialNumber = "SN-9";
    e.phoneIP = "192.168.1.20";
    return e;
}

// Turns hand-written hex into bytes. Blanks and line ends are skipped, so 01F4 and 01 F4 both give
// the bytes 01 and F4, and a slash hides the rest of its line.
std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> bytes;
    std::string digits;
    bool comment = false;
    for (const char c : text) {
        if (c == '/') {
            comment = true;
        } else if (c == '\n') {
            comment = false;
        } else if (!comment && std::isxdigit(static_cast<unsigned char>(c))) {
            // Digits wait here until a pair is complete, across blanks and comments if need be. A
            // lone digit at the end would be dropped, which the length check in the status test
            // would notice.
            digits.push_back(c);
            if (digits.size() == 2) {
                bytes.push_back(static_cast<uint8_t>(std::stoi(digits, nullptr, 16)));
                digits.clear();
            }
        }
    }
    return bytes;
}

TEST(clsAlmDBAccess, NewFileHasTheAlarmLayout) {
    ScopedTempDir folder;
    Alarms a;
    // An empty name: an empty description, and the caller shows nothing.
    const auto unnamed = a.db.CreateNewDatabase("");
    ASSERT_FALSE(unnamed.ok());
    EXPECT_EQ(unnamed.error().message, "");
    EXPECT_TRUE(folder.Entries().empty());
    const auto file = folder / "alarms.mdb";
    // Text that is no database stands in the way, to show that creating a file replaces whatever
    // had the name.
    std::ofstream(file) << "an old file";
    ASSERT_EQ(a.Create(file.string()), 0);
    // Also shows that no temporary file is left beside the new one.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"alarms.mdb"});
    // The statements are compared in the order they were run: the four tables, then the indexes on
    // AlarmInfo and AlarmData. AlarmData and AlarmLog have no counter column of their own and so
    // carry an added _dao_row.
    EXPECT_EQ(
        Sqlite3(file, "SELECT sql FROM sqlite_master WHERE tbl_name IN "
                      "('AlarmInfo','AlarmData','UnitStatus','AlarmLog') ORDER BY rowid"),
        "CREATE TABLE \"AlarmInfo\"(\"Index\" INTEGER PRIMARY KEY AUTOINCREMENT, \"LocalTime\" "
        "DATETIME, \"TimeDate\" LONG, \"CameraNumber\" LONG, \"CameraTitle\" TEXT(20) COLLATE "
        "NOCASE, \"BlockNumber\" LONG, \"FieldNumber\" BYTE, \"VideoFormat\" BYTE, \"AlarmGroup\" "
        "LONG, \"AlarmType\" BYTE, \"ImageCount\" LONG, \"ImageTotal\" LONG, \"CaptureStatus\" "
        "LONG, \"UnitSerialNumber\" TEXT(32) COLLATE NOCASE, \"PhoneIP\" TEXT(30) COLLATE NOCASE, "
        "\"UnitStatusIndex\" LONG, \"UserFlags\" BYTE)\n"
        "CREATE TABLE \"AlarmData\"(\"AlarmInfoIndex\" LONG, \"ImageNumber\" LONG, "
        "\"BlockNumber\" LONG, \"FieldNumber\" BYTE, \"VideoFormat\" BYTE, \"Time\" LONG, "
        "\"Flags\" BYTE, \"Image\" LONGBINARY, \"_dao_row\" INTEGER PRIMARY KEY AUTOINCREMENT)\n"
        "CREATE INDEX \"_dao_keys_AlarmData\" ON \"AlarmData\"(\"_dao_row\")\n"
        "CREATE TABLE \"UnitStatus\"(\"Index\" INTEGER PRIMARY KEY AUTOINCREMENT, "
        "\"ResponseVersion\" BYTE, \"ServerSocketPriority\" BYTE, \"StreamSocketPriority\" BYTE, "
        "\"ServerSocketIP\" TEXT(30) COLLATE NOCASE, \"StreamSocketIP\" TEXT(30) COLLATE NOCASE, "
        "\"RecordStatus\" BYTE, \"RecordDuration\" LONG, \"RecordTimeLeft\" LONG, "
        "\"ArchiveStatus\" BYTE, \"ArchiveDuration\" LONG, \"ArchiveTimeLeft\" LONG, "
        "\"CurrentTime\" LONG, \"PowerOnDuration\" LONG, \"MainSWVersion\" TEXT(20) COLLATE "
        "NOCASE, \"PPCSWVersion\" TEXT(20) COLLATE NOCASE, \"DiskCapacity\" TEXT(20) COLLATE "
        "NOCASE, \"CurrentAlarm\" LONG, \"CurrentVidloss\" LONG, \"HistoryAlarm\" LONG, "
        "\"HistoryVidloss\" LONG, \"CurrentRecording\" LONG, \"CurrentColor\" LONG, "
        "\"SerialNumber\" TEXT(32) COLLATE NOCASE)\n"
        "CREATE TABLE \"AlarmLog\"(\"UnitID\" TEXT(40) COLLATE NOCASE, \"DateTime\" LONG, \"Log\" "
        "TEXT(80) COLLATE NOCASE, \"_dao_row\" INTEGER PRIMARY KEY AUTOINCREMENT)\n"
        "CREATE INDEX \"_dao_ix_AlarmInfo_AlarmGroup\" ON \"AlarmInfo\"(\"AlarmGroup\")\n"
        "CREATE INDEX \"_dao_ix_AlarmInfo_UnitStatusIndex\" ON "
        "\"AlarmInfo\"(\"UnitStatusIndex\")\n"
        "CREATE INDEX \"_dao_ix_AlarmData_AlarmInfoIndex\" ON "
        "\"AlarmData\"(\"AlarmInfoIndex\", \"ImageNumber\")\n");
    // The four unit time columns are marked unsigned, so times past 2147483647 can be stored;
    // other tests use 4000000000.
    EXPECT_EQ(Sqlite3(file, "SELECT table_name || '.' || field_name FROM _dao_field_props "
                            "WHERE unsigned32 ORDER BY 1"),
              "AlarmData.Time\nAlarmInfo.TimeDate\nAlarmLog.DateTime\nUnitStatus.CurrentTime\n");
    const std::string properties =
        Sqlite3(file, "SELECT name, type, value FROM _dao_properties ORDER BY ordinal");
    // The comparison ends before the time of creation, whose value differs from run to run.
    EXPECT_EQ(properties.substr(0, properties.find("Time of Creation|8|")),
              "Version Number|10|1.3\nFile Type|10|Alarm Log\n");
    EXPECT_EQ(Sqlite3(file, "SELECT (SELECT count(*) FROM AlarmInfo) + (SELECT count(*) FROM "
                            "AlarmData) + (SELECT count(*) FROM UnitStatus) + (SELECT count(*) "
                            "FROM AlarmLog)"),
              "0\n");
}

TEST(clsAlmDBAccess, GroupsAreNumberedFromTheHighestStored) {
    ScopedTempDir folder;
    {
        // A name that does not exist is created; its first group is 1.
        Alarms a;
        ASSERT_EQ(a.Open((folder / "new.mdb").string()), 0);
        int32_t group = 0, index = 0;
        ASSERT_EQ(a.AddAlarmInfo(Entry(), true, group, index, 0), 0);
        EXPECT_EQ(group, 1);
        EXPECT_EQ(index, 1);
    }
    Alarms a;
    // The fixture holds seven AlarmInfo rows with groups up to 7, so the next row gets index 8.
    ASSERT_EQ(a.Open(CopyFixture(folder, "alarm-log", "log.mdb").string()), 0);
    int32_t group = 42, index = 0;
    ASSERT_EQ(a.AddAlarmInfo(Entry(), false, group, index, 1), 0);
    EXPECT_EQ(group, 42);
    EXPECT_EQ(index, 8);
    // Group 42 is now in the table, but the new group is 9 all the same. A row stored under a
    // number the caller gave does not move the numbering.
    ASSERT_EQ(a.AddAlarmInfo(Entry(), true, group, index, 1), 0);
    EXPECT_EQ(group, 9); // highest stored group 7, plus 2
    EXPECT_EQ(Sqlite3(folder / "log.mdb", "SELECT AlarmGroup FROM AlarmInfo WHERE \"Index\" > 7"),
              "42\n9\n");
}

// Three kinds of wrong file: a File Type with another value, no File Type at all, and a Jet
// header. Each must be refused with its bytes unchanged.
TEST(clsAlmDBAccess, FilesOfAnotherKindAreRefusedUnchanged) {
    ScopedTempDir folder;
    const auto other = folder / "other.mdb";
    ASSERT_EQ(Sqlite3(CopyFixture(folder, "alarm-log", "other.mdb"),
                      "UPDATE _dao_properties SET value = 'Recording' WHERE name = 'File Type'",
                      true),
              "");
    const auto missing = CopyFixture(folder, "alarm-log", "missing.mdb");
    ASSERT_EQ(Sqlite3(missing, "DELETE FROM _dao_properties WHERE name = 'File Type'", true), "");
    const auto jet = folder / "jet.mdb";
    {
        // The length is given because the text begins with a zero byte. Without it the string
        // would end there and be empty.
        std::string bytes("\x00\x01\x00\x00", 4);
        bytes += "Standard Jet DB";
        bytes += std::string(2048 - bytes.size(), '\0');
        std::ofstream(jet, std::ios::binary) << bytes;
    }
    for (const auto& file : {other, missing, jet}) {
        SCOPED_TRACE(file.filename().string());
        const std::string before = Sha256(file);
        Alarms a;
        EXPECT_NE(a.Open(file.string()), 0);
        EXPECT_FALSE(a.db.IsOpen());
        // The reason is kept in openFailure; the database itself must not prompt on a refused
        // open.
        EXPECT_TRUE(a.messages.empty());
        EXPECT_EQ(Sha256(file), before);
    }
}

TEST(clsAlmDBAccess, AlarmInfoRowsAreStoredAndShownInTheLog) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "alarm-log", "log.mdb");
    Alarms a;
    ASSERT_EQ(a.Open(file.string()), 0);
    int32_t group = 0, index = 0;
    ASSERT_EQ(a.AddAlarmInfo(Entry(1), true, group, index, 2), 0);
    // ImageCount starts at 0 although ten images are announced in ImageTotal. The capture status
    // and user flags start at 0 too, and the 2 is the status index that was passed in.
    EXPECT_EQ(Sqlite3(file, "SELECT TimeDate, CameraNumber, CameraTitle, BlockNumber, FieldNumber, "
                            "VideoFormat, AlarmGroup, AlarmType, ImageCount, ImageTotal, "
                            "CaptureStatus, UnitSerialNumber, PhoneIP, UnitStatusIndex, UserFlags "
                            "FROM AlarmInfo WHERE \"Index\" = 8"),
              "2000000000|3|Gate|1234|5|1|9|1|0|10|0|SN-9|192.168.1.20|2|0\n");
    ASSERT_EQ(a.log.rows.size(), 1u);
    EXPECT_EQ(a.log.rows[0].index, 8);
    EXPECT_EQ(a.log.rows[0].alarmGroup, 9);
    EXPECT_EQ(a.log.rows[0].timeDate, 2000000000u);
    // A newly added row asks the log window to scroll.
    EXPECT_TRUE(a.log.scrolls[0]);

    // A title over its 20 characters: a message, nothing stored.
    EXPECT_EQ(a.AddAlarmInfo(Entry(0, std::string(21, 'T')), false, group, index, 2), 1);
    ASSERT_EQ(a.messages.size(), 1u);
    EXPECT_EQ(a.messages[0].rfind("AddAlarmInfoToDatabase: ", 0), 0u) << a.messages[0];
    // Seven rows from the fixture and the one stored above; the refused title added none.
    EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM AlarmInfo"), "8\n");
}

TEST(clsAlmDBAccess, WritersStoreWithoutALoadedLog) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "alarm-log", "log.mdb");
    Alarms a(false);
    ASSERT_EQ(a.Open(file.string()), 0);
    int32_t group = 0, index = 0, status = 0;
    // A hundred zero bytes make a whole reply, with a zero byte at byte 80 that gives an empty
    // serial number. The fixture has two status rows, so this one gets index 3.
    EXPECT_EQ(a.AddUnitStatus(std::vector<uint8_t>(100, 0), status), 0);
    EXPECT_EQ(a.AddAlarmInfo(Entry(), true, group, index, status), 0);
    const std::vector<uint8_t> image{1, 2, 3};
    EXPECT_EQ(a.AddAlarmData({.image = image, .alarmInfoIndex = index}), 0);
    EXPECT_EQ(a.AddLogData("10.0.0.5", "Download complete", 86400), 0);
    EXPECT_EQ(a.UpdateCaptureStatus(index, 4), 0);
    EXPECT_TRUE(a.messages.empty());
    // The first line shows the image counted on its alarm row, the new capture status 4 and the
    // link to status row 3. The last 3 is the _dao_row of the new log line, after the fixture's
    // two.
    EXPECT_EQ(Sqlite3(file, "SELECT ImageCount, CaptureStatus, UnitStatusIndex FROM AlarmInfo "
                            "WHERE \"Index\" = 8; SELECT count(*) FROM AlarmData WHERE "
                            "AlarmInfoIndex = 8; SELECT * FROM AlarmLog ORDER BY _dao_row DESC "
                            "LIMIT 1"),
              "1|4|3\n1\n10.0.0.5|86400|Download complete|3\n");
}

TEST(clsAlmDBAccess, ImagesCountOnTheirRowAndNeverStandAlone) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "alarm-log", "log.mdb");
    Alarms a;
    ASSERT_EQ(a.Open(file.string()), 0);
    const std::vector<uint8_t> image(1000, 0xAB);
    // The time lies above the signed 32-bit range and has to come back as a positive number. With
    // direction 1 the alarm row takes over the image's block and field.
    AlarmDataEntry first{.blockNumber = 900,
                         .fieldNumber = 3,
                         .image = image,
                         .imageNumber = 1,
                         .time = 4000000000u,
                         .videoFormat = 1,
                         .flags = 0x41,
                         .alarmInfoIndex = 4,
                         .direction = 1};
    AlarmDataEntry second = first;
    second.blockNumber = 899;
    second.fieldNumber = 7;
    second.imageNumber = 2;
    ASSERT_EQ(a.AddAlarmData(first), 0);
    ASSERT_EQ(a.AddAlarmData(second), 0);
    // Row 4 had one image, so two more make 3, and its place is now 899 and 7 from the later
    // image. The first image line is the fixture's own.
    EXPECT_EQ(Sqlite3(file, "SELECT ImageCount, BlockNumber, FieldNumber FROM AlarmInfo WHERE "
                            "\"Index\" = 4; SELECT ImageNumber, BlockNumber, FieldNumber, "
                            "VideoFormat, Time, Flags, length(Image) FROM AlarmData WHERE "
                            "AlarmInfoIndex = 4 ORDER BY _dao_row"),
              "3|899|7\n0|400|1|0|2000|0|2\n1|900|3|1|4000000000|65|1000\n"
              "2|899|7|1|4000000000|65|1000\n");
    // One grid update for each stored image, carrying the count after that image.
    ASSERT_EQ(a.log.rows.size(), 2u);
    EXPECT_EQ(a.log.rows[1].imageCount, 3);

    // Without direction the row keeps its place.
    first.direction = 0;
    first.alarmInfoIndex = 3;
    ASSERT_EQ(a.AddAlarmData(first), 0);
    // The count still goes up from 1 to 2, but block 300 and field 0 stay, although the image came
    // from block 900 and field 3.
    EXPECT_EQ(Sqlite3(file, "SELECT ImageCount, BlockNumber, FieldNumber FROM AlarmInfo WHERE "
                            "\"Index\" = 3"),
              "2|300|0\n");

    // A row that does not exist: a message and no image.
    const std::string images = Sqlite3(file, "SELECT count(*) FROM AlarmData");
    // Row 77 does not exist. The count taken just before proves that the image was not stored on
    // its own when its alarm row could not be found.
    first.alarmInfoIndex = 77;
    EXPECT_EQ(a.AddAlarmData(first), 1);
    EXPECT_EQ(a.messages, std::vector<std::string>{
                              "AddAlarmDataToDatabase: Can't find Index in AlarmInfo table"});
    EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM AlarmData"), images);
    EXPECT_EQ(a.UpdateCaptureStatus(77, 2), 1);
    EXPECT_EQ(a.messages.back(), "UpdateCaptureStatus: Can't find Index in AlarmInfo table");
}

TEST(clsAlmDBAccess, ImagesOfAlarmsInTurnEachLandOnTheirOwnRow) {
    // A download's images keep their recordset from one image to the next: images of another
    // alarm between them, and the alarm's images deleted outside in the meantime, change
    // nothing of where each lands.
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "alarm-log", "log.mdb");
    Alarms a;
    ASSERT_EQ(a.Open(file.string()), 0);
    const std::vector<uint8_t> image(10, 0x11);
    // Going back to row 4 after row 3 would show an image landing on the alarm that was written
    // last. The image numbers 14, 13 and 14 carry the row they were meant for.
    for (int32_t index : {4, 3, 4}) {
        ASSERT_EQ(
            a.AddAlarmData({.image = image, .imageNumber = 10 + index, .alarmInfoIndex = index}),
            0);
    }
    // Deleted through the sqlite3 tool while the database is still open, so whatever the class
    // keeps between images no longer matches the table.
    ASSERT_EQ(Sqlite3(file, "DELETE FROM AlarmData WHERE AlarmInfoIndex = 4", true), "");
    ASSERT_EQ(a.AddAlarmData({.image = image, .imageNumber = 99, .alarmInfoIndex = 4}), 0);
    EXPECT_TRUE(a.messages.empty());
    // Only image 99 is left for row 4. The ImageCount is nevertheless 4, one from the fixture plus
    // three added: the count is raised with each image and not taken from the stored images.
    EXPECT_EQ(Sqlite3(file, "SELECT AlarmInfoIndex, ImageNumber FROM AlarmData WHERE "
                            "AlarmInfoIndex IN (3, 4) ORDER BY _dao_row; SELECT ImageCount FROM "
                            "AlarmInfo WHERE \"Index\" IN (3, 4) ORDER BY \"Index\""),
              "3|0\n3|13\n4|99\n2\n4\n");
}

TEST(clsAlmDBAccess, IndexesPast32767AreHandedBack) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "alarm-log", "log.mdb");
    // The next index of both tables becomes 32768, the first that does not fit in a signed 16-bit
    // number.
    ASSERT_EQ(Sqlite3(file,
                      "UPDATE sqlite_sequence SET seq = 32767 WHERE name IN "
                      "('AlarmInfo','UnitStatus')",
                      true),
              "");
    Alarms a;
    ASSERT_EQ(a.Open(file.string()), 0);
    int32_t status = 0, group = 0, index = 0;
    ASSERT_EQ(a.AddUnitStatus(std::vector<uint8_t>(100, 2), status), 0);
    EXPECT_EQ(status, 32768);
    ASSERT_EQ(a.AddAlarmInfo(Entry(), true, group, index, status), 0);
    EXPECT_EQ(index, 32768);
    const std::vector<uint8_t> image{9};
    EXPECT_EQ(a.AddAlarmData({.image = image, .alarmInfoIndex = index}), 0);
    EXPECT_TRUE(a.messages.empty());
    // The image was counted on row 32768, and the row names status 32768, so the large indexes
    // work as keys and not just as returned values.
    EXPECT_EQ(Sqlite3(file, "SELECT ImageCount, UnitStatusIndex FROM AlarmInfo WHERE \"Index\" = "
                            "32768"),
              "1|32768\n");
}

TEST(clsAlmDBAccess, LogLinesAreStoredAndShown) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "alarm-log", "log.mdb");
    Alarms a;
    ASSERT_EQ(a.Open(file.string()), 0);
    ASSERT_EQ(a.AddLogData("10.0.0.7", "Alarm on camera 3", 4000000000u), 0);
    EXPECT_EQ(a.log.items,
              std::vector<std::string>{"10.0.0.7|" + mor::readerctl::UnitTimeText(4000000000u) +
                                       "|Alarm on camera 3"});
    // The unit name is one character over its 40. The line is neither stored nor shown: the log
    // window still has one item.
    EXPECT_EQ(a.AddLogData(std::string(41, 'U'), "x", 1), 1);
    EXPECT_EQ(a.messages.at(0).rfind("AddlogDataToDatabase: ", 0), 0u);
    EXPECT_EQ(a.log.items.size(), 1u);
    EXPECT_EQ(Sqlite3(file, "SELECT UnitID, DateTime, Log FROM AlarmLog ORDER BY _dao_row"),
              "10.0.0.5|1000|Call received\n10.0.0.6|2000|Download complete\n"
              "10.0.0.7|4000000000|Alarm on camera 3\n");
}

// One group to look up and what must come out. For a result of 1 the expected values are the start
// values the loop sets.
struct ConnectCase {
    const char* name;
    int32_t group;
    int16_t result;
    std::string phoneIP;
    int32_t camera, block;
    uint8_t field;
};

TEST(clsAlmDBAccess, ReconnectingTakesTheGroupsMainRow) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "alarm-log", "log.mdb");
    // Group 11 gets a single row of alarm type 101, a pre-alarm row, so it exists but has no main
    // row to connect to.
    ASSERT_EQ(Sqlite3(file,
                      "INSERT INTO AlarmInfo(AlarmGroup, AlarmType, PhoneIP) VALUES (11, 101, "
                      "'10.9.9.9')",
                      true),
              "");
    Alarms a;
    ASSERT_EQ(a.Open(file.string()), 0);
    const ConnectCase cases[] = {
        {"PreRowFirstIsSkipped", 5, 0, "10.0.0.5", 0, 200, 2},
        {"PreRowFirstInGroup3", 3, 0, "10.0.0.6", 1, 500, 3},
        {"MainRowFirstIsTaken", 7, 0, "10.0.0.5", 2, 600, 0},
        {"NoSuchGroup", 99, 1, "unchanged", -1, -1, 99},
        {"OnlyAVideoLossPreRow", 11, 1, "unchanged", -1, -1, 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Start values that no row of the fixture holds, set again for each case so that nothing
        // carries over from the one before.
        std::string phone = "unchanged";
        int32_t camera = -1, block = -1;
        uint8_t field = 99;
        EXPECT_EQ(a.Connect(c.group, phone, camera, block, field), c.result);
        EXPECT_EQ(phone, c.phoneIP);
        EXPECT_EQ(camera, c.camera);
        EXPECT_EQ(block, c.block);
        EXPECT_EQ(field, c.field);
    }
    // Groups that give no place to connect to are not treated as errors to show.
    EXPECT_TRUE(a.messages.empty());
}

// A reply written out in hex and the database row it must become.
struct StatusCase {
    const char* name;
    std::string hex;
    // The length the hex text must have. It catches a slip in the written bytes before it looks
    // like a fault in the mapping.
    size_t length;
    // The stored columns, as the sqlite3 tool lists them.
    std::string row;
};

// A new alarm database that unit status replies are stored in.
class UnitStatusTable : public ::testing::Test {
protected:
    // The folder is empty, so opening creates the file with its tables and each test starts at
    // status index 1.
    void SetUp() override { ASSERT_EQ(a.Open(file.string()), 0); }

    ScopedTempDir folder;
    // Built from folder and therefore declared after it.
    const std::filesystem::path file = folder / "status.mdb";
    Alarms a;
};

// One fixed mapping, that of unit types 2 and 3, whatever the type code and layout flag say.
TEST_F(UnitStatusTable, IsReadByOneMappingWhateverTheUnitType) {
    // The masks start at byte 43 and the low sixteen bits of each are stored: FFFF0005 gives 5 and
    // 00010000 gives 0. In the second case the two-byte masks 0001 0002 are read as one mask and
    // give 2. The serial starts at byte 80, ends at a zero byte or after 20 bytes, and is stored
    // in capitals, so the 21 bytes of the first case lose their last one.
    const StatusCase cases[] = {
        {"TripleHeadType3",
         "03          // unit type 3, older layout\n"
         "01 0A000007 // normal connection: level 2, 10.0.0.7\n"
         "0B C0A80102 // live connection: level 2, 192.168.1.2\n"
         "03 00000E8B 0006C1B5 // recording, disk full; 1:02:03; 123:00:05\n"
         "05 00000000 0000003B // archiving; 0; 59 seconds\n"
         "00015180 0001FC2D    // clock 01/02/1960; powered 36:08:13\n"
         "02 05 03 7B 5000     // main 2.05, processor 3.123, disk: a count of gigabytes\n"
         "FFFF0005 00008000 00010000 00000003 // four masks, cameras 17-32 first\n"
         "01 // playing\n"
         "4D4F44454C 000000000000000000000000000000 // model name, 20 bytes\n"
         "73657269616C2D6E756D6265722D3132333435 3637 // 21 bytes from 80, no zero byte\n",
         101,
         "3|1|11|10.0.0.7|192.168.1.2|3|3723|442805|5|0|59|86400|130093|2.05|3.123|20480|5|"
         "32768|0|3|0|0|SERIAL-NUMBER-123456"},
        {"SixteenCamerasNewerLayoutAtTheSamePlaces",
         "80 02 01020304 0C 05060708 01 0000003C 00000000 // type 0, newer layout\n"
         "01 00000000 00000000 00000064 00000000\n"
         "02 0A 02 0B 01F4 // 2.10, 2.11, 500 gigabytes\n"
         "0001 0002 0004 0008 // its own two-byte masks at 43 to 50\n"
         "0000000000000000000000000000000000000000000000000000000000 // 51 to 79\n"
         "53455249414C2D4F462D412D564F524E452D3031 // a serial of 20 bytes ends the reply\n",
         100,
         "128|2|12|1.2.3.4|5.6.7.8|1|60|0|1|0|0|100|0|2.10|2.11|500|2|8|0|0|0|0|"
         "SERIAL-OF-A-VORNE-01"},
        {"AZeroAtByte80GivesAnEmptySerial",
         "02 00 0A000007 0A 0A000008 00 00000000 00000000\n"
         "00 00000000 00000000 00000000 00000000 0000 0000 0000\n"
         "00000000 00000000 00000000 00000000 00\n"
         "0000000000000000000000000000000000000000 // model\n"
         "00 // the serial number starts with its zero byte, the last byte of the reply\n",
         81, "2|0|10|10.0.0.7|10.0.0.8|0|0|0|0|0|0|0|0|0.00|0.00|0|0|0|0|0|0|0|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t index = 0;
        ASSERT_EQ(Hex(c.hex).size(), c.length);
        ASSERT_EQ(a.AddUnitStatus(Hex(c.hex), index), 0);
        // Each case reads its own row by the index it was given, so the rows of the earlier cases
        // can stay in the table.
        EXPECT_EQ(Sqlite3(file, "SELECT ResponseVersion, ServerSocketPriority, "
                                "StreamSocketPriority, ServerSocketIP, StreamSocketIP, "
                                "RecordStatus, RecordDuration, RecordTimeLeft, ArchiveStatus, "
                                "ArchiveDuration, ArchiveTimeLeft, CurrentTime, PowerOnDuration, "
                                "MainSWVersion, PPCSWVersion, DiskCapacity, CurrentAlarm, "
                                "CurrentVidloss, HistoryAlarm, HistoryVidloss, CurrentRecording, "
                                "CurrentColor, SerialNumber FROM UnitStatus WHERE \"Index\" = " +
                                    std::to_string(index)),
                  c.row + "\n");
    }
    EXPECT_TRUE(a.messages.empty());
}

// A reply that ends before a byte the mapping reads holds no whole row: nothing of it is
// stored, whatever its unit type, and the message names what is missing.
TEST_F(UnitStatusTable, AShortReplyStoresNoRow) {
    // Builds a reply of zeros with the type in byte 0 and the serial character from byte 80 to the
    // end. Up to 80 bytes the serial character therefore does not appear. The size must be at
    // least 1, which is why the empty case is written out by hand.
    const auto reply = [](size_t size, uint8_t type, char serial) {
        std::vector<uint8_t> bytes(size, 0);
        bytes[0] = type;
        for (size_t i = 80; i < size; ++i) {
            bytes[i] = uint8_t(serial);
        }
        return bytes;
    };
    // Bytes count from 0, so 58 bytes end at byte 57 and byte 58 is missing. From 60 bytes on that
    // byte is there, and the serial number is what is cut short: 99 bytes hold 19 of its
    // characters and no zero byte to end it.
    const struct {
        const char* name;
        std::vector<uint8_t> reply;
        const char* says;
    } cases[] = {
        {"empty", {}, "The status reply is empty."},
        {"58 bytes", reply(58, 2, 'S'), "The status reply of 58 bytes ends before byte 58."},
        {"a sixteen-camera unit's 51 bytes", reply(51, 0, 'S'), "ends before byte 58"},
        {"60 bytes", reply(60, 2, 'S'), "serial number"},
        {"60 bytes of a unit whose own layout ends there", reply(60, 1, 'S'), "serial number"},
        {"80 bytes", reply(80, 3, 'S'), "serial number"},
        {"ends inside the serial number", reply(90, 2, 'S'), "serial number"},
        {"99 bytes, no zero byte", reply(99, 2, 'S'), "serial number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        a.messages.clear();
        // No row can have this index, so finding it unchanged shows that a refused reply hands
        // nothing back.
        int32_t index = -5;
        EXPECT_EQ(a.AddUnitStatus(c.reply, index), 1);
        EXPECT_EQ(index, -5);
        EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM UnitStatus"), "0\n");
        ASSERT_EQ(a.messages.size(), 1u);
        EXPECT_EQ(a.messages[0].rfind("AddUnitStatusToDatabase: ", 0), 0u) << a.messages[0];
        EXPECT_NE(a.messages[0].find(c.says), std::string::npos) << a.messages[0];
    }
    // The shortest whole reply: a serial number of 20 bytes that ends the reply at byte 99.
    int32_t index = 0;
    // 80 bytes and 20 serial characters make 100. One byte less was refused above, so the two
    // cases fix the limit from both sides.
    EXPECT_EQ(a.AddUnitStatus(reply(100, 2, 'S'), index), 0);
    EXPECT_EQ(Sqlite3(file, "SELECT SerialNumber FROM UnitStatus"), std::string(20, 'S') + "\n");
}

TEST(clsAlmDBAccess, SiteReportFollowsTheDescription) {
    ScopedTempDir folder;
    Alarms a;
    ASSERT_EQ(a.Open(CopyFixture(folder, "alarm-log", "log.mdb").string()), 0);
    // Row 2 names status 1; row 4 status 2, a unit that reported nothing but its addresses.
    const struct {
        int32_t row;
        const char* file;
    } reports[] = {{2, "status-1.txt"}, {4, "status-2.txt"}};
    for (const auto& report : reports) {
        SCOPED_TRACE(report.file);
        // The caller's description with its empty line comes first, and the report is added behind
        // it.
        std::string site = "Gate at the north yard\r\n\r\n";
        ASSERT_EQ(a.GetSiteInfo(report.row, site), 0);
        EXPECT_EQ(site, "Gate at the north yard\r\n\r\n" +
                            mor::readerctl::test::SiteText(SITE_TEXTS, report.file));
    }
    // The files write the unit's dates as this machine's date text shows them.
    EXPECT_EQ(mor::readerctl::UnitTimeText(86400), "1/2/1960");
    EXPECT_EQ(mor::readerctl::UnitTimeText(0), "1/1/1960");
    // Neither row has a report to give. The description stays as it was, and the message is the
    // call's name with an empty reason.
    for (const int32_t row : {7, 55}) {
        SCOPED_TRACE(row);
        std::string kept = "Dock\r\n\r\n";
        EXPECT_EQ(a.GetSiteInfo(row, kept), 1);
        EXPECT_EQ(kept, "Dock\r\n\r\n");
        EXPECT_EQ(a.messages.back(), "GetSiteInfo: ");
    }
}

// The image walk over the fixture: "row:number" of each step.
struct Walker {
    // Turns each step into a short text so that a walk can be compared as a list of steps.
    Alarms& a;
    std::string Next() {
        AlarmImage image;
        if (a.db.GetNextImageFromDatabase(image) != 0) {
            return "failed";
        }
        return Text(image);
    }
    std::string Previous() {
        AlarmImage image;
        if (a.db.GetPreviousImageFromDatabase(image) != 0) {
            return "failed";
        }
        return Text(image);
    }
    static std::string Text(const AlarmImage& image) {
        // A negative image number marks an alarm row without images. The walk stops at such a row
        // instead of skipping it and gives the time.
        if (image.imageNumber < 0) {
            return "no images@" + std::to_string(image.time);
        }
        // In the fixture the upper four bits of the first image byte hold the alarm row: 0x20
        // belongs to row 2.
        return std::to_string(image.imageData.at(0) >> 4) + ":" + std::to_string(image.imageNumber);
    }
};

TEST(clsAlmDBAccess, TheImageWalkCyclesInBothDirections) {
    ScopedTempDir folder;
    Alarms a;
    ASSERT_EQ(a.Open(CopyFixture(folder, "alarm-log", "log.mdb").string()), 0);
    Walker w{a};
    EXPECT_EQ(w.Next(), "failed"); // nothing selected yet
    EXPECT_EQ(a.messages.back().rfind("GetNextImageFromDatabase: ", 0), 0u);

    // One row of three images stored out of order.
    a.Select({2});
    // The images come by image number, not in the order stored. After the last the walk starts
    // again at the first, and a step back from the first gives the last.
    EXPECT_EQ(w.Next(), "2:0");
    EXPECT_EQ(w.Next(), "2:1");
    EXPECT_EQ(w.Next(), "2:2");
    EXPECT_EQ(w.Next(), "2:0");
    EXPECT_EQ(w.Previous(), "2:2");

    // Groups 5 and 3, given in any order: group 3's rows first; row 5 has no images.
    a.Select({3, 1, 5, 4});
    EXPECT_EQ(w.Previous(), "3:0"); // straight after the selection: the last image
    a.Select({3, 1, 5, 4});
    // The order is by group and then by row: row 4 and the empty row 5 of group 3, then rows 1 and
    // 3 of group 5. The last entry is the walk coming round to its start.
    const std::vector<std::string> forward = {"4:0", "no images@2001", "1:0", "1:1", "3:0", "4:0"};
    for (const auto& expected : forward) {
        EXPECT_EQ(w.Next(), expected);
    }
    // A step back from the first image goes round to the last, just as the steps forward do.
    EXPECT_EQ(w.Previous(), "3:0");
    EXPECT_EQ(w.Previous(), "1:1");
    EXPECT_EQ(w.Next(), "3:0");

    // Two rows of two images each.
    a.Select({6, 1});
    EXPECT_EQ(w.Next(), "1:0");
    EXPECT_EQ(w.Next(), "1:1");
    EXPECT_EQ(w.Next(), "6:0");
    // Turning round in the first image of a row leads to the last image of the row before it. The
    // current image is not given a second time.
    EXPECT_EQ(w.Previous(), "1:1");
    EXPECT_EQ(w.Next(), "6:0");

    AlarmImage image;
    a.Select({2});
    ASSERT_EQ(a.db.GetNextImageFromDatabase(image), 0);
    EXPECT_EQ(image.alarmType, 0);
    EXPECT_EQ(image.cameraNumber, 0);
    EXPECT_EQ(image.cameraTitle, "Gate");
    EXPECT_EQ(image.time, 1001u);
    EXPECT_FALSE(image.palVideoStandard);
    EXPECT_EQ(image.imageData, (std::vector<uint8_t>{0x20, 0x00}));
}

TEST(clsAlmDBAccess, SelectionsThatPlayNothing) {
    ScopedTempDir folder;
    Alarms a;
    ASSERT_EQ(a.Open(CopyFixture(folder, "alarm-log", "log.mdb").string()), 0);
    // Nothing has been selected yet, which counts as an error and is shown. The selections below
    // merely have nothing to play and add no message.
    EXPECT_EQ(a.InitDBPlayback(), 1);
    EXPECT_EQ(a.messages.back().rfind("InitDBPlayback: ", 0), 0u);
    const size_t shown = a.messages.size();
    a.Select({5});
    EXPECT_EQ(a.InitDBPlayback(), 1); // a row without images: no message
    // An index that is not in the table is accepted as a selection and then yields nothing to
    // play.
    a.Select({404});
    EXPECT_EQ(a.InitDBPlayback(), 1);
    EXPECT_EQ(a.messages.size(), shown);
    Walker w{a};
    EXPECT_EQ(w.Next(), "failed");
    a.Select({5});
    // With an empty row as the whole selection, the walk stays on it and gives the same step
    // again.
    EXPECT_EQ(w.Next(), "no images@2001");
    EXPECT_EQ(w.Next(), "no images@2001");
}

// Marking writes to the rows being played, so this checks that the walk goes on from its place
// afterwards, forwards and backwards.
TEST(clsAlmDBAccess, MarkingKeepsThePlaybackWhereItStood) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "alarm-log", "log.mdb");
    Alarms a;
    ASSERT_EQ(a.Open(file.string()), 0);
    Walker w{a};
    a.Select({1, 2});
    EXPECT_EQ(w.Next(), "1:0");
    EXPECT_EQ(w.Next(), "1:1");
    ASSERT_TRUE(a.db.MarkSelection(true).ok());
    // Marking with true clears the lowest bit and with false sets it: 0 and 2 here become 1 and 3
    // below. The other bit of row 2 is kept.
    EXPECT_EQ(Sqlite3(file, "SELECT UserFlags FROM AlarmInfo WHERE \"Index\" IN (1, 2)"), "0\n2\n");
    EXPECT_EQ(w.Next(), "2:0");
    ASSERT_TRUE(a.db.MarkSelection(false).ok());
    EXPECT_EQ(Sqlite3(file, "SELECT UserFlags FROM AlarmInfo WHERE \"Index\" IN (1, 2)"), "1\n3\n");
    // The walk stood at 2:0, so one step back crosses to the last image of row 1.
    EXPECT_EQ(w.Previous(), "1:1");
    EXPECT_TRUE(a.messages.empty());
}

TEST(clsAlmDBAccess, LongImagesComeBackWhole) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "alarm-log", "log.mdb");
    // 250000 bytes spread over many database pages, so an image read in pieces or cut at a 16-bit
    // length would show in the size.
    ASSERT_EQ(Sqlite3(file,
                      "UPDATE AlarmData SET Image = zeroblob(250000) WHERE "
                      "AlarmInfoIndex = 6 AND ImageNumber = 0",
                      true),
              "");
    Alarms a;
    ASSERT_EQ(a.Open(file.string()), 0);
    a.Select({6});
    AlarmImage image;
    ASSERT_EQ(a.db.GetNextImageFromDatabase(image), 0);
    EXPECT_EQ(image.imageData.size(), 250000u);
}

} // namespace

namespace {

// Overwrites `bytes` at `offset` of `file`.
void Patch(const fs::path& file, size_t offset, const std::string& bytes) {
    // Opening for reading as well keeps the existing content; opening for writing alone would
    // empty the file first.
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(std::streamoff(offset));
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Every byte of page `page` (from 1) turned over.
void FlipPage(const fs::path& file, size_t page) {
    std::string bytes(4096, '\0');
    {
        std::ifstream in(file, std::ios::binary);
        // Pages are numbered from 1 and are 4096 bytes long, so page 3 begins at byte 8192.
        in.seekg(std::streamoff((page - 1) * 4096));
        in.read(bytes.data(), std::streamsize(bytes.size()));
    }
    for (char& c : bytes) {
        // The complement differs from the old value for each possible byte, so no byte of the page
        // stays as it was.
        c = char(~c);
    }
    Patch(file, (page - 1) * 4096, bytes);
}

size_t PageOf(const fs::path& file, const std::string& table, const std::string& type) {
    // The dbstat table lists the pages that belong to a table or index. If there is none of the
    // wanted type the answer is empty and stoul throws, so a wrong name cannot pass as page 0.
    return size_t(std::stoul(Sqlite3(file, "SELECT pageno FROM dbstat WHERE name = '" + table +
                                               "' AND pagetype = '" + type + "' LIMIT 1")));
}

// One way to damage a copy of the whole alarm file, and whether opening it as an alarm database
// must fail.
struct Damage {
    const char* name;
    std::function<void(const fs::path&)> apply;
    bool refused; // the alarm class refuses it at the open
};

} // namespace

// A damaged alarm database is never written to by an open, in any mode: its bytes stay and no
// file is left beside it, whether the open refuses it or the damage lies where it reads nothing.
TEST(clsAlmDBAccess, ADamagedFileIsLeftAsItWasInEveryMode) {
    const std::vector<Damage> damages = {
        {"cut_copy_whose_header_agrees",
         [](const fs::path& f) {
             // Forty pages kept, and the header's page count saying forty.
             fs::resize_file(f, 40 * 4096);
             // SQLite keeps the page count at byte 28, high byte first, and 0x28 is 40. The length
             // 4 is given because of the zero bytes in the text.
             Patch(f, 28, std::string("\x00\x00\x00\x28", 4));
         },
         false},
        {"flipped_alarm_row_page",
         [](const fs::path& f) { FlipPage(f, PageOf(f, "AlarmInfo", "leaf")); }, true},
        {"flipped_image_page",
         [](const fs::path& f) { FlipPage(f, PageOf(f, "AlarmData", "leaf")); }, false},
        {"flipped_image_page_met_while_the_indexes_are_made",
         [](const fs::path& f) {
             // The open makes all three: the two it could make before the bad page are not
             // kept either.
             ASSERT_EQ(Sqlite3(f,
                               "DROP INDEX \"_dao_ix_AlarmInfo_AlarmGroup\"; DROP INDEX "
                               "\"_dao_ix_AlarmInfo_UnitStatusIndex\"; DROP INDEX "
                               "\"_dao_ix_AlarmData_AlarmInfoIndex\";",
                               true),
                       "");
             // The page is flipped last, so that the sqlite3 tool drops the indexes from a file
             // that is still whole. Making them again has to read the image rows and so meets the
             // damage.
             FlipPage(f, PageOf(f, "AlarmData", "leaf"));
         },
         true},
    };
    // Ways of opening the file below the alarm class, each tried on every damaged copy.
    const std::vector<std::pair<const char*, dao::OpenOptions>> modes = {
        {"read_only", {.readOnly = true}},
        {"exclusive_read_only", {.exclusive = true, .readOnly = true}},
        {"read_write", {}},
        {"exclusive", {.exclusive = true}},
        {"recording", {.recording = true}},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        ScopedTempDir folder;
        const auto file = CopyFixture(folder, "alarm-whole", "alarms.mdb");
        damage.apply(file);
        // Taken after the damage is done, since it is the damaged file that must stay as it is.
        const std::string before = Sha256(file);
        {
            Alarms a;
            const int32_t opened = a.Open(file.string());
            // Works in both directions: damage marked as refused must fail the open, and the rest
            // must open, because the open does not read the damaged part.
            EXPECT_EQ(opened != 0, damage.refused) << a.openFailure;
            if (damage.refused) {
                EXPECT_NE(a.openFailure.find("is damaged"), std::string::npos) << a.openFailure;
            }
            if (opened == 0) {
                // Closed by hand so that an error of the close is seen; a close could also write
                // to the file.
                Must(a.db.CloseDatabase());
            }
            EXPECT_TRUE(a.messages.empty());
        }
        EXPECT_EQ(Sha256(file), before);
        // A journal or another helper file left beside the database would show up here.
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"alarms.mdb"});
        for (const auto& [mode, options] : modes) {
            SCOPED_TRACE(mode);
            (void)WalkEverything(file, options);
            EXPECT_EQ(Sha256(file), before);
            EXPECT_EQ(folder.Entries(), std::vector<std::string>{"alarms.mdb"});
        }
    }
}

// A file that already holds what the layout asks for, its indexes under any name, is opened and
// closed without a byte changed; one without them gains them under the layout's names.
TEST(clsAlmDBAccess, OpeningAWholeFileChangesNothingInIt) {
    ScopedTempDir folder;
    const auto whole = CopyFixture(folder, "alarm-whole", "whole.mdb");
    const auto renamed = CopyFixture(folder, "alarm-whole", "renamed.mdb");
    // Same table and columns under another name. If the open looked for its index by name it would
    // add a second one and change the file.
    ASSERT_EQ(Sqlite3(renamed,
                      "DROP INDEX \"_dao_ix_AlarmData_AlarmInfoIndex\"; CREATE INDEX \"images\" ON "
                      "AlarmData(AlarmInfoIndex, ImageNumber);",
                      true),
              "");
    for (const auto& file : {whole, renamed}) {
        SCOPED_TRACE(file.filename().string());
        const std::string before = Sha256(file);
        Alarms a;
        ASSERT_EQ(a.Open(file.string()), 0);
        Must(a.db.CloseDatabase());
        EXPECT_EQ(Sha256(file), before);
    }
    // This fixture has none of the three indexes, so the open has to add them.
    const auto bare = CopyFixture(folder, "alarm-log", "bare.mdb");
    {
        Alarms a;
        ASSERT_EQ(a.Open(bare.string()), 0);
    }
    EXPECT_EQ(
        Sqlite3(bare, "SELECT name FROM sqlite_master WHERE name LIKE '_dao_ix_%' ORDER BY 1"),
        "_dao_ix_AlarmData_AlarmInfoIndex\n_dao_ix_AlarmInfo_AlarmGroup\n"
        "_dao_ix_AlarmInfo_UnitStatusIndex\n");
    // The alarm row comes first and the image number second, the order in which a walk looks up
    // one alarm's images.
    EXPECT_EQ(Sqlite3(bare, "PRAGMA index_info(_dao_ix_AlarmData_AlarmInfoIndex)"),
              "0|0|AlarmInfoIndex\n1|1|ImageNumber\n");
}

// Each refusal keeps its reason for the caller's message: the first bytes' sentence, or the kind.
TEST(clsAlmDBAccess, ARefusedFileLeavesItsReason) {
    ScopedTempDir folder;
    const auto jet = folder / "jet.mdb";
    {
        std::string bytes("\x00\x01\x00\x00", 4);
        bytes += "Standard Jet DB";
        bytes += std::string(2048 - bytes.size(), '\0');
        std::ofstream(jet, std::ios::binary) << bytes;
    }
    const auto other = CopyFixture(folder, "other-app", "other.mdb");
    const auto recording = CopyFixture(folder, "rdb-3rows", "recording.mdb");
    // The three reasons differ by how far the file gets: a foreign format, an SQLite file of
    // another program, and a file of this program that is not an alarm database.
    const std::vector<std::pair<fs::path, std::string>> cases = {
        {jet, "'" + jet.string() +
                  "' is a database in an older format (Jet), which this version cannot read. "
                  "See README, \"Older database files\"."},
        {other, "'" + other.string() +
                    "' is an SQLite database, but not one written by this "
                    "program."},
        {recording, "'" + recording.string() + "' is not an alarm database."},
    };
    for (const auto& [file, reason] : cases) {
        SCOPED_TRACE(file.filename().string());
        Alarms a;
        EXPECT_NE(a.Open(file.string()), 0);
        EXPECT_EQ(a.openFailure, reason);
        EXPECT_TRUE(a.messages.empty());
    }
    Alarms a;
    ASSERT_EQ(a.Open(CopyFixture(folder, "alarm-log", "log.mdb").string()), 0);
    EXPECT_EQ(a.openFailure, "");
    // An IPv6 caller's address is longer than its 30-character field: refused whole.
    AlarmInfoEntry entry = Entry();
    // The address has 39 characters where the field takes 30. It is not cut short, because a part
    // of an address would be stored as if it were whole.
    entry.phoneIP = "2001:0db8:85a3:0000:0000:8a2e:0370:7334";
    int32_t group = 0, index = -1;
    EXPECT_EQ(a.AddAlarmInfo(entry, true, group, index, 0), 1);
    EXPECT_EQ(index, -1);
    ASSERT_EQ(a.messages.size(), 1u);
    EXPECT_EQ(a.messages[0],
              "AddAlarmInfoToDatabase: Text too long for field 'PhoneIP' (at most 30 characters).");
}

// A new file is synced once, whole, before its rename; after it, every image is synced as its
// commit ends.
TEST(clsAlmDBAccess, ANewFileIsSyncedOnceAndEachImageAtItsCommit) {
    ScopedTempDir folder;
    const auto file = folder / "new.mdb";
    Alarms a;
    {
        // Set up without faults, this object just counts the system calls made while it exists.
        mor::win::ScopedSysCallFaults count{};
        ASSERT_EQ(a.Create(file.string()), 0);
        EXPECT_EQ(count.Calls(mor::win::SysCall::Fdatasync), 1);
    }
    ASSERT_EQ(a.Open(file.string()), 0);
    int32_t group = 0, index = 0;
    ASSERT_EQ(a.AddAlarmInfo(Entry(), true, group, index, 0), 0);
    const std::vector<uint8_t> image(2000, 0x5A);
    for (int32_t number = 0; number < 3; ++number) {
        // A new counter for each image, so a sync of one image cannot stand in for that of
        // another.
        mor::win::ScopedSysCallFaults count{};
        ASSERT_EQ(a.AddAlarmData({.image = image, .imageNumber = number, .alarmInfoIndex = index}),
                  0);
        // Either kind of sync will do, and more than one is allowed; what matters is that none of
        // the images goes without.
        EXPECT_GE(count.Calls(mor::win::SysCall::Fdatasync) + count.Calls(mor::win::SysCall::Fsync),
                  1)
            << "image " << number;
    }
    Must(a.db.CloseDatabase());
    // The mode is read by a new connection after the close. "delete" shows that the closed file is
    // not left in write-ahead mode, and the 3 that its rows are in the file.
    EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM AlarmData; PRAGMA journal_mode"), "3\ndelete\n");
}
