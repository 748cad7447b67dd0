// The export window on real offscreen windows over the disk view: the selection it saves, the
// file-system limits and free space (file systems from mount-table lines written by hand, the
// free space given by the test), the ".60D" blocks asked for one at a time and written whole,
// failed and short writes, Cancel, an old file of the same name, and a mobile unit's images
// counted into the export database. The save dialog is answered from the script.
#include "readerctl/DriveRootFixture.h"
#include "readerctl/browse/DiskBrowseFixture.h"

#include "platform/win/SysCalls.h"
#include "platform/win/Warning.h"
#include "readerctl/SeamFakes.h"
#include "readerctl/browse/frmSaveFile.h"
#include "readerctl/core/BlockTables.h"
#include "readerctl/database/clsrqdbaccess.h"
#include "readerctl/unitlink/ClipRecorder.h"
#include "support/ProgramRunner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>

namespace mor::readerctl::test {
namespace {

namespace fs = std::filesystem;

// The size of one recorder block, the unit of every ".60D" export. The labels count it as 2 MB, so
// three selected blocks read "6 MB" and 1,023 read "2046 MB".
constexpr size_t kBlock = kRecorderBlockBytes;

// A volume whose file system comes from a mount table's lines and whose free space the test
// gives.
class FixtureVolume : public ClipVolume {
public:
    // The mount lines and the drive root must agree: a line names the folder that stands for the
    // drive letter under driveRoot. With no line for the drive, as with an empty string, the file
    // system counts as unknown and the window falls back to the FAT limit.
    FixtureVolume(std::string mounts, fs::path driveRoot, double freeBytes)
        : m_mounts(std::move(mounts)), m_root(std::move(driveRoot)), m_free(freeBytes) {}
    double FreeSpaceAvailable(const std::string&) const override { return m_free; }
    std::string FileSystemOf(std::string_view letter) const override {
        // The qualified name is needed. Inside the class a plain FileSystemOf finds this member
        // and not the free function that reads the mount lines.
        return readerctl::FileSystemOf(letter, m_mounts, m_root);
    }

private:
    std::string m_mounts;
    fs::path m_root;
    double m_free;
};

// Block i of a pattern of its own: a mixed-up block shows in the comparison.
std::vector<uint8_t> Block(uint8_t i, size_t size = kBlock) {
    std::vector<uint8_t> data(size);
    for (size_t at = 0; at < size; ++at) {
        // The first two terms alone repeat every 256 bytes, so at / 4096 shifts the pattern by one
        // each 4 KiB and a chunk written at the wrong offset shows too. For i = 1, byte 0 is 31
        // and byte 4096 is 31 + 28672 + 1, which is 32 after the cut to eight bits.
        data[at] = uint8_t(i * 31 + at * 7 + at / 4096);
    }
    return data;
}

// A file that is missing or cannot be opened reads as an empty vector, so comparing it with a
// block fails the test instead of throwing.
std::vector<uint8_t> FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives names in no fixed order; sorting lets a test compare the whole
    // list. Comparing the whole folder also catches a temporary file left beside the export.
    std::sort(names.begin(), names.end());
    return names;
}

// A recording of what the export does with its database.
struct ExportDatabaseLog {
    std::vector<std::string> calls;
    // What AddCameraTitles returns. 0 stands for stored; a test sets another value to make the
    // titles fail while the other calls still succeed.
    int32_t titlesResult = 0;
};
// Each overridden call becomes one line of text in the log, so a test checks calls, arguments and
// order with a single comparison. The log belongs to the fixture and outlives the database, which
// the window destroys when the export ends; that is how "close" can still be read afterwards.
class LoggingDatabase : public FakeMobileUnitDatabase {
public:
    explicit LoggingDatabase(ExportDatabaseLog& log) : m_log(log) {}
    int32_t CreateNewDatabase(const std::string& path) override {
        m_log.calls.push_back("create " + path);
        return 0;
    }
    int32_t OpenDatabase(const std::string& path, const std::string& table,
                         bool readOnly) override {
        m_log.calls.push_back("open " + path + " " + table + (readOnly ? " read-only" : ""));
        return 0;
    }
    void CloseDatabase() override { m_log.calls.push_back("close"); }
    int32_t AddCameraTitles(std::span<const uint8_t> data) override {
        m_log.calls.push_back("titles " + std::to_string(data.size()));
        return m_log.titlesResult;
    }
    void AddCallInfo(const std::string& badge) override { m_log.calls.push_back("call " + badge); }

private:
    ExportDatabaseLog& m_log;
};

class SaveFileTest : public DiskBrowseFixture {
protected:
    void SetUp() override {
        DiskBrowseFixture::SetUp();
        exports = drive.path() / "c" / "exports";
        fs::create_directories(exports);
        // The same handlers, with the export's database and the unit's titles and badge.
        DiskBrowseHooks hooks;
        hooks.custom = [this](int16_t command, int32_t p1, int32_t p2) {
            customs.push_back({command, p1, p2});
            return 0;
        };
        hooks.stopPlay = [this] { ++stops; };
        hooks.closeRecordedFile = [this] { ++fileCloses; };
        // 16 * 16 = 256 bytes, the count that the log shows as "titles 256".
        hooks.saveFile.cameraTitleBytes = [] { return std::vector<uint8_t>(16 * 16, 'T'); };
        hooks.saveFile.callBadge = [] { return std::string("BADGE 1234"); };
        // realDatabase is read when the export makes its database, not here, so a test may set it
        // after SetUp as long as it does so before the click on Save.
        hooks.saveFile.makeDatabase = [this]() -> std::unique_ptr<MobileUnitDatabase> {
            if (realDatabase) {
                return std::make_unique<clsrqdbaccess>();
            }
            return std::make_unique<LoggingDatabase>(databaseLog);
        };
        // This replaces the DiskBrowse of the base fixture. The hooks capture this and write to
        // customs, stops and fileCloses, so the tests read what the window did from those members.
        browse = std::make_unique<DiskBrowse>(control, std::move(hooks));
    }
    void TearDown() override {
        // browse is a base class member and would outlive databaseLog and prompts if left to the
        // destructors. Resetting it here destroys its windows, and a database still open in one of
        // them, while the objects they refer to exist.
        browse.reset();
        DiskBrowseFixture::TearDown();
    }
    // A recorder's map of n entries whose block numbers are 500 + i.
    void RecorderOf(int32_t n) {
        SetUnit('A');
        std::vector<std::array<uint8_t, 32>> entries;
        for (int32_t i = 0; i < n; ++i) {
            // Entry i has block number 500 + i and the range 1000 + 10i to 1009 + 10i, so
            // neighbours follow on without overlap: entry 2 is block 502 with 1020 to 1029.
            // Keeping block numbers apart from entry indexes shows at once when one is used for
            // the other.
            entries.push_back(MiniHeader(uint32_t(500 + i), 1000 + 10 * uint32_t(i),
                                         1009 + 10 * uint32_t(i), 0x0001));
        }
        SetRecorderMap(entries);
    }
    // The view shown with the selection [first, end) in single-entry columns of level 2.
    frmDiskView& ShowSelecting(int32_t first, int32_t end) {
        frmDiskView& view = Show();
        DiskViewState& state = DiskView();
        state.ZoomLevel = 2;
        // With the window starting at entry 0 and one entry a column, a column number equals an
        // entry index. That is why first and end can go straight into SX and LX.
        state.WindowFirstBlock[2] = 0;
        view.SX = float(first);
        view.LX = float(end);
        return view;
    }
    frmSaveFile& OpenExport(frmDiskView& view, std::string mounts = "", double freeBytes = 1e15) {
        frmSaveFile& window = browse->SaveFileWindow();
        // The volume is set before the save click, where the limits and the free space are
        // checked. By default there is no mount line, hence the FAT limit, which the small
        // selections never reach, and more free space than any selection here needs.
        window.SetVolume(
            std::make_unique<FixtureVolume>(std::move(mounts), drive.path(), freeBytes));
        EXPECT_TRUE(window.Open(view));
        window.Show();
        // Showing the view and opening the window may send commands of their own. Clearing here
        // leaves only those of the export in customs, which BlocksAsked and the direct comparisons
        // rely on.
        customs.clear();
        return window;
    }
    // A recorder of seven blocks exporting [first, end) into c:\exports\evidence.60D.
    frmSaveFile& SavingEvidence(int32_t first, int32_t end) {
        RecorderOf(7);
        frmDiskView& view = ShowSelecting(first, end);
        frmSaveFile& window = OpenExport(view);
        // The answer has to be in the script before the click, because the click asks the dialog
        // and carries on with the save before it returns.
        prompts.AnswerFileDialog("c:\\exports\\evidence.60D");
        // On return the window is saving and has asked for the first block. From here each
        // NewBlock hands over the block asked for and, if it is written whole and is not the last,
        // triggers the next request.
        window.cmdSave_Click();
        return window;
    }
    std::string MountLine(const std::string& type) const {
        // The fields of a mount table line: device, mount point, type, options and two numbers.
        // The mount point is the folder that stands for drive c, so the line applies to
        // c:\exports.
        return "/dev/sdz1 " + (drive.path() / "c").string() + " " + type + " rw 0 0\n";
    }
    // The block numbers asked for, in order (Custom 104 after each 113).
    std::vector<int32_t> BlocksAsked() const {
        std::vector<int32_t> blocks;
        for (size_t i = 0; i < customs.size(); ++i) {
            // Only command 104 carries a block number, in its first parameter. It is the number
            // from the map, 502 for entry 2, and not the index. A 104 without a 113 directly
            // before it fails the test here, whichever test called.
            if (customs[i].command == 104) {
                EXPECT_TRUE(i > 0 && customs[i - 1].command == 113) << "no drop before " << i;
                blocks.push_back(customs[i].param1);
            }
        }
        return blocks;
    }

