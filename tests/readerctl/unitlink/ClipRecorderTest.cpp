// Clip recording: the clip's range from the disk map (by block and by time range) with the
// volume's free space and file system as the test gives them; opening and starting; and the
// clip file's safety: a whole number of blocks under its name, the old clip kept until the new
// one holds a block, every failed write told, a short block refused.

#include "readerctl/DriveRootFixture.h"
#include "readerctl/FakeControlContext.h"
#include "readerctl/unitlink/DiskClipRig.h"

#include "platform/win/SysCalls.h"
#include "platform/win/Warning.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UnitRequests.h"
#include "readerctl/unitlink/UnitLink.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>

namespace {

using namespace mor::readerctl;
using namespace diskcliprig;
using mor::readerctl::test::EventRow;
namespace row = mor::readerctl::test::row;
namespace fs = std::filesystem;

constexpr const char* kClip = "c:\\clips\\unit.60D";

std::vector<uint8_t> Block(uint8_t seed, size_t size = kClipBlockBytes) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = uint8_t(seed + i * 7);
    }
    return bytes;
}

std::vector<uint8_t> FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ClipRecorderTest : public DriveRootTest {
public:
    void SetUp() override {
        DriveRootTest::SetUp();
        ResetLibraryStateForTests();
        Tables().Search = {};
        fs::create_directories(root.path() / "c" / "clips");
        link = std::make_unique<UnitLink>(context);
        replies = std::make_unique<DiskAndClipReplies>(context, *link);
        link->SetReplyHandlers(&replies->handlers);
    }
    void TearDown() override {
        link->SetReplyHandlers(nullptr);
        replies.reset();
        link.reset();
        DriveRootTest::TearDown();
    }
    fs::path ClipPath() const { return root.path() / "c" / "clips" / "unit.60D"; }
    ClipRecorder& Clip() { return replies->clip; }
    // A disk map reply through the link's dispatch.
    void DiskMapReply(const std::vector<MapEntry>& entries) {
        link->HandleUnitMessage(100, 0, DiskMapPayload(entries));
    }
    // Open, start by block at `startBlock`, and the disk map: the first block is asked for.
    void StartByBlock(const std::vector<MapEntry>& entries, uint32_t startBlock, int32_t blocks) {
        ASSERT_EQ(Clip().Open_Record_File_60D(kClip, true), 0);
        ASSERT_EQ(Clip().Start_Recording_60D(blocks, false), 0);
        Clip().ImageShown(int32_t(startBlock));
        DiskMapReply(entries);
        ASSERT_TRUE(Clip().State().blockAsked);
    }
    std::vector<row::RecordingError> Errors() const {
        return context.events.Of<row::RecordingError>();
    }
    std::vector<int32_t> Stops() const {
        std::vector<int32_t> counts;
        for (const auto& stop : context.events.Of<row::RecordingStopped60D>()) {
            counts.push_back(stop.numberOfRecordedBlocks);
        }
        return counts;
    }
    // Files of the clips folder other than the clip: temporary files left behind.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(root.path() / "c" / "clips")) {
            if (entry.path().filename() != "unit.60D") {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }

    mor::win::ScopedWarningHandler quiet{[](std::string_view) {}};
    test::FakeControlContext context;
    std::unique_ptr<UnitLink> link;
    std::unique_ptr<DiskAndClipReplies> replies;
};

struct RangeCase {
    const char* name;
    std::vector<MapEntry> entries;
    bool byTime;
    uint32_t startBlock; // by block
    int32_t numberOfBlocks;
    uint32_t begin, end; // by time: the search range
    double freeBytes;
    const char* fileSystem;
    std::vector<row::RecordingError> errors;
    bool asked;
    int32_t first;
    int32_t count;
};

std::vector<MapEntry> WithDuplicate() {
    std::vector<MapEntry> entries = LinearDisk(10);
    entries[7].block = entries[2].block; // block 1002 stands at entries 2 and 7
    return entries;
}

