// The recording database's class on real files: creating, recording, reading with wrap-around,
// camera moves, positions and the nearest time.
#include "DaoTestSupport.h"
#include "DatabaseRecorder.h"

#include "platform/win/SysCalls.h"
#include "readerctl/core/SearchWindows.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UnitTimeText.h"
#include "readerctl/database/clsDBAccess.h"

#include <cerrno>

using namespace daotest;
using mor::readerctl::clsDBAccess;
using mor::readerctl::SearchStopRequested;
using mor::readerctl::StreamRecord;
namespace fs = std::filesystem;

namespace {

// A class object whose message boxes and log lines are kept.
struct Recorder : DatabaseRecorder<clsDBAccess, StreamRecord> {
    // A shorthand for the tests that care only about the order of reads: they tell records apart
    // by the stored time and leave the rest of the record unlooked at.
    uint32_t NextTime() { return Next().time; }
    uint32_t PreviousTime() { return Previous().time; }
};

// The file is read back with the sqlite3 tool and not through the class, so a mistake the class
// made alike in writing and in reading would still show. The comparisons are exact text, so a
// changed column type, a changed order of tables or a changed default fails here.
TEST(clsDBAccess, NewFileHasItsPropertiesAndEmptyTables) {
    ScopedTempDir folder;
    Recorder r;
    // An empty name is refused quietly: the caller gets 1, the same result as for other failures,
    // but no message box is shown.
    EXPECT_EQ(r.db.CreateNewDatabase(""), 1);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_TRUE(folder.Entries().empty());
    const auto file = folder / "a.rdb";
    ASSERT_EQ(r.db.CreateNewDatabase(file.string()), 0);
    // The new file stands alone once the call returns: a journal or a temporary file left beside
    // it would show up in this list.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"a.rdb"});
    // The tool's .schema command adds IF NOT EXISTS to tables whose names were quoted when
    // created, so those words need not be in the class's own statements. The sqlite_sequence table
    // is made by SQLite itself when the first AUTOINCREMENT table appears, which is why it follows
    // RecordStream.
    EXPECT_EQ(Sqlite3(file, ".schema"),
              "CREATE TABLE IF NOT EXISTS \"_dao_meta\"(\"key\" TEXT PRIMARY KEY, \"value\");\n"
              "CREATE TABLE IF NOT EXISTS \"_dao_properties\"(\"name\" TEXT PRIMARY KEY COLLATE "
              "NOCASE, \"type\" INTEGER NOT NULL, \"value\", \"ordinal\" INTEGER NOT NULL "
              "UNIQUE);\n"
              "CREATE TABLE IF NOT EXISTS \"_dao_field_props\"(\"table_name\" TEXT NOT NULL "
              "COLLATE NOCASE, \"field_name\" TEXT NOT NULL COLLATE NOCASE, "
              "\"allow_zero_length\" INTEGER NOT NULL DEFAULT 0, \"required\" INTEGER NOT NULL "
              "DEFAULT 0, \"unsigned32\" INTEGER NOT NULL DEFAULT 0, "
              "PRIMARY KEY(\"table_name\",\"field_name\"));\n"
              "CREATE TABLE IF NOT EXISTS \"RecordStream\"(\"Time\" LONG, \"Flags\" BYTE, "
              "\"Camera Number\" LONG, \"Camera Titles Index\" LONG, \"Serial Text\" LONGBINARY, "
              "\"Image Data\" LONGBINARY, \"_dao_row\" INTEGER PRIMARY KEY AUTOINCREMENT);\n"
              "CREATE TABLE sqlite_sequence(name,seq);\n"
              "CREATE INDEX \"_dao_keys_RecordStream\" ON \"RecordStream\"(\"_dao_row\");\n"
              "CREATE TABLE IF NOT EXISTS \"Camera Titles\"(\"Index\" INTEGER PRIMARY KEY "
              "AUTOINCREMENT, \"Camera Title Data\" LONGBINARY);\n"
              "CREATE INDEX \"CTIndex\" ON \"Camera Titles\"(\"Index\");\n");
    // The creation time differs on each run, so the query puts the word now in place of the value
    // of the property of type 8. The ordinal column gives back the order in which the properties
    // are kept.
    EXPECT_EQ(Sqlite3(file, "SELECT name, type, CASE type WHEN 8 THEN 'now' ELSE value END "
                            "FROM _dao_properties ORDER BY ordinal"),
              "Version Number|10|1.1\nVideo Format|2|0\nTime of Creation|8|now\n");
    EXPECT_EQ(r.Open(file, false), 0);
    StreamRecord record;
    // A new file has tables but no rows, and a read then returns 1 without reporting a play
    // percentage.
    EXPECT_EQ(r.db.GetNextRecordFromDatabase(record), 1) << "no records";
    EXPECT_TRUE(r.percents.empty());
}

TEST(clsDBAccess, CreatingOverAFileReplacesItOrLeavesItWhole) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rdb-3rows", "a.rdb");
    Recorder r;
    // The fixture comes with records, so the count of 0 below proves that the file was replaced
    // and not merely opened or added to.
    ASSERT_EQ(r.db.CreateNewDatabase(file.string()), 0);
    EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM RecordStream"), "0\n");