    ExportDatabaseLog databaseLog;
    // The export writes a real recording database instead of the log.
    bool realDatabase = false;
    ScopedTempDir drive;
    // Must be declared after drive, since members are initialised in order of declaration and this
    // one takes drive's path. It is also destroyed first, while the folder still exists.
    ScopedDriveRoot driveRoot{drive.path()};
    fs::path exports;
    afx::ScriptedPrompts prompts;
};

TEST_F(SaveFileTest, ThreeBlocksAreAskedOneAtATimeAndWrittenWholeWithTheLabelsAlongTheWay) {
    RecorderOf(7);
    frmDiskView& view = ShowSelecting(2, 5);
    frmSaveFile& window = OpenExport(view);
    EXPECT_EQ(window.StatusText(), "Selected Filesize: 6 MB");
    EXPECT_EQ(window.GetWindowText(), "Save an Image Sequence");
    EXPECT_TRUE(window.SaveButtonVisible());
    EXPECT_FALSE(window.ProgressVisible());
    EXPECT_EQ(window.CancelCaption(), "Cancel");

    prompts.AnswerFileDialog("c:\\exports\\evidence.60D");
    window.cmdSave_Click();
    EXPECT_EQ(window.State(), frmSaveFile::SaveState::Saving);
    EXPECT_EQ(window.StatusText(), "Bytes Uploaded: 0MB");
    EXPECT_FALSE(window.SaveButtonVisible());
    EXPECT_TRUE(window.ProgressVisible());
    EXPECT_EQ(control.StoredProperty("FileSaveFolder").bstrVal(), "c:\\exports");
    // Only the first block is asked for. The others wait until the one before has arrived, so a
    // slow unit never has two requests outstanding.
    EXPECT_EQ(BlocksAsked(), (std::vector<int32_t>{502}));

    const std::vector<std::string> labels = {"Bytes Uploaded: 2MB of 6MB",
                                             "Bytes Uploaded: 4MB of 6MB"};
    std::vector<uint8_t> expected;
    for (uint8_t i = 0; i < 3; ++i) {
        const std::vector<uint8_t> block = Block(i);
        expected.insert(expected.end(), block.begin(), block.end());
        // NewBlock gets bytes without a block number, so the order of arrival alone decides where
        // a block lands in the file.
        window.NewBlock(block);
        // The third block completes the file, and its label is replaced by the success text at
        // once, so there are only two upload labels to check.
        if (i < 2) {
            EXPECT_EQ(window.StatusText(), labels[i]);
            // The progress value is an entry index and not a count: the selection starts at 2, so
            // after the first block it is 3 and after the second 4.
            EXPECT_EQ(window.ProgressValue(), 3 + i);
        }
    }
    EXPECT_EQ(BlocksAsked(), (std::vector<int32_t>{502, 503, 504}));
    EXPECT_EQ(window.StatusText(), "File Saved Successfully");
    EXPECT_EQ(window.CancelCaption(), "OK");
    EXPECT_FALSE(window.ProgressVisible());
    EXPECT_EQ(window.State(), frmSaveFile::SaveState::Finished);
    EXPECT_FALSE(window.FileOpen());
    EXPECT_TRUE(FileBytes(exports / "evidence.60D") == expected);
    EXPECT_EQ(FolderNames(exports), (std::vector<std::string>{"evidence.60D"}));
    // A block after the end is not written.
    window.NewBlock(Block(9));
    EXPECT_EQ(fs::file_size(exports / "evidence.60D"), 3 * kBlock);
    EXPECT_EQ(BlocksAsked().size(), 3u);
}

TEST_F(SaveFileTest, OneSelectedBlockIsSavedByTheFirstBlockThatArrives) {
    frmSaveFile& window = SavingEvidence(3, 4);
    // With one block selected the first request is also the last. The arrival must finish the
    // export and not ask for entry 4, which is in the map but outside the selection.
    EXPECT_EQ(BlocksAsked(), (std::vector<int32_t>{503}));
    window.NewBlock(Block(3));
    EXPECT_EQ(window.StatusText(), "File Saved Successfully");
    EXPECT_EQ(window.State(), frmSaveFile::SaveState::Finished);
    EXPECT_EQ(BlocksAsked().size(), 1u);
    EXPECT_TRUE(FileBytes(exports / "evidence.60D") == Block(3));
}

// The end of a selection is exclusive and a block is 2 MB, so 1,024 blocks are exactly 2 GB and
// one too many for FAT, while 1,023 make 2046 MB and pass. FAT32 does the same at 4 GB: 2,048
// blocks are cut to 2,047, or 4094 MB. The last two cases clamp to the table: in a map of 10,
// start 12 becomes entry 9, block 509, and [8, 40) becomes two blocks from 508.
TEST_F(SaveFileTest, TheSelectionTheFileSystemAndItsLimits) {
    struct Case {
        const char* name;
        std::string fileSystem; // the mount table's type; "" no line for the drive
        int32_t count, first, end;
        const char* message; // "" none
        const char* label;
        int32_t firstBlockAsked;
    } cases[] = {
        {"fat cuts 1024 blocks to 1023", "msdos", 3000, 0, 1024,
         "The FAT file system does not support file sizes greater than 2GB. The file you save "
         "will be truncated to a 2GB file.",
         "Selected Filesize: 2046 MB", 500},
        {"fat keeps 1023 blocks without a word", "msdos", 3000, 5, 1028, "",
         "Selected Filesize: 2046 MB", 505},
        {"fat32 cuts 2048 blocks to 2047", "vfat", 3000, 0, 2048,
         "The FAT32 file system does not support file sizes greater than 4GB. The file you save "
         "will be truncated to a 4GB file.",
         "Selected Filesize: 4094 MB", 500},
        {"fat32 keeps 2047 blocks", "vfat", 3000, 0, 2047, "", "Selected Filesize: 4094 MB", 500},
        {"a volume of large files has no limit", "ext4", 3000, 0, 3000, "",
         "Selected Filesize: 6000 MB", 500},
        {"exfat takes the fat rule", "exfat", 3000, 0, 1024,
         "The FAT file system does not support file sizes greater than 2GB. The file you save "
         "will be truncated to a 2GB file.",
         "Selected Filesize: 2046 MB", 500},
        {"an unreadable file system takes the fat rule", "", 3000, 0, 1100,
         "The FAT file system does not support file sizes greater than 2GB. The file you save "
         "will be truncated to a 2GB file.",
         "Selected Filesize: 2046 MB", 500},
        {"a start past the last block moves to the last block", "ext4", 10, 12, 14, "",
         "Selected Filesize: 2 MB", 509},
        {"an end past the table stops at its end", "ext4", 10, 8, 40, "", "Selected Filesize: 4 MB",
         508},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderOf(c.count);
        frmDiskView& view = ShowSelecting(c.first, c.end);
        frmSaveFile& window = OpenExport(view, c.fileSystem.empty() ? "" : MountLine(c.fileSystem));
        // The script keeps the messages of all the cases, so only those added after this point
        // belong to the current one. They are gathered before the Cancel below, which can show a
        // message of its own.
        const size_t before = prompts.Messages().size();
        prompts.AnswerFileDialog("c:\\exports\\limits.60D");
        window.cmdSave_Click();
        std::vector<std::string> shown;
        for (size_t i = before; i < prompts.Messages().size(); ++i) {
            shown.push_back(prompts.Messages()[i].text);
        }
        EXPECT_EQ(shown, std::string(c.message).empty() ? std::vector<std::string>{}
                                                        : std::vector<std::string>{c.message});
        // The number is compared after the click, because the cut to the limit happens during the
        // save and the label from opening still shows the full selection. stod stops at the blank
        // before "MB", so "2046 MB" gives 2046.
        EXPECT_EQ(window.SelectedMegabytes(), std::stod(std::string(c.label).substr(
                                                  std::string("Selected Filesize: ").size())));
        EXPECT_EQ(BlocksAsked(), (std::vector<int32_t>{c.firstBlockAsked}));
        window.cmdCancel_Click();
        EXPECT_FALSE(window.Loaded());
        // No block arrived: no file, not even an empty one.
        EXPECT_TRUE(FolderNames(exports).empty());
    }
}

TEST_F(SaveFileTest, TheLabelShowsTheShortenedSelectionBeforeTheFirstBlock) {
    RecorderOf(3000);
    frmDiskView& view = ShowSelecting(0, 1500);
    frmSaveFile& window = OpenExport(view, MountLine("msdos"));
    // 1,500 blocks at 2 MB, not yet shortened: opening the window does not apply the limit. After
    // the click 1,023 blocks remain, which gives the 2046MB and the progress range below.
    EXPECT_EQ(window.StatusText(), "Selected Filesize: 3000 MB");
    prompts.AnswerFileDialog("c:\\exports\\fat.60D");
    window.cmdSave_Click();
    window.NewBlock(Block(0));
    EXPECT_EQ(window.StatusText(), "Bytes Uploaded: 2MB of 2046MB");
    EXPECT_EQ(window.ProgressMax() - window.ProgressMin(), 1023);
}

TEST_F(SaveFileTest, NotEnoughSpaceSaysSoAndClosesTheWindow) {
    RecorderOf(7);
    frmDiskView& view = ShowSelecting(0, 3);
    // 5 MiB free for 6 MiB.
    frmSaveFile& window = OpenExport(view, MountLine("ext4"), 5.0 * 1'048'576);
    prompts.AnswerFileDialog("c:\\exports\\full.60D");
    window.cmdSave_Click();
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].text,
              "There is not enough space on the disk for the selected file!");
    EXPECT_EQ(prompts.Messages()[0].caption, "Message");
    EXPECT_FALSE(window.Loaded());
    EXPECT_TRUE(BlocksAsked().empty());
    EXPECT_TRUE(FolderNames(exports).empty());
}

