// The record file on real files: the four recording methods, images offered by the image
// handler, the image limit, the end of the image budget in the single and multi layouts, title
// rows from the reply dispatch, and the record-database command with its events.
#include "DaoTestSupport.h"
#include "readerctl/DriveRootFixture.h"
#include "readerctl/FakeControlContext.h"

#include "afx/AfxTestSupport.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/win/SysCalls.h"
#include "platform/win/Warning.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/database/RecordFile.h"

#include <cerrno>

using namespace daotest;
using namespace mor::readerctl;
using namespace mor::readerctl::test;
namespace fs = std::filesystem;

namespace {

// Drives a RecordFile against real files in a temporary folder, with a fake control that keeps the
// events and scripted prompts that keep the message texts. Tests offer images and then read the
// file back through the sqlite3 tool, so the assertions rest on what reached the disk.
class RecordFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetLibraryStateForTests();
        mor::afx::test::EnsureQtApp();
        // The lambda looks at budget when it is called, not here, so a test can set a budget in
        // its body and still have it apply to the next database made. The database's own messages
        // go to classMessages, apart from the ones RecordFile shows through prompts.
        record.MakeDatabase = [this] {
            auto db = std::make_unique<clsDBAccess>();
            db->SetPrompt([this](const std::string& text, unsigned, const std::string&) {
                classMessages.push_back(text);
            });
            // Without a budget the database keeps its own limit.
            if (budget) {
                db->SetImageBudgetForTests(*budget);
            }
            return db;
        };
    }
    void TearDown() override {
        // The database's prompt captures this fixture, so the recording is closed while all the
        // members are still alive.
        record.Close_Record_File();
        ResetLibraryStateForTests();
    }

    // Offers one image of 100 bytes: camera c, time 1000 + n, the text when given.
    void Offer(uint8_t camera, bool single = false, std::u16string text = {},
               uint8_t videoStandard = 0) {
        const std::vector<uint8_t> field(100, uint8_t(0x40 + offered));
        UnitImage image;
        image.field = field;
        // The counter also grows for images that are not written. A dropped image therefore leaves
        // a gap in the Time column, which tells the tests which one is missing.
        image.unitTime = 1000 + uint32_t(offered);
        image.flags = 0x40;
        image.camera = camera;
        image.videoStandard = videoStandard;
        image.text = std::move(text);
        ++offered;
        record.RecordImage(image, single);
    }
    // Lists the rows in the order they were stored, with columns parted by bars. The serial text
    // is shown in hex, so its two-byte little-endian characters can be checked: "V" appears as
    // 5600.
    std::string Rows(const fs::path& file) {
        return Sqlite3(file, "SELECT \"Time\", \"Flags\", \"Camera Number\", "
                             "\"Camera Titles Index\", hex(\"Serial Text\"), "
                             "length(\"Image Data\") FROM RecordStream ORDER BY _dao_row");
    }
    std::vector<std::string> Messages() const { return prompts.Texts(); }

    ScopedTempDir folder;
    mor::afx::ScriptedPrompts prompts;
    std::vector<std::string> warnings;
    mor::win::ScopedWarningHandler collect{
        [this](std::string_view t) { warnings.emplace_back(t); }};
    FakeControlContext control;
    std::unique_ptr<clsDBAccess> dbcls;
    // Declared after control and dbcls, which it is built on, so that it is destroyed before them.
    // The unique_ptr is handed over by reference: dbcls stays the fixture's and a second
    // RecordFile can be given the same one.
    RecordFile record{control, dbcls};
    std::optional<int64_t> budget;
    std::vector<std::string> classMessages;
    int offered = 0;
};