    const auto kept = CopyFixture(folder, "rdb-3rows", "b.rdb");
    // The hash is taken once, before five attempts that must fail: one while the file is in use,
    // three with a failing system call and one on a read-only file. It is compared after the last
    // of them, so damage by any one is caught.
    const std::string before = Sha256(kept);
    {
        // In use by a player.
        auto player = Must(dao::OpenDatabase(kept, {.exclusive = true, .readOnly = true}));
        // The player lives only to the end of this block. The attempts after it therefore fail for
        // their own reasons and not because the file is still held.
        EXPECT_EQ(r.db.CreateNewDatabase(kept.string()), 1);
    }
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], "'" + kept.string() + "' is in use.");
    {
        // A write mid-way, the one sync of the new file before its rename, or the rename
        // failing.
        struct Plan {
            mor::win::SysCall call;
            // Which call of that kind fails, counted from 1: with Pwrite and 3, two writes succeed
            // first and the third fails.
            int nth;
        };
        for (const Plan plan :
             {Plan{mor::win::SysCall::Pwrite, 3}, Plan{mor::win::SysCall::Rename, 1},
              Plan{mor::win::SysCall::Fdatasync, 1}}) {
            // The faults end with each turn of the loop, so one plan cannot reach into the next.
            // ENOSPC is the system's error for a full disk.
            mor::win::ScopedSysCallFaults faults{{plan.call, plan.nth, ENOSPC, -1, 0}};
            EXPECT_EQ(r.db.CreateNewDatabase(kept.string()), 1);
            // Without this check the result 1 could have come from some other cause, with the
            // planned call not reached at all.
            EXPECT_GT(faults.Fired(), 0);
        }
    }
    // A rename over a file needs write permission on the folder, not on the file, so the file
    // system alone would not stop the replacement. The refusal has to come from the class. The
    // mobile unit's class behaves otherwise and replaces a read-only file.
    fs::permissions(kept, fs::perms(0444));
    EXPECT_EQ(r.db.CreateNewDatabase(kept.string()), 1);
    EXPECT_EQ(r.messages.back(), "'" + kept.string() + "' is read-only.");
    EXPECT_EQ(Sha256(kept), before) << "the old file byte for byte";
    // Five failed attempts have left nothing behind: a half-written new file under a temporary
    // name would be listed here.
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"a.rdb", "b.rdb"}));
}

// A new file is synced once, whole, before its rename; after it every image row is synced as its
// commit ends.
TEST(clsDBAccess, ANewFileIsSyncedOnceAndEachImageAtItsCommit) {
    ScopedTempDir folder;
    const auto file = folder / "rec.rdb";
    Recorder r;
    {
        // With no fault given, the object changes nothing and serves to count system calls while
        // its block lasts.
        mor::win::ScopedSysCallFaults count{};
        ASSERT_EQ(r.db.CreateNewDatabase(file.string()), 0);
        EXPECT_EQ(count.Calls(mor::win::SysCall::Fdatasync), 1);
    }
    ASSERT_EQ(r.Open(file, false), 0);
    const std::vector<uint8_t> image(3000, 0x5A), none;
    for (uint32_t time = 100; time < 103; ++time) {
        // The counter is made anew for each row, so a sync made for an earlier row cannot pass for
        // one made for this row.
        mor::win::ScopedSysCallFaults count{};
        ASSERT_EQ(r.db.AddToDatabase(time, 0, 1, none, image), 0);
        // Either kind of sync will do, and more than one is allowed, since a single SQLite commit
        // may sync the journal as well as the database. The rule is the lower bound: no row is
        // reported as stored without a sync.
        EXPECT_GE(count.Calls(mor::win::SysCall::Fdatasync) + count.Calls(mor::win::SysCall::Fsync),
                  1)
            << "row at " << time;
    }
    Must(r.db.CloseDatabase());
    // The journal mode is asked from outside after closing. SQLite keeps write-ahead logging as a
    // setting in the file itself, so a file left in that mode would answer wal here.
    EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM RecordStream; PRAGMA journal_mode"),
              "3\ndelete\n");
}