TEST_F(ClipRecorderTest, TheClipsRangeFromTheDiskMap) {
    const uint32_t base = 1'000'000;
    // Entries of LinearDisk: entry i from base + 100 i to base + 100 i + 90.
    const auto in = [&](int entry) { return base + 100 * uint32_t(entry) + 45; };
    const auto gapAfter = [&](int entry) { return base + 100 * uint32_t(entry) + 95; };
    // Times past mid-2026 lie above the entry marker 2,100,000,000.
    const uint32_t late = 2'150'000'000;
    const double plenty = 1e12;
    // clang-format off
    const RangeCase cases[] = {
        {"by block, 0 blocks from entry 95 of 100: to the end", LinearDisk(100), false, 1095, 0, 0,
         0, plenty, "NTFS", {}, true, 95, 5},
        {"by block, 10 blocks from entry 95 of 100: 5", LinearDisk(100), false, 1095, 10, 0, 0,
         plenty, "NTFS", {}, true, 95, 5},
        {"by block, the start block twice: the later entry", WithDuplicate(), false, 1002, 2, 0, 0,
         plenty, "NTFS", {}, true, 7, 2},
        {"by block, a block not on the disk", LinearDisk(10), false, 77, 2, 0, 0, plenty, "NTFS",
         {{6, "Invalid Block Number Detected"}}, false, kNoClipEntry, 2},
        {"by time, begin in entry 3, end in entry 7: 5 blocks whatever was asked", LinearDisk(10),
         true, 0, 2, in(3), in(7), plenty, "NTFS", {}, true, 3, 5},
        {"by time, begin in the gap after entry 3: from entry 4", LinearDisk(10), true, 0, 0,
         gapAfter(3), in(7), plenty, "NTFS", {}, true, 4, 4},
        {"by time, begin before all, times past mid-2026: from the earliest entry",
         WrappedDisk(late), true, 0, 0, late - 5, late + 445, plenty, "NTFS", {}, true, 4, 1},
        {"by time, end 0", LinearDisk(10), true, 0, 0, in(3), 0, plenty, "NTFS",
         {{0, "End Time is earlier than Begin Time"}}, false, kNoClipEntry, 0},
        {"by time, end before begin", LinearDisk(10), true, 0, 0, in(5), in(3), plenty, "NTFS",
         {{0, "End Time is earlier than Begin Time"}}, false, kNoClipEntry, 0},
        {"by time, begin after all", LinearDisk(10), true, 0, 0, base + 5000, base + 6000, plenty,
         "NTFS", {{2, "Start Time is later than latest time on the Volume"}}, false, kNoClipEntry,
         0},
        {"by time, the disk wraps after entry 3: the clip ends there", WrappedDisk(), true, 0, 0,
         base + 1150, base + 5000, plenty, "NTFS", {}, true, 1, 3},
        {"by time, the end after all on a disk without wrap: to the last entry", LinearDisk(10),
         true, 0, 0, in(6), base + 5000, plenty, "NTFS", {}, true, 6, 4},
        {"5,000,000 bytes free and 10 blocks: room for 1", LinearDisk(10), false, 1000, 10, 0, 0,
         5'000'000, "NTFS",
         {{5, "There is only disk space for 1 of the 10 blocks in the selected clip"}}, true, 0, 1},
        {"3,000,000 bytes free: nothing asked", LinearDisk(10), false, 1000, 10, 0, 0, 3'000'000,
         "NTFS", {{4, "Insufficient Disk Space available."}}, false, 0, 10},
        {"FAT and 1,500 blocks: 1,023", LinearDisk(1500), false, 1000, 0, 0, 0, plenty, "FAT",
         {{7, "Filesystem is FAT. Only 1023 x 2Mb will be saved."}}, true, 0, 1023},
        {"FAT32 and 1,500 blocks: all", LinearDisk(1500), false, 1000, 0, 0, 0, plenty, "FAT32",
         {}, true, 0, 1500},
        {"FAT32 and 2,048 blocks: 2,047", LinearDisk(2048), false, 1000, 0, 0, 0, plenty, "FAT32",
         {{8, "Filesystem is FAT32. Only 2047 x 2Mb will be saved."}}, true, 0, 2047},
    };
    // clang-format on
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        context.events.rows.clear();
        replies->volume->freeBytes = c.freeBytes;
        replies->volume->fileSystem = c.fileSystem;
        SearchTimeRange().begin = c.begin;
        SearchTimeRange().end = c.end;
        ASSERT_EQ(Clip().Open_Record_File_60D(kClip, true), 0);
        ASSERT_EQ(Clip().Start_Recording_60D(c.numberOfBlocks, c.byTime), 0);
        if (!c.byTime) {
            Clip().ImageShown(int32_t(c.startBlock));
        }
        DiskMapReply(c.entries);
        EXPECT_EQ(Errors(), c.errors);
        EXPECT_EQ(Clip().State().blockAsked, c.asked);
        EXPECT_EQ(Clip().State().ClipFirstEntry, c.first);
        EXPECT_EQ(Clip().State().ClipBlockCount, c.count);
        if (c.asked) {
            EXPECT_EQ(Clip().State().ClipBlockIndex, c.first);
        }
        EXPECT_EQ(Clip().CloseClipFile(), 0);
    }
    // Nothing was written: the clip is the empty file opening made, and no temporary file.
    EXPECT_TRUE(fs::exists(ClipPath()));
    EXPECT_TRUE(FileBytes(ClipPath()).empty());
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(ClipRecorderTest, OpeningAndStarting) {
    std::vector<std::string> asked;
    replies->volume->asked = &asked;
    // No ".60d" in the name: refused, and no clip mode.
    EXPECT_EQ(Clip().Open_Record_File_60D("c:\\clips\\unit.rdb", true), 1);
    EXPECT_FALSE(Clip().ClipRecording());
    EXPECT_FALSE(link->Requests().Recording60D);
    EXPECT_EQ(Clip().Start_Recording_60D(3, false), 1);
    EXPECT_TRUE(replies->neighbours.calls.empty());

    // An existing clip is not overwritten unless asked: untouched.
    { std::ofstream(ClipPath(), std::ios::binary) << "old clip"; }
    EXPECT_EQ(Clip().Open_Record_File_60D(kClip, false), 2);
    EXPECT_FALSE(Clip().ClipRecording());
    EXPECT_EQ(FileBytes(ClipPath()),
              (std::vector<uint8_t>{'o', 'l', 'd', ' ', 'c', 'l', 'i', 'p'}));

    // A folder that is not there: 1, told with the system's text.
    EXPECT_EQ(Clip().Open_Record_File_60D("c:\\nowhere\\unit.60D", true), 1);
    EXPECT_FALSE(Clip().ClipRecording());
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].number, 9);
    EXPECT_NE(Errors()[0].message.find("No such file or directory"), std::string::npos);

    // Open: clip mode, the drive's file system asked; the name keeps its case.
    asked.clear();
    EXPECT_EQ(Clip().Open_Record_File_60D("C:\\Clips\\Unit.60d", true), 0);
    EXPECT_TRUE(Clip().ClipRecording());
    EXPECT_TRUE(link->Requests().Recording60D);
    EXPECT_EQ(asked, std::vector<std::string>{"C"});
    EXPECT_EQ(Clip().State().ClipFileSystem, "NTFS");

    // Before a start a disk map is not the clip's.
    DiskMapReply(LinearDisk(4));
    EXPECT_FALSE(Clip().State().blockAsked);
    EXPECT_EQ(context.events.Of<row::New2MBBlockLoaded>().size(), 1u);

    // By block: play stops, the block of the next image is waited for, one field is asked.
    EXPECT_EQ(Clip().Start_Recording_60D(3, false), 0);
    EXPECT_EQ(replies->neighbours.calls, (std::vector<std::string>{"Stop_Play", "Field_Advance"}));
    EXPECT_EQ(link->Requests().ClipStartBlock, UnitRequests::kClipTakesNextImage);
    Clip().ImageShown(1002);
    EXPECT_EQ(link->Requests().ClipStartBlock, 1002);
    EXPECT_TRUE(link->Requests().IsSet(RequestFlag::DiskHeaders101));
    Clip().ImageShown(1003); // taken once
    EXPECT_EQ(link->Requests().ClipStartBlock, 1002);

    // By time: the go-to-time request with the search's begin.
    SearchTimeRange().begin = 123456;
    link->Requests().Clear(RequestFlag::GoToTime122);
    EXPECT_EQ(Clip().Start_Recording_60D(0, true), 0);
    EXPECT_EQ(link->Requests().ClipStartBlock, UnitRequests::kClipWaitsForJump);
    EXPECT_EQ(Clip().Stop_Recording_60D_And_Close_File(), 0);
    EXPECT_EQ(Clip().CloseClipFile(), 0);
    EXPECT_FALSE(Clip().ClipRecording());
    // Nothing was recorded: the old clip stays.
    EXPECT_EQ(FileBytes(ClipPath()),
              (std::vector<uint8_t>{'o', 'l', 'd', ' ', 'c', 'l', 'i', 'p'}));
}