// An opened file starts paused. Start_Recording(3) lets three images in, reports the stop with its
// count, and leaves the file open for another start.
TEST_F(RecordFileTest, StartRecordingOfThreeWritesThreeRowsAndStops) {
    const auto file = folder / "three.rdb";
    ASSERT_EQ(record.Open_Record_File(file.string(), false), 0);
    EXPECT_TRUE(record.RecordFileOpen());
    EXPECT_TRUE(record.RecordingPaused());
    // This image takes time 1000, so the first stored row is expected at 1001.
    Offer(0); // paused: not written
    ASSERT_EQ(record.Start_Recording(3), 0);
    EXPECT_TRUE(control.unitLink.Requests().IsSet(RequestFlag::CameraTitles102));
    Offer(1, false, u"VOID\u00e9", 1);
    Offer(2);
    // Two of the three images are in, so no stop may have been reported yet. The event comes with
    // the third image and needs no fourth to set it off.
    EXPECT_TRUE(control.events.Of<row::RecordingStopped>().empty());
    Offer(3);
    EXPECT_EQ(control.events.Of<row::RecordingStopped>(), std::vector<row::RecordingStopped>{{3}});
    Offer(4); // the fourth is not written
    // Flags 64 is the 0x40 that Offer sets, and the text of the first image ends in E900, the
    // accented letter kept as a two-byte character.
    EXPECT_EQ(Rows(file), "1001|64|1|1|56004F0049004400E900|100\n"
                          "1002|64|2|1||100\n"
                          "1003|64|3|1||100\n");
    // The first image of the other video standard marks the file once.
    EXPECT_EQ(Sqlite3(file, "SELECT value FROM _dao_properties WHERE name = 'Video Format'"),
              "1\n");
    EXPECT_TRUE(record.RecordFileOpen());
    // The stop puts the count back to zero, which is why the next stop below reports 5 and not 8.
    EXPECT_EQ(record.RecordedImageCount(), 0);
    // Start again appends to the same file; no limit until Stop_Recording.
    ASSERT_EQ(record.Start_Recording(0), 0);
    for (int i = 0; i < 5; ++i) {
        Offer(5);
    }
    record.Stop_Recording();
    EXPECT_EQ(control.events.Of<row::RecordingStopped>(),
              (std::vector<row::RecordingStopped>{{3}, {5}}));
    // Three rows from the limited recording and five from the open-ended one.
    EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM RecordStream"), "8\n");
    EXPECT_TRUE(Messages().empty());
}

// The result is 0 for an opened file, 1 for a name that is refused or cannot be made, and 2 for a
// file that exists when overwrite is false.
TEST_F(RecordFileTest, OpenRecordFileCases) {
    const auto kept = folder / "kept.rdb";
    {
        clsDBAccess maker;
        ASSERT_EQ(maker.CreateNewDatabase(kept.string()), 0);
    }
    // A mark of its own, so that a file made anew in its place is told from it: two empty
    // recordings are the same bytes.
    ASSERT_EQ(Sqlite3(kept, "CREATE TABLE KeptMark(x)", true), "");
    const std::string keptDigest = Sha256(kept);
    struct Case {
        const char* name;
        std::string file;
        bool overwrite;
        int32_t result;
        bool open;
    };
    const Case cases[] = {
        {"a clip name is refused", (folder / "a.60d").string(), false, 1, false},
        {"an extension inside the name is no extension", (folder / "A.RDB.OLD").string(), false, 1,
         false},
        {"the extension in capitals", (folder / "B.RDB").string(), false, 0, true},
        {"an empty name", "", false, 1, false},
        {"an existing file without overwrite", kept.string(), false, 2, false},
        {"a folder that does not exist", (folder / "none" / "c.rdb").string(), true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing first makes RecordFileOpen tell about this case alone, not about a file the case
        // before it left open.
        record.Close_Record_File();
        EXPECT_EQ(record.Open_Record_File(c.file, c.overwrite), c.result);
        EXPECT_EQ(record.RecordFileOpen(), c.open);
        // Checked after each case, so a case that touches the existing file is named by its trace.
        EXPECT_EQ(Sha256(kept), keptDigest);
    }
    // Only the accepted name left a file. The refused ones made nothing, not even an empty file.
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"B.RDB", "kept.rdb"}));

    // A recording that is open stays open (and keeps writing) when the next name is refused.
    ASSERT_EQ(record.Open_Record_File((folder / "run.rdb").string(), false), 0);
    ASSERT_EQ(record.Start_Recording(0), 0);
    EXPECT_EQ(record.Open_Record_File(kept.string(), false), 2);
    EXPECT_EQ(record.Open_Record_File((folder / "x.60d").string(), false), 1);
    EXPECT_TRUE(record.RecordFileOpen());
    // The image goes in after two refusals, with results 2 and 1, and must land in run.rdb without
    // another Start_Recording.
    Offer(0);
    EXPECT_EQ(Sqlite3(folder / "run.rdb", "SELECT count(*) FROM RecordStream"), "1\n");

    // Overwrite replaces the file, also the one being recorded.
    EXPECT_EQ(record.Open_Record_File((folder / "run.rdb").string(), true), 0);
    EXPECT_EQ(Sqlite3(folder / "run.rdb", "SELECT count(*) FROM RecordStream"), "0\n");
    EXPECT_EQ(record.Open_Record_File(kept.string(), true), 0);
    // A changed digest alone could come from a write into the old file. The missing KeptMark table
    // shows that the file was made anew.
    EXPECT_NE(Sha256(kept), keptDigest);
    EXPECT_EQ(Sqlite3(kept, "SELECT count(*) FROM sqlite_master WHERE name = 'KeptMark'"), "0\n");
    EXPECT_TRUE(Messages().empty());
}