TEST(clsDBAccess, RecordingTitlesAndImages) {
    ScopedTempDir folder;
    const auto file = folder / "rec.rdb";
    Recorder r;
    ASSERT_EQ(r.db.CreateNewDatabase(file.string()), 0);
    ASSERT_EQ(r.Open(file, false), 0);
    // Three forms of serial text are written: nothing at all, a single 0 byte, and the letter A in
    // UTF-16 with its low byte first.
    const std::vector<uint8_t> image{1, 2, 3}, none, zero{0}, text{'A', 0};
    // This row is written before any titles block exists, yet it is stored with titles index 1,
    // the index the first block then gets. The three rows end up with 1, 1 and 2, as the query
    // further down shows.
    EXPECT_EQ(r.db.AddToDatabase(100, 0x40, 2, none, image), 0);
    EXPECT_EQ(r.db.AddCameraTitles(std::vector<uint8_t>{0x11}), 0);
    EXPECT_EQ(r.db.CurrentTitlesIndex(), 1);
    // The time is above 2147483647, the largest signed 32-bit number. Taken as signed it would
    // turn into -1294967296, so the stored and the read value are both checked.
    EXPECT_EQ(r.db.AddToDatabase(3000000000u, 0x80, 3, zero, image), 0);
    EXPECT_EQ(r.db.AddCameraTitles(std::vector<uint8_t>{0x22}), 0);
    EXPECT_EQ(r.db.CurrentTitlesIndex(), 2);
    EXPECT_EQ(r.db.AddToDatabase(300, 0xC0, 4, text, image), 0);
    EXPECT_EQ(r.db.SetDatabaseProperty("Video Format", "1"), 0);
    EXPECT_EQ(r.db.ImageBytesTotal(), 6);
    Must(r.db.CloseDatabase());
    // The hex function gives an empty string for Null, so the first row shows nothing between its
    // two bars while the single 0 byte of the second row shows as 00. The file tells the two apart
    // even though reading gives empty text for both.
    EXPECT_EQ(Sqlite3(file, "SELECT Time, Flags, \"Camera Number\", \"Camera Titles Index\", "
                            "hex(\"Serial Text\"), hex(\"Image Data\") FROM RecordStream"),
              "100|64|2|1||010203\n3000000000|128|3|1|00|010203\n300|192|4|2|4100|010203\n");

    Recorder play;
    ASSERT_EQ(play.Open(file), 0);
    // The list starts with a value that is in neither block, so the first call must really replace
    // it. The call for the missing index 7 must then leave the last good block in place.
    std::vector<uint8_t> titles{9};
    EXPECT_EQ(play.db.GetCameraTitles(2, titles), 0);
    EXPECT_EQ(titles, std::vector<uint8_t>{0x22});
    EXPECT_EQ(play.db.GetCameraTitles(7, titles), 1);
    EXPECT_EQ(titles, std::vector<uint8_t>{0x22}) << "left as it was";
    StreamRecord record;
    ASSERT_EQ(play.db.GetNextRecordFromDatabase(record), 0);
    EXPECT_TRUE(record.serialText.empty()) << "Null";
    ASSERT_EQ(play.db.GetNextRecordFromDatabase(record), 0);
    EXPECT_EQ(record.time, 3000000000u) << "times past 2^31 read as they were stored";
    EXPECT_TRUE(record.serialText.empty()) << "the single byte 0";
    ASSERT_EQ(play.db.GetNextRecordFromDatabase(record), 0);
    EXPECT_EQ(record.serialText, text);
    EXPECT_EQ(record.ctIndex, 2);
}