TEST_F(SaveFileTest, ACancelledDialogLeavesTheWindowAsItWas) {
    RecorderOf(7);
    frmDiskView& view = ShowSelecting(0, 3);
    frmSaveFile& window = OpenExport(view);
    // An empty answer stands for a cancelled dialog. The window goes back to Idle with the Save
    // button still shown, so the user can try again, and nothing has been asked of the unit.
    prompts.AnswerFileDialog("");
    window.cmdSave_Click();
    EXPECT_EQ(window.State(), frmSaveFile::SaveState::Idle);
    EXPECT_TRUE(window.SaveButtonVisible());
    EXPECT_EQ(window.StatusText(), "Selected Filesize: 6 MB");
    EXPECT_TRUE(customs.empty());
}

TEST_F(SaveFileTest, AnEmptyBlockTableHasNothingToSaveAndOffersOnlyCancel) {
    SetUnit('A');
    // A map of no entries. The selection [0, 3) then has no last block to clamp to, unlike a start
    // past the end of a map that has entries.
    SetPlainRecorderMap(0);
    frmDiskView& view = ShowSelecting(0, 3);
    frmSaveFile& window = OpenExport(view);
    EXPECT_EQ(window.StatusText(), "Nothing to save: the selection holds no recorded blocks.");
    EXPECT_FALSE(window.SaveButtonVisible());
    EXPECT_EQ(window.CancelCaption(), "Cancel");
    window.cmdSave_Click(); // a click that still reached it does nothing
    EXPECT_TRUE(customs.empty());
    EXPECT_TRUE(prompts.Messages().empty());
    window.cmdCancel_Click();
    EXPECT_FALSE(window.Loaded());
}