// The container gives its Windows names: "c:\clips\a.rdb" is made under the drive root, never
// as a file of that name in the current folder.
TEST_F(RecordFileTest, AWindowsNameIsMadeOnItsDrive) {
    // Drive letters become folders under the temporary folder, so drive c is its subfolder "c",
    // made on the next line.
    ScopedDriveRoot drives(folder.path());
    fs::create_directories(folder / "c" / "clips");
    ASSERT_EQ(record.Open_Record_File("c:\\clips\\a.rdb", false), 0);
    record.Close_Record_File();
    EXPECT_TRUE(fs::is_regular_file(folder / "c" / "clips" / "a.rdb"));
    // Where a backslash is an ordinary character, the whole Windows name could become one file
    // name in the current folder, and this would find it.
    EXPECT_FALSE(fs::exists("c:\\clips\\a.rdb"));
    // Result 2 means the existing file was found although the name differs in case.
    EXPECT_EQ(record.Open_Record_File("C:\\CLIPS\\A.RDB", false), 2);

    // The record-database command takes the same names.
    record.RecordDatabaseCommand(0, "c:\\clips\\b.rdb");
    record.RecordDatabaseCommand(1, "");
    EXPECT_TRUE(record.RecordFileOpen());
    record.RecordDatabaseCommand(2, "");
    EXPECT_TRUE(fs::is_regular_file(folder / "c" / "clips" / "b.rdb"));
    EXPECT_TRUE(Messages().empty());
}

// Without a file, Start_Recording fails with 1 and neither sends an event nor asks for camera
// titles. Stop_Recording still succeeds and reports a count of 0, and closing twice is harmless.
TEST_F(RecordFileTest, TheMethodsWithoutAFile) {
    EXPECT_EQ(record.Start_Recording(3), 1);
    EXPECT_TRUE(control.events.rows.empty());
    EXPECT_FALSE(control.unitLink.Requests().IsSet(RequestFlag::CameraTitles102));
    EXPECT_EQ(record.Stop_Recording(), 0);
    EXPECT_EQ(control.events.Of<row::RecordingStopped>(), std::vector<row::RecordingStopped>{{0}});
    EXPECT_EQ(record.Close_Record_File(), 0);
    EXPECT_EQ(record.Close_Record_File(), 0);
    Offer(0);
    // The single event is the one from Stop_Recording. The two closes and the offered image added
    // none.
    EXPECT_EQ(control.events.rows.size(), 1u);
}