TEST(clsDBAccess, ReadsCycleAndPassOverRowsWithoutAnImage) {
    ScopedTempDir folder;
    Recorder r;
    ASSERT_EQ(r.Open(CopyFixture(folder, "rdb-3rows", "x.rdb")), 0);
    // r2's image is Null: it is passed over, logged, and play goes on.
    EXPECT_EQ(r.NextTime(), 100u);
    // Two rows have images, those of times 100 and 200, so the expected reads alternate between
    // them whichever way they go. The row without an image gives no result of its own and does not
    // end play.
    EXPECT_EQ(r.PreviousTime(), 200u) << "previous right after the first next";
    EXPECT_EQ(r.NextTime(), 100u);
    EXPECT_EQ(r.NextTime(), 200u);
    EXPECT_EQ(r.NextTime(), 100u);
    EXPECT_FALSE(r.logLines.empty());
    EXPECT_NE(r.logLines[0].find("no readable image"), std::string::npos);
    // Five reads gave five percentages. Passing over the unreadable row reports none of its own.
    EXPECT_EQ(r.percents.size(), 5u);
    StreamRecord record;
    // The read before this one gave the record of time 100, so this one gives the record of time
    // 200, whose image is the large one.
    r.db.GetNextRecordFromDatabase(record);
    EXPECT_EQ(record.imageData.size(), 250000u) << "read whole, not cut at 200,000 bytes";

    // Told once while the file is open, however often play passes the row; again once it is
    // opened anew.
    EXPECT_EQ(r.logLines.size(), 1u);
    Must(r.db.CloseDatabase());
    ASSERT_EQ(r.Open(folder / "x.rdb"), 0);
    EXPECT_EQ(r.NextTime(), 100u);
    EXPECT_EQ(r.NextTime(), 200u);
    EXPECT_EQ(r.NextTime(), 100u);
    // One line comes from the first opening and one from the second. The note of rows already told
    // about lasts as long as the file stays open.
    EXPECT_EQ(r.logLines.size(), 2u);

    ScopedTempDir other;
    const auto blank = CopyFixture(other, "rdb-3rows", "blank.rdb");
    Sqlite3(blank, "UPDATE RecordStream SET \"Image Data\" = NULL", true);
    Recorder none;
    ASSERT_EQ(none.Open(blank), 0);
    // With no image in any row, passing over rows must stop by itself after going round, or the
    // read would not return. The caller gets 1, the same result as for an empty table.
    EXPECT_EQ(none.db.GetNextRecordFromDatabase(record), 1) << "no readable row ends play";
    EXPECT_EQ(none.db.GetPreviousRecordFromDatabase(record), 1);
}

// A mobile unit's recording named ".rdb" is not played as a recorder's, in either mode: it is
// refused with its reason, left as it was.
TEST(clsDBAccess, AMobileUnitsRecordingIsRefusedWhateverItsName) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rqb-call", "renamed.rdb");
    const std::string before = Sha256(file);
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "play" : "record");
        Recorder r;
        // The number is the one that a file in the older format gets too, so the message text is
        // what tells the two refusals apart.
        EXPECT_EQ(r.Open(file, readOnly), 3343);
        EXPECT_EQ(r.messages, std::vector<std::string>{"Error: '" + file.string() +
                                                       "' is a mobile unit's recording, not a "
                                                       "recorder's."});
        EXPECT_EQ(Sha256(file), before);
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"renamed.rdb"});
    }
}

TEST(clsDBAccess, CameraMovesLookElevenRecords) {
    ScopedTempDir folder;
    Recorder r;
    ASSERT_EQ(r.Open(CopyFixture(folder, "rdb-1000", "x.rdb")), 0);
    // The file has 1000 rows, so 10.1 percent lands on row 101.
    r.db.SetPlayPosition(10.1f); // row 101
    int32_t camera = -1;
    ASSERT_EQ(Must(r.db.CameraNumberPeek(camera)), 0);
    EXPECT_EQ(camera, 101 % 16);
    // The row stood on is the first look. Eleven looks cover rows 101 to 111, and camera 20 is at
    // row 112, one beyond the limit. The move gives 1 but does not go back: it stays on row 112,
    // so the peek below shows camera 20 after all.
    EXPECT_EQ(Must(r.db.MoveToNextCamera(20)), 1) << "the match is the 12th look";
    EXPECT_EQ(Must(r.db.CameraNumberPeek(camera)), 0);
    EXPECT_EQ(camera, 20) << "left 11 records further on, at row 112";
    r.db.SetPlayPosition(20.1f); // row 201
    // From row 201 the tenth look is at row 210, within the limit. Going back from there, eleven
    // looks reach down to row 200, far short of the camera 20 at row 112.
    EXPECT_EQ(Must(r.db.MoveToNextCamera(21)), 0) << "the 10th look";
    EXPECT_EQ(Must(r.db.MoveToPreviousCamera(20)), 1);
}

TEST(clsDBAccess, PlayPercentages) {
    ScopedTempDir folder;
    Recorder r;
    ASSERT_EQ(r.Open(CopyFixture(folder, "rdb-1000", "x.rdb")), 0);
    struct Case {
        int32_t value;
        uint32_t time;
    };
    // The values run from 0 to 65535. The middle one, 32767, is just under half of the range and
    // must still give time 1500, and the top value must give 1999 and not wrap round to the first
    // record.
    for (const Case c : {Case{0, 1000}, Case{32767, 1500}, Case{65535, 1999}}) {
        r.db.SetPlayPercentage(c.value);
        EXPECT_EQ(r.NextTime(), c.time) << c.value;
    }
    // Each change of position announces play once. The reads between them add nothing to this
    // count.
    EXPECT_EQ(r.filePlays, 3);
}