// Failures of the file and of the unit end the export with "An error has occured", the whole
// blocks before kept; a file that never got a whole block leaves the old file of its name.
TEST_F(SaveFileTest, FailedAndShortBlocksEndWithAnErrorAndKeepTheWholeBlocksBefore) {
    struct Case {
        const char* name;
        int failingBlock; // 1-based: the block that fails
        bool shortBlock;  // the unit sends 1,000 bytes instead of a block; else ENOSPC
        bool oldFile;
    } cases[] = {
        {"no space at the second block keeps one block", 2, false, false},
        {"no space at the first block keeps the old file", 1, false, true},
        {"a short second block keeps one block over the old file", 2, true, true},
        {"a short first block leaves no file", 1, true, false},
    };
    const std::string old = "an old export that must survive";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, since the expected list of names covers
        // everything in it and a file from the case before would count as left over.
        fs::remove_all(exports);
        fs::create_directories(exports);
        if (c.oldFile) {
            std::ofstream(exports / "evidence.60D", std::ios::binary) << old;
        }
        frmSaveFile& window = SavingEvidence(0, 3);
        for (int block = 1; block < c.failingBlock; ++block) {
            // The blocks are numbered from 1 to match failingBlock, so the block kept in the cases
            // that fail at the second one is Block(1).
            window.NewBlock(Block(uint8_t(block)));
        }
        if (c.shortBlock) {
            window.NewBlock(Block(9, 1000));
        } else {
            // The fault lives only in this scope, so the reading of files further down is not
            // affected. The check of Fired makes sure the write really met the fault; without it a
            // save that failed for another reason would pass.
            win::ScopedSysCallFaults faults(
                {{.call = win::SysCall::Write, .nth = 1, .error = ENOSPC, .times = 0}});
            window.NewBlock(Block(9));
            EXPECT_GE(faults.Fired(), 1);
        }
        EXPECT_EQ(window.StatusText(), "An error has occured");
        EXPECT_EQ(window.CancelCaption(), "OK");
        EXPECT_FALSE(window.ProgressVisible());
        EXPECT_EQ(window.State(), frmSaveFile::SaveState::Finished);
        EXPECT_FALSE(window.FileOpen());
        // A request always runs one ahead of the blocks written. Failing at block 2 means two
        // requests: the first, and the one sent after block 1 was stored. A third would mean that
        // the export went on after the error.
        EXPECT_EQ(BlocksAsked().size(), size_t(c.failingBlock)) << "nothing asked after it";
        if (c.failingBlock > 1) {
            // Equality with one whole block also shows that nothing of the failed one stayed: the
            // 1,000 bytes of a short block are not appended. In the case with an old file, that
            // file has been replaced by now.
            EXPECT_TRUE(FileBytes(exports / "evidence.60D") == Block(1));
        } else if (c.oldFile) {
            const std::vector<uint8_t> bytes = FileBytes(exports / "evidence.60D");
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), old);
        }
        // The whole folder is compared. Only the case with a short first block and no old file
        // expects it to be empty.
        EXPECT_EQ(FolderNames(exports), c.failingBlock > 1 || c.oldFile
                                            ? std::vector<std::string>{"evidence.60D"}
                                            : std::vector<std::string>{})
            << "no temporary file is left";
        window.cmdCancel_Click();
    }
}