// Three images count 3 x 99 = 297 and fit in 300; a fourth would make 396. What happens then
// depends on the layout and on how the file was opened.
TEST_F(RecordFileTest, TheBudgetEndsTheRecordingByLayout) {
    // Each image counts its size less one: 99 bytes; three fit in 300.
    budget = 300;
    struct Case {
        const char* name;
        bool single;
        bool byMethod;
    };
    for (const Case c : {Case{"single layout, opened by the method", true, true},
                         Case{"multi layout", false, true},
                         Case{"single layout, opened by the command", true, false}}) {
        SCOPED_TRACE(c.name);
        ResetLibraryStateForTests();
        control.events.rows.clear();
        const auto file = folder / (std::string(c.single ? "s" : "m") +
                                    (c.byMethod ? "method" : "command") + ".rdb");
        // A new RecordFile for each case, but over the fixture's one dbcls, so the case has to
        // close its file before the next one begins.
        RecordFile fresh{control, dbcls};
        fresh.MakeDatabase = record.MakeDatabase;
        if (c.byMethod) {
            ASSERT_EQ(fresh.Open_Record_File(file.string(), false), 0);
            ASSERT_EQ(fresh.Start_Recording(0), 0);
        } else {
            fresh.RecordDatabaseCommand(0, file.string());
            fresh.RecordDatabaseCommand(1, "");
            ASSERT_TRUE(fresh.RecordFileOpen());
        }
        // The prompts gather messages over all three cases, so each case compares with the number
        // it started from.
        const size_t messagesBefore = Messages().size();
        for (int i = 0; i < 5; ++i) {
            const std::vector<uint8_t> field(100, 1);
            UnitImage image;
            image.field = field;
            image.camera = 2;
            fresh.RecordImage(image, c.single);
        }
        EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM RecordStream"), "3\n");
        // Opened by the method in the single layout, a spent budget acts like a reached image
        // limit: a stop event with the count, the file open but paused, and no message.
        if (c.single && c.byMethod) {
            EXPECT_EQ(control.events.Of<row::RecordingStopped>(),
                      std::vector<row::RecordingStopped>{{3}});
            EXPECT_TRUE(fresh.RecordFileOpen());
            EXPECT_TRUE(fresh.RecordingPaused());
            EXPECT_EQ(fresh.RecordedImageCount(), 0);
            EXPECT_EQ(Messages().size(), messagesBefore);
        } else {
            // In the other two cases the file is closed instead. The container gets command event
            // 2, the same as for a close by command, and the user gets one message.
            EXPECT_TRUE(control.events.Of<row::RecordingStopped>().empty());
            EXPECT_FALSE(fresh.RecordFileOpen());
            EXPECT_EQ(control.events.Of<row::GenericStringCommand>().back(),
                      (row::GenericStringCommand{2, ""}));
            ASSERT_EQ(Messages().size(), messagesBefore + 1);
            EXPECT_EQ(Messages().back(), GetResText(6375));
        }
        // Needed for the first case, whose file is still open here. For the others it is a second
        // close, which does nothing.
        fresh.Close_Record_File();
    }
}

TEST_F(RecordFileTest, TitleRowsWhileTheFileIsOpen) {
    // 32 titles of 16 bytes make the 512 bytes expected in the first title row.
    const std::vector<uint8_t> titles(32 * 16, 'T');
    record.AddRecordFileCameraTitles(titles); // nothing open: nothing written
    const auto file = folder / "titles.rdb";
    ASSERT_EQ(record.Open_Record_File(file.string(), false), 0);
    record.AddRecordFileCameraTitles(titles); // paused: still written
    ASSERT_EQ(record.Start_Recording(0), 0);
    Offer(0);
    // A shorter block, so that the lengths 512 and 16 tell the two stored rows apart.
    record.AddRecordFileCameraTitles(std::vector<uint8_t>(16, 'U'));
    Offer(1);
    record.Close_Record_File();
    record.AddRecordFileCameraTitles(titles);
    EXPECT_EQ(Sqlite3(file, "SELECT \"Index\", length(\"Camera Title Data\") FROM \"Camera "
                            "Titles\" ORDER BY \"Index\""),
              "1|512\n2|16\n");
    // Each image names the title row in force when it came.
    EXPECT_EQ(Sqlite3(file, "SELECT \"Camera Titles Index\" FROM RecordStream ORDER BY _dao_row"),
              "1\n2\n");
}