TEST_F(ClipRecorderTest, AStopDuringATransferWritesTheBlockInTransfer) {
    StartByBlock(LinearDisk(10), 1002, 3);
    EXPECT_EQ(Clip().Stop_Recording_60D_And_Close_File(), 0);
    EXPECT_TRUE(Clip().ClipRecording()); // until the block in transfer is in
    const std::vector<uint8_t> block = Block(1);
    link->HandleUnitMessage(101, 101, block);
    const auto written = context.events.Of<row::Recorded60DBlock>();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].blockCount, 1);
    EXPECT_EQ(written[0].total, 3);
    // Entry 2 begins at 1,000,200 s after 1/1/1960: 12/1/1960 13:50:00.
    EXPECT_EQ(written[0].begin, (EventTime{13, 50, 0, 12, 1, 1960}));
    EXPECT_EQ(written[0].end, (EventTime{13, 51, 30, 12, 1, 1960}));
    EXPECT_EQ(Stops(), std::vector<int32_t>{1});
    EXPECT_FALSE(Clip().ClipRecording());
    EXPECT_EQ(FileBytes(ClipPath()), block);
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(ClipRecorderTest, AFullDiskAtTheSecondBlockLeavesAClipOfOneWholeBlock) {
    StartByBlock(LinearDisk(10), 1000, 3);
    const std::vector<uint8_t> first = Block(1);
    {
        // The second block: part of it goes out, then the disk is full.
        mor::win::ScopedSysCallFaults faults{
            {mor::win::SysCall::Write, 2, 0, 1'000'000},
            {mor::win::SysCall::Write, 3, ENOSPC},
        };
        link->HandleUnitMessage(101, 101, first);
        link->HandleUnitMessage(101, 101, Block(2));
        EXPECT_EQ(faults.Fired(), 2);
    }
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].number, 9);
    EXPECT_NE(Errors()[0].message.find("No space left on device"), std::string::npos)
        << Errors()[0].message;
    EXPECT_EQ(context.events.Of<row::Recorded60DBlock>().size(), 1u);
    EXPECT_EQ(Stops(), std::vector<int32_t>{1});
    EXPECT_FALSE(Clip().ClipRecording());
    EXPECT_EQ(FileBytes(ClipPath()), first);
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(ClipRecorderTest, ABlockReplyOfAnotherLengthIsRefused) {
    StartByBlock(LinearDisk(10), 1000, 3);
    link->HandleUnitMessage(101, 101, Block(1));
    link->HandleUnitMessage(101, 101, Block(2, kClipBlockBytes - 1));
    EXPECT_EQ(Errors(), (std::vector<row::RecordingError>{
                            {9, "The unit sent a block of 2097151 bytes instead of 2097152"}}));
    EXPECT_EQ(Stops(), std::vector<int32_t>{1});
    EXPECT_EQ(FileBytes(ClipPath()), Block(1));
    EXPECT_FALSE(Clip().ClipRecording());
    // Clip mode is over: a further block is the export window's, not the clip's.
    EXPECT_FALSE(link->Requests().Recording60D);
}