TEST_F(SaveFileTest, CancelClosesTheFileAtOnceWithTheBlocksSoFar) {
    frmSaveFile& window = SavingEvidence(0, 5);
    window.NewBlock(Block(0));
    window.NewBlock(Block(1));
    // At this point block 502 has been asked for but has not arrived. Cancel does not wait for it.
    window.cmdCancel_Click();
    ASSERT_FALSE(prompts.Messages().empty());
    EXPECT_EQ(prompts.Messages().back().text, "Uploaded data will be saved");
    EXPECT_EQ(prompts.Messages().back().caption, "Message");
    EXPECT_FALSE(window.Loaded());
    EXPECT_FALSE(window.FileOpen());
    // Closed before any further block: both blocks are in the file under its name now.
    std::vector<uint8_t> expected = Block(0);
    const std::vector<uint8_t> second = Block(1);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_TRUE(FileBytes(exports / "evidence.60D") == expected);
    EXPECT_EQ(FolderNames(exports), (std::vector<std::string>{"evidence.60D"}));
    // The block already asked for arrives later: it is not written, and nothing more is asked.
    const size_t asked = BlocksAsked().size();
    // The window object still exists after it is closed, because browse owns it, so a late block
    // can reach it. It has to be ignored there.
    window.NewBlock(Block(2));
    EXPECT_TRUE(FileBytes(exports / "evidence.60D") == expected);
    EXPECT_EQ(BlocksAsked().size(), asked);
}