TEST(clsDBAccess, GotoTimeSearchTakesTheLastOfTheNearest) {
    struct Case {
        uint32_t time;
        uint32_t found;
    };
    using Form = clsDBAccess::TimeSearchForm;
    // Both ways of searching must agree on the same cases. For 160 the distances are 60 to time
    // 100 and 40 to time 200, so 200 wins. For 250 both 200 and 300 are 50 away, and the later
    // record is taken. The largest 32-bit time must find 3000000000, which a signed comparison
    // would put below zero.
    for (const Form form : {Form::Walk, Form::Query})
        for (const Case c :
             {Case{0, 100}, Case{100, 100}, Case{160, 200}, Case{200, 200}, Case{250, 300},
              Case{3000000000u, 3000000000u}, Case{4294967295u, 3000000000u}}) {
            SCOPED_TRACE(std::string(form == Form::Walk ? "walk " : "query ") +
                         std::to_string(c.time));
            // Each case gets a fresh copy, because the file is opened for writing and a delete is
            // tried on it.
            ScopedTempDir folder;
            const auto file = CopyFixture(folder, "rdb-times", "t.rdb");
            Recorder r;
            r.db.SetTimeSearchFormForTests(form);
            ASSERT_EQ(r.Open(file, false), 0);
            EXPECT_FALSE(r.db.GotoTimeSearch(c.time).has_value());
            EXPECT_EQ(r.filePlays, 1);
            // Past the last record: a delete right after deletes nothing.
            auto deleted = r.db.DeleteCurrentRecord();
            // The found place is kept apart from the place of the recordset itself. The delete
            // fails with 3021, the DAO number for no current record, and yet the next read gives
            // the found record.
            ASSERT_FALSE(deleted.ok());
            EXPECT_EQ(deleted.error().number, 3021);
            StreamRecord record;
            ASSERT_EQ(r.db.GetNextRecordFromDatabase(record), 0);
            EXPECT_EQ(record.time, c.found);
            if (c.time == 160 || c.time == 200) {
                EXPECT_EQ(record.cameraNumber, 2) << "the third record, the later of the two 200s";
            }
            Must(r.db.CloseDatabase());
            EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM RecordStream"), "5\n");
        }
}

// No form of search is set here, so this covers the way the class takes by itself for a file
// opened read-only. The results have to be the same as in the test above.
TEST(clsDBAccess, APlayedFileIsSearchedByTimeInOneQuery) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rdb-times", "t.rdb");
    Recorder r;
    ASSERT_EQ(r.Open(file, true), 0);
    for (const auto& [time, found] : {std::pair<uint32_t, uint32_t>{160, 200},
                                      {200, 200},
                                      {100, 100},
                                      {4294967295u, 3000000000u}}) {
        SCOPED_TRACE(time);
        EXPECT_FALSE(r.db.GotoTimeSearch(time).has_value());
        StreamRecord record;
        ASSERT_EQ(r.db.GetNextRecordFromDatabase(record), 0);
        EXPECT_EQ(record.time, found);
        if (time == 160 || time == 200) {
            EXPECT_EQ(record.cameraNumber, 2) << "the later of the two 200s";
        }
    }
}

TEST(clsDBAccess, DeleteTakesTheCurrentRecordAndStartsOver) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rdb-times", "t.rdb");
    Recorder r;
    ASSERT_EQ(r.Open(file, false), 0);
    // A read leaves the recordset on the record after the one it returned. A delete therefore
    // takes the record that would come next, not the one last shown.
    EXPECT_EQ(r.NextTime(), 100u);
    EXPECT_EQ(r.NextTime(), 200u);
    // The recordset stands on the third record after two reads.
    Must(r.db.DeleteCurrentRecord());
    EXPECT_EQ(r.NextTime(), 100u) << "the next read starts at the first record";
    Must(r.db.CloseDatabase());
    // Two records share the time 200, so the camera numbers are used to tell which one went:
    // camera 2, the third record.
    EXPECT_EQ(Sqlite3(file, "SELECT group_concat(\"Camera Number\") FROM RecordStream"),
              "0,1,3,4\n");
}

TEST(clsDBAccess, OpenFailuresShowTheEnginesText) {
    ScopedTempDir folder;
    Recorder r;
    EXPECT_EQ(r.Open(folder / "none.rdb"), 3024);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], "Error: File '" + (folder / "none.rdb").string() + "' not found.");
    // The length is given because the text begins with a 0 byte, at which a plain C string would
    // end. The four leading bytes and the 15 letters of the name make 19.
    WriteBytes(folder / "old.rdb", std::string("\x00\x01\x00\x00Standard Jet DB", 19));
    EXPECT_EQ(r.Open(folder / "old.rdb"), 3343);
    EXPECT_NE(r.messages.back().find("older format (Jet)"), std::string::npos);
    EXPECT_FALSE(r.db.IsOpen());
}

} // namespace