// Command 0 sets the name, 1 opens the file and starts recording, 2 closes it and 3 switches the
// pause on and off. Command 7 changes nothing.
TEST_F(RecordFileTest, TheRecordDatabaseCommandWithItsEvents) {
    const auto file = folder / "cmd.rdb";
    record.RecordDatabaseCommand(0, (folder / "cmd.txt").string());
    record.RecordDatabaseCommand(1, "");
    // One message in all for the two commands, and no event: the event list checked further down
    // begins with the successful open.
    EXPECT_EQ(Messages(), std::vector<std::string>{GetResText(6370)});
    EXPECT_FALSE(record.RecordFileOpen());

    record.RecordDatabaseCommand(0, file.string());
    record.RecordDatabaseCommand(1, "");
    EXPECT_TRUE(record.RecordFileOpen());
    EXPECT_FALSE(record.RecordingPaused());
    EXPECT_TRUE(control.unitLink.Requests().IsSet(RequestFlag::CameraTitles102));
    Offer(0);
    record.RecordDatabaseCommand(1, ""); // already open: nothing
    record.RecordDatabaseCommand(3, "");
    Offer(1); // paused
    record.RecordDatabaseCommand(3, "");
    Offer(2);
    record.RecordDatabaseCommand(7, "");
    record.RecordDatabaseCommand(2, "");
    EXPECT_FALSE(record.RecordFileOpen());
    Offer(3);
    // The events are open, pause, resume and close. Resuming reports 1, the same as opening, while
    // the second command 1 and the 7 left no trace.
    EXPECT_EQ(control.events.Of<row::GenericStringCommand>(),
              (std::vector<row::GenericStringCommand>{{1, ""}, {3, ""}, {1, ""}, {2, ""}}));
    // Time 1001 was offered during the pause and 1003 after the close, so neither is stored.
    EXPECT_EQ(Sqlite3(file, "SELECT \"Time\" FROM RecordStream ORDER BY _dao_row"), "1000\n1002\n");

    // A name whose folder does not exist: the class's message, then the command's.
    record.RecordDatabaseCommand(0, (folder / "none" / "x.rdb").string());
    record.RecordDatabaseCommand(1, "");
    EXPECT_EQ(Messages().back(), GetResText(6253) + (folder / "none" / "x.rdb").string());
    EXPECT_EQ(classMessages.size(), 1u);
    EXPECT_FALSE(record.RecordFileOpen());
}

// A close that cannot write still ends the recording: the name is cleared, the container gets its
// event 2 and a warning is raised.
TEST_F(RecordFileTest, AFailedCloseEndsTheRecordingWithWordToTheContainer) {
    const auto file = folder / "fail.rdb";
    record.RecordDatabaseCommand(0, file.string());
    record.RecordDatabaseCommand(1, "");
    ASSERT_TRUE(record.RecordFileOpen());
    // Stored before the faults are set, so it is the row that must survive the failed close.
    Offer(0);
    control.events.rows.clear();
    {
        // Every write and sync of the close's checkpoint fails.
        mor::win::ScopedSysCallFaults faults{{mor::win::SysCall::Pwrite, 1, EIO, -1, 0},
                                             {mor::win::SysCall::Fdatasync, 1, EIO, -1, 0}};
        record.RecordDatabaseCommand(2, "");
        // Shows that the close ran into the faults. If none had fired, the checks below would pass
        // without testing a failure.
        EXPECT_GT(faults.Fired(), 0);
    }
    EXPECT_FALSE(record.RecordFileOpen());
    EXPECT_EQ(record.RecordFileName(), "");
    EXPECT_EQ(control.events.Of<row::GenericStringCommand>(),
              (std::vector<row::GenericStringCommand>{{2, ""}}));
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.back().find("recording ended"), std::string::npos) << warnings.back();
    // The image that was committed is in the file.
    EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM RecordStream"), "1\n");
}

} // namespace