TEST_F(ClipRecorderTest, TheOldClipStaysWhenTheNewOneFailsBeforeItsFirstBlock) {
    const std::vector<uint8_t> old = Block(9, 3 * kClipBlockBytes);
    {
        std::ofstream out(ClipPath(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(old.data()), std::streamsize(old.size()));
    }
    struct Case {
        const char* name;
        std::function<void(ClipRecorderTest&)> fail;
    };
    const Case cases[] = {
        {"a short block",
         [](ClipRecorderTest& t) { t.link->HandleUnitMessage(101, 101, Block(1, 1000)); }},
        {"a failed write",
         [](ClipRecorderTest& t) {
             mor::win::ScopedSysCallFaults faults{{mor::win::SysCall::Write, 1, EIO}};
             t.link->HandleUnitMessage(101, 101, Block(1));
         }},
        {"another clip opened before a block came",
         [](ClipRecorderTest& t) { ASSERT_EQ(t.Clip().Open_Record_File_60D(kClip, true), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartByBlock(LinearDisk(10), 1000, 3);
        c.fail(*this);
        Clip().CloseClipFile();
        EXPECT_EQ(FileBytes(ClipPath()), old);
        EXPECT_TRUE(Leftovers().empty());
    }
}

// The block asked for from inside the map's or the last block's reply stays the pending request,
// so that no other request empties the link while it comes. A unit that goes silent: the
// block's time-out ends the clip with the blocks in, told why; a block that comes after is
// nobody's.
TEST_F(ClipRecorderTest, ABlockThatNeverComesEndsTheClipWithTheBlocksIn) {
    StartByBlock(LinearDisk(10), 1000, 3);
    EXPECT_TRUE(link->RequestPending());
    link->HandleUnitMessage(101, 101, Block(1));
    EXPECT_TRUE(link->RequestPending());
    link->tmrTimeout_Timer();
    EXPECT_EQ(Errors(),
              (std::vector<row::RecordingError>{{10, "The unit sent no block within 30 seconds"}}));
    EXPECT_EQ(Stops(), std::vector<int32_t>{1});
    EXPECT_FALSE(Clip().ClipRecording());
    EXPECT_FALSE(link->RequestPending());
    link->HandleUnitMessage(101, 101, Block(2));
    EXPECT_EQ(FileBytes(ClipPath()), Block(1));
    EXPECT_TRUE(Leftovers().empty());
    EXPECT_EQ(Stops(), std::vector<int32_t>{1});
}

// The link's end ends a started clip, with or without blocks, once; a clip file opened and not
// started stays open for the next link.
TEST_F(ClipRecorderTest, TheLinksEndEndsAStartedClipOnce) {
    ASSERT_EQ(Clip().Open_Record_File_60D(kClip, true), 0);
    link->Disconnect();
    EXPECT_TRUE(Stops().empty());
    EXPECT_TRUE(Clip().State().ClipFileOpen);
    ASSERT_EQ(Clip().Start_Recording_60D(3, false), 0);
    link->Disconnect();
    EXPECT_EQ(Stops(), std::vector<int32_t>{0});
    EXPECT_TRUE(fs::exists(ClipPath()));
    EXPECT_TRUE(FileBytes(ClipPath()).empty());

    StartByBlock(LinearDisk(10), 1000, 3);
    link->HandleUnitMessage(101, 101, Block(1));
    link->Disconnect();
    link->Disconnect();
    EXPECT_EQ(Stops(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(FileBytes(ClipPath()), Block(1));
    EXPECT_TRUE(Leftovers().empty());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ClipRecorderTest, ADiskMapDuringATransferChangesNothing) {
    StartByBlock(LinearDisk(10), 1000, 3);
    link->HandleUnitMessage(101, 101, Block(1));
    const std::vector<uint8_t> before = Tables().DiskMapBytes;
    DiskMapReply(LinearDisk(4, 5'000'000));
    EXPECT_EQ(Tables().DiskMapBytes, before);
    EXPECT_EQ(Tables().DiskMapCount, 10);
    EXPECT_TRUE(context.events.Of<row::New2MBBlockLoaded>().empty());
}

} // namespace