namespace {

// A results window without a screen: it keeps what the search hands over so that the tests can
// look at it. Selecting the first item calls the handler just as a click would, which lets a test
// follow a search through to play.
struct FakeResults : mor::readerctl::FileSearchResults {
    struct Hit {
        std::string time;
        int32_t camera;
        std::string type, text;
        int32_t id;
    };
    std::vector<Hit> hits;
    std::string owner;
    bool shown = false;
    std::function<void(int32_t)> clicked;
    // The list holds the hits of the latest search, since a new one begins by emptying it.
    void ClearList() override { hits.clear(); }
    void InitRDB() override {}
    void SetParent(const std::string& name) override { owner = name; }
    void AddItem(const std::string& time, int32_t camera, const std::string& type,
                 const std::string& text, int32_t id) override {
        hits.push_back({time, camera, type, text, id});
    }
    void Show() override { shown = true; }
    // An empty list or a missing handler makes this do nothing, so a search without hits does not
    // start play.
    void SelectFirstItem() override {
        if (!hits.empty() && clicked) {
            clicked(hits[0].id);
        }
    }
};

// A recording of four rows: kinds 0 to 3 by their flags, texts "VOID", none, "void", "A".
struct SearchFixture {
    ScopedTempDir folder;
    Recorder r;
    // Points into the window that the class owns, and is null until the first search has made one.
    // Ids reads through it unchecked, so call that after a search that got as far as its window.
    FakeResults* results = nullptr;
    std::vector<std::string> events;
    std::vector<int16_t> progress;
    SearchFixture() {
        const auto file = folder / "s.rdb";
        EXPECT_EQ(r.db.CreateNewDatabase(file.string()), 0);
        EXPECT_EQ(r.Open(file, false), 0);
        // Puts a 0 byte after each character, which is right for plain ASCII text, all that these
        // rows use.
        auto utf16 = [](const std::string& text) {
            std::vector<uint8_t> bytes;
            for (const char c : text) {
                bytes.push_back(uint8_t(c));
                bytes.push_back(0);
            }
            return bytes;
        };
        const std::vector<uint8_t> image{1};
        EXPECT_EQ(r.db.AddToDatabase(100, 0x00, 0, utf16("VOID"), image), 0);
        // The kind is in the top two bits of the flags: 0x00, 0x40, 0x80 and 0xC0 give 0, 1, 2 and
        // 3. The single 0 byte stands for a row without text.
        EXPECT_EQ(r.db.AddToDatabase(200, 0x40, 1, std::vector<uint8_t>{0}, image), 0);
        EXPECT_EQ(r.db.AddToDatabase(300, 0x80, 2, utf16("void"), image), 0);
        EXPECT_EQ(r.db.AddToDatabase(400, 0xC0, 3, utf16("A"), image), 0);
        fs::create_directories(folder / "app");
        r.db.SetSearchFolder((folder / "app").string());
        // The handlers capture this fixture by its address, so it must stay where it was made. The
        // click handler drops the result of ItemClicked, so a failure there shows only in what the
        // tests check afterwards.
        r.db.MakeResultsWindow = [this] {
            auto window = std::make_unique<FakeResults>();
            results = window.get();
            window->clicked = [this](int32_t id) { (void)r.db.ItemClicked(id); };
            return window;
        };
        r.db.StartAdSearch = [this] { events.push_back("start"); };
        r.db.StopAdSearch = [this] { events.push_back("stop"); };
        r.db.UpdateSearch = [this](int16_t percent) { progress.push_back(percent); };
    }
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> ids;
        for (const auto& hit : results->hits) {
            ids.push_back(hit.id);
        }
        return ids;
    }
    // The search folder is apart from the recording's own folder, so whatever is listed here was
    // left by a search.
    std::vector<std::string> Copies() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder / "app")) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
};

// The upper bound is the largest unsigned 32-bit number, so the range shuts out no stored time.
const char* kAllRows = "Select * from RecordStream where (Time >= 0 and time<=4294967295)";