TEST_F(SaveFileTest, ClosingTheWindowWhileSavingAlsoClosesTheFile) {
    frmSaveFile& window = SavingEvidence(0, 5);
    window.NewBlock(Block(4));
    // The way out through the system's close and not the Cancel button. It must end the save just
    // the same, with the block so far under the file's final name.
    window.SendMessage(WM_CLOSE);
    EXPECT_FALSE(window.Loaded());
    EXPECT_FALSE(window.FileOpen());
    EXPECT_TRUE(FileBytes(exports / "evidence.60D") == Block(4));
}

// A mobile unit: the span plays and each image is offered by its block number.
TEST_F(SaveFileTest, NewImageCountsBlocksAndEndsTheExport) {
    struct Step {
        int32_t block;
        int32_t answer;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* label;
        int progress;
    } cases[] = {
        {"the same block only counts the image",
         {{100, 1}, {100, 1}, {100, 1}},
         "Images Uploaded: 3",
         0},
        {"the next block counts a block", {{100, 1}, {101, 1}, {102, 1}}, "Images Uploaded: 3", 66},
        {"the first image of the block after the span ends it",
         {{100, 1}, {101, 1}, {102, 1}, {103, 0}},
         "File Saved Successfully",
         100},
        {"a full database ends it",
         {{100, 1}, {ExportWindow::kExportEnds, 0}},
         "Maximum File Size Reached",
         100},
        {"the end of the played span ends it",
         {{100, 1}, {ExportWindow::kSpanPlayed, 0}},
         "File Saved Successfully",
         100},
        {"a first image of block 0 is taken", {{0, 1}, {0, 1}}, "Images Uploaded: 2", 0},
        {"a span from block 0 counts block 0 as its first",
         {{0, 1}, {1, 1}, {2, 1}, {3, 0}},
         "File Saved Successfully",
         100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUnit('@');
        SetMobileMap({{100, 0, 0}, {101, 0, 0}, {102, 0, 0}, {103, 0, 0}, {104, 0, 0}});
        frmDiskView& view = ShowSelecting(0, 3);
        frmSaveFile& window = OpenExport(view);
        databaseLog.calls.clear();
        // Counted from here, so a stop from opening the window or from the case before does not
        // matter. A case that has not ended expects 0, which means that starting the export must
        // not stop play either.
        stops = 0;
        prompts.AnswerFileDialog("c:\\exports\\RQ900001.rqb");
        window.cmdSave_Click();
        EXPECT_EQ(window.StatusText(), "Images Uploaded: 0");
        ASSERT_NE(window.ExportDatabase(), nullptr);
        for (const Step& step : c.steps) {
            EXPECT_EQ(window.NewImage(step.block), step.answer) << step.block;
        }
        EXPECT_EQ(window.StatusText(), c.label);
        EXPECT_EQ(window.ProgressValue(), c.progress);
        // In these cases an answer of 0 comes only as the last step, so the last answer tells
        // whether the export has ended.
        const bool ended = c.steps.back().answer == 0;
        EXPECT_EQ(window.ExportDatabase() == nullptr, ended);
        EXPECT_EQ(window.CancelCaption(), ended ? "OK" : "Cancel");
        // After the end nothing more is taken.
        if (ended) {
            EXPECT_EQ(window.NewImage(100), 0);
        }
        EXPECT_EQ(stops, ended ? 1 : 0) << "play stops when the export ends";
        window.cmdCancel_Click();
        EXPECT_EQ(window.ExportDatabase(), nullptr);
        EXPECT_EQ(databaseLog.calls.back(), "close");
        // An ended export has already closed its database, a running one closes it on Cancel.
        // Either way there must be exactly one "close", so Cancel may not close a second time.
        EXPECT_EQ(std::count(databaseLog.calls.begin(), databaseLog.calls.end(), "close"), 1);
    }
}

TEST_F(SaveFileTest, AnRqbExportMakesItsDatabaseWithTheTitlesAndCallAndPlaysTheSpan) {
    SetUnit('@');
    SetMobileMap({{100, 0, 0}, {101, 0, 0}, {102, 0, 0}, {103, 0, 0}});
    control.settings.Registry.EventFilePath = "c:\\events";
    frmDiskView& view = Show(); // one entry a column
    // Queued before Select, in the same way as the answers for the file dialog, so that it is
    // there when the menu is asked for.
    prompts.AnswerMenu(0);
    Select(view, 1, 3);
    frmSaveFile& window = OpenExport(view);
    EXPECT_EQ(window.StatusText(), "Selected Filesize: 4 MB");
    prompts.AnswerFileDialog("c:\\exports\\RQ900001.rqb");
    window.cmdSave_Click();
    // The database is handed the name in the system's form: it maps the path itself, so an
    // accented name is not encoded twice.
    EXPECT_EQ(databaseLog.calls,
              (std::vector<std::string>{"create c:\\exports\\RQ900001.rqb",
                                        "open c:\\exports\\RQ900001.rqb RecordStream", "titles 256",
                                        "call BADGE 1234"}));
    // Fields not drawn, the layout of mode 40, play from the selection's start.
    EXPECT_EQ(control.StoredProperty("WaveletDisplayEnable").boolVal(), false);
    EXPECT_EQ(control.StoredProperty("Multi_Screen_Mode").ToLong().value(), 40);
    // The one command sent is play, and its first parameter is the entry index 1, not the block
    // number 101.
    EXPECT_EQ(customs, (std::vector<CustomCall>{{1, 1, 0}}));
    // Closing the window closes the database, stops play and draws fields again.
    stops = 0;
    window.cmdCancel_Click();
    EXPECT_EQ(databaseLog.calls.back(), "close");
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(control.StoredProperty("WaveletDisplayEnable").boolVal(), true);
}

// The link's end cuts an ".rqb" export short: its database closes with the images stored, and
// the window says so; a finished or idle window does not change.
TEST_F(SaveFileTest, AnRqbExportCutByTheLinksEndKeepsItsImagesAndSaysSo) {
    SetUnit('@');
    SetMobileMap({{100, 0, 0}, {101, 0, 0}, {102, 0, 0}});
    frmDiskView& view = Show();
    prompts.AnswerMenu(0);
    Select(view, 0, 3);
    frmSaveFile& window = OpenExport(view);
    // Nothing is being saved yet, so the end of the link must leave the window Idle and able to
    // start an export afterwards.
    window.LinkEnded();
    EXPECT_EQ(window.State(), frmSaveFile::SaveState::Idle);
    prompts.AnswerFileDialog("c:\\exports\\RQ900003.rqb");
    window.cmdSave_Click();
    EXPECT_EQ(window.NewImage(100), 1);
    EXPECT_EQ(window.NewImage(100), 1);
    window.LinkEnded();
    EXPECT_EQ(window.StatusText(), "The link to the unit ended: 2 images saved");
    EXPECT_EQ(window.State(), frmSaveFile::SaveState::Finished);
    EXPECT_EQ(window.CancelCaption(), "OK");
    EXPECT_EQ(window.ExportDatabase(), nullptr);
    EXPECT_EQ(std::count(databaseLog.calls.begin(), databaseLog.calls.end(), "close"), 1);
    // A second end of the link meets a finished window. The text stays, and the count of images is
    // not replaced.
    window.LinkEnded();
    EXPECT_EQ(window.StatusText(), "The link to the unit ended: 2 images saved");
    window.cmdCancel_Click();
}

TEST_F(SaveFileTest, AnRqbExportWhoseTitlesAreNotStoredSaysSoAndGoesOn) {
    std::vector<std::string> warnings;
    // Declared after warnings, so the handler is removed before the vector it writes to is
    // destroyed.
    const mor::win::ScopedWarningHandler collect(
        [&](std::string_view text) { warnings.emplace_back(text); });
    // The logging database holds a reference to this log, so the value also applies to the
    // database made later by the click.
    databaseLog.titlesResult = 1;
    SetUnit('@');
    SetMobileMap({{100, 0, 0}, {101, 0, 0}});
    frmDiskView& view = Show();
    prompts.AnswerMenu(0);
    Select(view, 0, 1);
    frmSaveFile& window = OpenExport(view);
    prompts.AnswerFileDialog("c:\\exports\\RQ900002.rqb");
    window.cmdSave_Click();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("RQ900002.rqb: the camera titles could not be stored"),
              std::string::npos)
        << warnings[0];
    // The call is the step after the titles, so finding it last shows that their failure did not
    // stop the export.
    EXPECT_EQ(databaseLog.calls.back(), "call BADGE 1234");
    window.cmdCancel_Click();
}