TEST(clsDBAccessSearch, FiltersByTextKindOrNothing) {
    struct Case {
        const char* name;
        mor::readerctl::RecordSearchSettings settings;
        std::vector<int32_t> ids;
    };
    // The ids are places in the table counted from 0. The star leaves out row 1, whose text is the
    // single 0 byte, and VOID finds row 0 but not the void of row 2.
    for (const Case& c : {Case{"StarListsRowsWithText", {"*"}, {0, 2, 3}},
                          Case{"TextIsCaseSensitive", {"VOID"}, {0}},
                          Case{"EventMasksListKindThree", {"", 0, 1, 0, 0}, {3}},
                          Case{"AlarmMasksListKindOne", {"", 0, 0, 4, 0}, {1}},
                          Case{"NoFilterListsEveryRow", {}, {0, 1, 2, 3}}}) {
        SCOPED_TRACE(c.name);
        SearchFixture s;
        Must(s.r.db.Search(kAllRows, c.settings));
        EXPECT_EQ(s.Ids(), c.ids);
        EXPECT_EQ(s.events, (std::vector<std::string>{"start", "stop"}));
        // Progress counts rows looked at, not hits: four rows give steps of 25 even where a single
        // row matches.
        EXPECT_EQ(s.progress, (std::vector<int16_t>{25, 50, 75, 100}));
        EXPECT_TRUE(s.results->shown);
        EXPECT_EQ(s.results->owner, "AdSearch");
        EXPECT_TRUE(s.Copies().empty()) << "the search copy is gone";
    }
}

TEST(clsDBAccessSearch, HitsCarryTheirTextsAndTheFirstIsPlayed) {
    SearchFixture s;
    const std::string query = "Select * from RecordStream where ( [Camera Number] = 2 or "
                              "[Camera Number] = 3 ) and ( Time >= 100 and time<=400)";
    Must(s.r.db.Search(query, {}));
    ASSERT_EQ(s.results->hits.size(), 2u);
    EXPECT_EQ(s.results->hits[0].type, "Motion");
    EXPECT_EQ(s.results->hits[0].text, "void");
    EXPECT_EQ(s.results->hits[0].camera, 2);
    EXPECT_EQ(s.results->hits[1].type, "Event");
    EXPECT_EQ(s.results->hits[0].time, mor::readerctl::GeneralDateText(300));
    // Showing the hits selects the first one, the fake window calls ItemClicked with id 2, and the
    // next read therefore gives the record of time 300.
    EXPECT_EQ(s.r.filePlays, 1) << "the first hit is played";
    StreamRecord record;
    ASSERT_EQ(s.r.db.GetNextRecordFromDatabase(record), 0);
    EXPECT_EQ(record.time, 300u);
    Must(s.r.db.ItemClicked(0));
    ASSERT_EQ(s.r.db.GetNextRecordFromDatabase(record), 0);
    EXPECT_EQ(record.time, 100u) << "id 0 is the first record of the table";
    // Four rows have ids 0 to 3, so 4 is the first one out of range.
    EXPECT_FALSE(s.r.db.ItemClicked(4).ok()) << "an id beyond the table";
}

TEST(clsDBAccessSearch, NoRowsCancelAndFailuresLeaveNoCopy) {
    SearchFixture s;
    Must(s.r.db.Search("Select * from RecordStream where (Time >= 1000)", {}));
    EXPECT_EQ(s.r.messages.back(), "No records found");
    // Without rows the search ends with its message before the start event, so no progress window
    // would open. A query that fails goes to the caller as an error, also before any event.
    EXPECT_TRUE(s.events.empty());
    EXPECT_FALSE(s.r.db.Search("Select * from Nowhere", {}).ok()) << "to the caller";
    EXPECT_TRUE(s.events.empty());

    // Cancelled from the progress window after the second row; the hits so far stay.
    s.r.db.YieldToMessages = [&] {
        // The flag is raised after the second row has been reported, as a press of Cancel would do
        // while messages are handled. The hits therefore end at ids 0 and 1.
        if (s.progress.size() == 2) {
            SearchStopRequested() = true;
        }
        // Handlers run in the middle of the search, so they can ask for another one. The single
        // start and stop below prove that the inner calls did not begin a search of their own.
        EXPECT_TRUE(s.r.db.Search(kAllRows, {}).ok()) << "entered again: returns at once";
    };
    Must(s.r.db.Search(kAllRows, {}));
    EXPECT_EQ(s.events, (std::vector<std::string>{"start", "stop"}));
    EXPECT_FALSE(s.results->shown);
    EXPECT_EQ(s.Ids(), (std::vector<int32_t>{0, 1}));
    // The search takes the flag down again before it returns.
    EXPECT_FALSE(SearchStopRequested());
    EXPECT_TRUE(s.Copies().empty());

    // A Cancel left standing from before (the raw-file scan's progress window shares the flag)
    // does not stop the next search.
    s.events.clear();
    s.r.db.YieldToMessages = [] {};
    SearchStopRequested() = true;
    Must(s.r.db.Search(kAllRows, {}));
    EXPECT_EQ(s.Ids().size(), 4u);

    // The recording closed by a handler while the search yields.
    s.events.clear();
    // Closing takes the recording away from under the running search. It must then end quietly,
    // still raise its stop event and remove its copy.
    s.r.db.YieldToMessages = [&] { (void)s.r.db.CloseDatabase(); };
    Must(s.r.db.Search(kAllRows, {}));
    EXPECT_EQ(s.events, (std::vector<std::string>{"start", "stop"}));
    EXPECT_TRUE(s.Copies().empty());
}

TEST(clsDBAccessSearch, TheQueryBuilderTextVerbatimAndBoundGiveTheSameHits) {
    std::vector<int32_t> verbatim, bound;
    {
        SearchFixture s;
        Must(s.r.db.Search("Select * from RecordStream where ( [Camera Number] = 0 or [Camera "
                           "Number] = 3 ) and ( Time >= 100 and time<=400)",
                           {}));
        verbatim = s.Ids();
    }
    {
        SearchFixture s;
        // The values go to the question marks in order: cameras 0 and 3, then times 100 and 400.
        // Each form has a fixture of its own, so nothing carries over between them.
        const std::vector<dao::Value> values{dao::Value::Long(0), dao::Value::Long(3),
                                             dao::Value::Long(100), dao::Value::Long(400)};
        Must(s.r.db.Search("Select * from RecordStream where ( [Camera Number] = ? or [Camera "
                           "Number] = ? ) and ( Time >= ? and time<=?)",
                           {}, values));
        bound = s.Ids();
    }
    EXPECT_EQ(verbatim, (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(bound, verbatim);
}

TEST(clsDBAccessSearch, NoCopyWithoutAFolder) {
    SearchFixture s;
    s.r.db.SetSearchFolder("");
    Must(s.r.db.Search(kAllRows, {}));
    // The missing folder is noticed after the start event, so the stop event must follow or a
    // progress window would stay up.
    EXPECT_EQ(s.events, (std::vector<std::string>{"start", "stop"}));
    EXPECT_EQ(s.r.messages.back(), "The folder for the search copy is not set.");
    EXPECT_TRUE(s.Copies().empty());
}

} // namespace

namespace {

TEST(clsDBAccessRetailSearch, OneHitPerMatchingLineOrTheWholeText) {
    SearchFixture s;
    std::vector<uint8_t> receipt;
    // The receipt is one text of three lines parted by carriage returns, stored in UTF-16 as the
    // fixture's texts are. It becomes the fifth row, id 4.
    for (const char c : std::string("COFFEE 2.50\rTOTAL 12.50\rtotal due 12.50")) {
        receipt.push_back(uint8_t(c));
        receipt.push_back(0);
    }
    ASSERT_EQ(s.r.db.AddToDatabase(500, 0, 4, receipt, std::vector<uint8_t>{1}), 0);
    std::vector<std::string> retailEvents;
    s.r.db.StartSearch = [&] { retailEvents.push_back("start"); };
    s.r.db.StopSearch = [&] { retailEvents.push_back("stop"); };
    // The criteria live in a table shared by the whole program, so they are cleared before the
    // test and again at its end. Otherwise they would leak into tests that run later.
    auto& search = mor::readerctl::Tables().Search;
    search = {};
    Must(s.r.db.RetailSearch(kAllRows));
    EXPECT_EQ(s.Ids(), (std::vector<int32_t>{0, 2, 3, 4})) << "without criteria: every text once";
    EXPECT_EQ(s.results->hits.back().text, "COFFEE 2.50\rTOTAL 12.50\rtotal due 12.50");
    EXPECT_EQ(s.results->owner, "RetailSearch");

    search.UseStringList = true;
    // The word is found in TOTAL and in total alike, where the event search above tells capitals
    // from small letters. The receipt's two matching lines become two hits, and its coffee line
    // gives none.
    search.SearchStrings[0] = {"total", true};
    Must(s.r.db.RetailSearch(kAllRows));
    ASSERT_EQ(s.results->hits.size(), 2u) << "two of the three lines match";
    EXPECT_EQ(s.results->hits[0].text, "TOTAL 12.50");
    EXPECT_EQ(s.results->hits[1].text, "total due 12.50");
    EXPECT_EQ(s.results->hits[0].type, "Text");
    EXPECT_EQ(retailEvents, (std::vector<std::string>{"start", "stop", "start", "stop"}));
    EXPECT_TRUE(s.events.empty()) << "the event search's own events are not raised";
    // The line being matched is working state of the object and is empty again once the search has
    // ended.
    EXPECT_TRUE(s.r.db.RetailLine.empty());
    EXPECT_TRUE(s.Copies().empty());
    search = {};
}

} // namespace