// The images the unit link stores as the span plays, as the link does it: offered by block, a row
// added for each one taken. The file is read back with the sqlite3 tool.
TEST_F(SaveFileTest, AnRqbExportStoresTheImagesOfExactlyTheSelectedBlocks) {
    realDatabase = true;
    SetUnit('@');
    SetMobileMap({{100, 0, 0}, {101, 0, 0}, {102, 0, 0}, {103, 0, 0}, {104, 0, 0}});
    // Entries 1 and 2, which are blocks 101 and 102. There are entries before and after them, so
    // an image taken from outside the selection would show in the rows.
    frmDiskView& view = ShowSelecting(1, 3);
    frmSaveFile& window = OpenExport(view);
    prompts.AnswerFileDialog("c:\\exports\\RQ900001.rqb");
    window.cmdSave_Click();
    ASSERT_NE(window.ExportDatabase(), nullptr);
    // Play starts at block 101: three images of it, four of 102, then 103 and 104.
    const std::vector<uint8_t> field(64, 0x3C);
    const uint8_t noText[1] = {0};
    int taken = 0;
    for (int32_t block : {101, 101, 101, 102, 102, 102, 102, 103, 103, 104}) {
        // The row may be added only after an answer of 1. The first image of 103 ends the export
        // and releases the database, so for it and the images after it ExportDatabase() is null.
        if (window.NewImage(block) != 1) {
            continue;
        }
        MobileUnitRow row;
        row.time = uint32_t(block); // the block, so the rows say which block they came from
        row.camera = 1;
        row.serialText = noText;
        row.imageData = field;
        row.vehicleId = "VAN 1";
        ASSERT_NE(window.ExportDatabase()->AddToDatabase(row), -1);
        ++taken;
    }
    // Three images of block 101 and four of 102. The two of 103 and the one of 104 are refused.
    EXPECT_EQ(taken, 7);
    EXPECT_EQ(window.StatusText(), "File Saved Successfully");
    EXPECT_EQ(window.ExportDatabase(), nullptr) << "closed when the span ended";
    window.cmdCancel_Click();

    const fs::path file = exports / "RQ900001.rqb";
    const fs::path out = drive.path() / "sqlite3.txt";
    // The database was closed when the span ended, so a separate program reads what is really in
    // the file. As Time holds the block number, grouping by it gives the images stored for each
    // block.
    const int status = programrunner::RunProgram(
        DAO_SQLITE3, {file.string(), "SELECT Time, COUNT(*) FROM RecordStream GROUP BY Time;"},
        out);
    std::ifstream in(out);
    const std::string rows{std::istreambuf_iterator<char>(in), {}};
    // On failure the message shows the tool's output and the names in the folder, which tells a
    // missing file from a query that failed.
    ASSERT_EQ(status, 0) << rows << ::testing::PrintToString(FolderNames(exports));
    EXPECT_EQ(rows, "101|3\n102|4\n");
}

} // namespace
} // namespace mor::readerctl::test
