// The unit's list replies at the control, through the link's dispatch on a link made from a
// stored address to tools/recorder-unit: the disk maps, the disk list, search results and
// progress, and the unit's log and wallet files with their viewer, as tables of replies with
// the neighbours asked, the events and the message boxes in order.

#include "readerctl/unitlink/DiskClipRig.h"
#include "readerctl/unitlink/LinkFixture.h"

#include "platform/afx/ScriptedPrompts.h"
#include "platform/codec/kelvadi.h"
#include "platform/win/ProgramLauncher.h"
#include "readerctl/core/DiskViewState.h"
#include "readerctl/core/SharedTables.h"

#include <fstream>
#include <functional>
#include <iterator>

namespace {

using namespace mor::readerctl;
using namespace diskcliprig;
using mor::readerctl::test::EventRow;
namespace row = mor::readerctl::test::row;
namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using Events = std::vector<EventRow>;

// Record i is block 300 + i and runs from 5000 + 10 * i to 5009 + 10 * i, so neighbouring records
// follow on without overlapping. Record 4, for example, is block 304 from 5040 to 5049, which the
// five-record row checks through entry 4.
std::vector<uint8_t> MobileMap(size_t records) {
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < records; ++i) {
        const auto record =
            kelvadi::make_mobile_record({1, 300 + i, 5000 + 10 * i, 5009 + 10 * i, 12, 0x01});
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

// Search results of a unit of kind 'A' (518 bytes an entry): count, then result i with
// position 100 + i, type 1, cameras 0x0003, times and the text "hit".
std::vector<uint8_t> SearchReply(uint8_t count, size_t entries) {
    // The count claimed and the entries really present are separate arguments, so a row can build
    // a reply that promises more than it carries. Bytes not set below stay zero.
    std::vector<uint8_t> bytes(entries * 518, 0);
    // With no entries the vector would be empty and writing the count would fall outside it, so
    // one byte is kept: SearchReply(0, 0) is the single byte 0.
    bytes.resize(std::max<size_t>(bytes.size(), 1));
    bytes[0] = count;
    for (size_t i = 0; i < entries; ++i) {
        // The count sits in byte 0 of the reply, which is also byte 0 of entry 0. The fields set
        // here start at d + 2, so the first entry does not overwrite the count. Entry 2 starts at
        // byte 1036.
        const size_t d = i * 518;
        PutBigEndian32(bytes, d + 2, uint32_t(100 + i));
        bytes[d + 7] = 1;
        bytes[d + 9] = 0x03;
        PutBigEndian32(bytes, d + 10, 7000);
        PutBigEndian32(bytes, d + 14, 7010);
        // The length of the text goes before its characters, so it has to change together with
        // them.
        bytes[d + 19] = 3;
        bytes[d + 20] = 'h', bytes[d + 21] = 'i', bytes[d + 22] = 't';
    }
    return bytes;
}

// Brings up one connected link per test with the real DiskAndClipReplies attached, a data folder
// under a scoped drive root, and a program starter that records instead of launching. A test hands
// a reply to the link's dispatch and then reads what the neighbours, the shared tables and the
// started list hold.
class DiskReplyHandlingTest : public linkfixture::UnitLinkTest {
public:
    void SetUp() override {
        UnitLinkTest::SetUp();
        // Drive c: is the folder c under the scoped root, so this is the folder that c:\data
        // names. It has to exist before a log arrives, because a save into a data folder that is
        // not there fails, as a later test shows.
        fs::create_directories(root.path() / "c" / "data");
        context.settings.DataFolder = "c:\\data";
        replies = std::make_unique<DiskAndClipReplies>(context, *link);
        link->SetReplyHandlers(&replies->handlers);
        StartUnit({"--connect-reply", "01 00 00 41"});
        // A link from the stored address: the disk map opens the disk view.
        link->LinkAddress = m_address;
        std::string host;
        ASSERT_EQ(link->Connect(host, peer->Port()), kConnected);
        // A fatal failure in SetUp keeps the test body from running, so no table row is judged on
        // a link that was made in some other way.
        ASSERT_TRUE(link->StoredAddressConnect());
    }
    void TearDown() override {
        // The link holds a pointer to handlers that live inside replies. It is taken back before
        // replies is destroyed, since the link itself lasts until the base class's TearDown.
        link->SetReplyHandlers(nullptr);
        replies.reset();
        UnitLinkTest::TearDown();
    }
    // The table's lambdas are not members of the fixture. They take it by reference and reach the
    // link and the context through these two accessors.
    UnitLink& Link() { return *link; }
    mor::readerctl::test::LinkTestContext& Context() { return context; }
    fs::path Data(const char* name) const { return root.path() / "c" / "data" / name; }

    ScopedDriveRoot root;
    std::unique_ptr<DiskAndClipReplies> replies;
    // One line per program start, the program and its arguments joined by " | ", so that one
    // argument containing spaces differs from two arguments. It is declared before the starter,
    // whose function appends to it, and so outlives it.
    Strings started;
    mor::win::ScopedProgramStarter starter{
        [this](const std::string& program,
               const std::vector<std::string>& args) -> mor::Result<void> {
            std::string line = program;
            for (const std::string& arg : args) {
                line += " | " + arg;
            }
            started.push_back(line);
            return mor::Ok();
        }};
};

// One reply and what must come of it. The three lists are compared whole, so an empty list claims
// that nothing of that sort happened.
struct ReplyCase {
    const char* name;
    uint8_t messageClass;
    uint8_t messageType;
    std::vector<uint8_t> data;
    std::function<void(DiskReplyHandlingTest&)> before; // may be empty
    Strings calls;
    Events events;
    Strings messages;
    std::function<void(DiskReplyHandlingTest&)> after; // may be empty
};

TEST_F(DiskReplyHandlingTest, RepliesAsATable) {
    using GC = row::GenericCommand;
    using Loaded = row::New2MBBlockLoaded;
    using GSDC = row::GenericStringDataCommand;
    const std::string noData = "There is no recorded data available on the disk...";
    // Twelve bytes a disk and one closing byte: 3 * 12 + 1 = 37. The fourth byte of a record says
    // whether the disk is used; the begin and end follow as big-endian words. Disk 0 carries a
    // range but is not marked used, so choosing by range instead of by the mark would select it
    // wrongly.
    std::vector<uint8_t> threeDisks = {
        0,    0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0x20, 0, // disk 0: empty
        0,    0, 0, 0, 0, 0, 0,    0, 0, 0, 0,    0, // disk 1: empty
        0,    0, 0, 1, 0, 0, 0x30, 0, 0, 0, 0x40, 0, // disk 2: used, 12288 to 16384
        0x20,                                        // the unit's variant
    };
    // clang-format off
    const ReplyCase cases[] = {
        {"100/0 of 30 bytes: no recorded data", 100, 0, std::vector<uint8_t>(30, 0xAA), {},
         {"Stop_Play"}, {GC{11}}, {noData}, {}},
        {"100/0 of 320 bytes: ten entries, the view, play from entry 0", 100, 0,
         DiskMapPayload(LinearDisk(10)), {}, {"ShowDiskView", "PlayFromEntry 0"},
         {Loaded{0, 0, 9}, GC{2}}, {},
         [](DiskReplyHandlingTest&) {
             // An entry takes 32 bytes, so 320 bytes make ten entries, and the event names the
             // last index, 9.
             EXPECT_EQ(Tables().DiskMapCount, 10);
             EXPECT_EQ(Tables().DiskMapBytes.size(), 320u);
             ASSERT_EQ(Tables().DiskBlockTable.size(), 10u);
             // Every entry names the unit's block, with or without the disk view's analysis.
             EXPECT_EQ(Tables().DiskBlockTable[9].blockNumber, 1009u);
             EXPECT_EQ(Tables().DiskBlockTable[9].beginTime, 1'000'900u);
             EXPECT_EQ(CurrentSource().diskMap, DiskMapSource::UnitDisk);
         }},
        {"100/0 of 321 bytes: the trailing byte is no entry", 100, 0,
         [] {
             // 321 bytes are ten entries and one byte over. The odd byte must neither make an
             // eleventh entry nor stay in the kept copy of the map.
             auto bytes = DiskMapPayload(LinearDisk(10));
             bytes.push_back(0x55);
             return bytes;
         }(),
         {}, {"ShowDiskView", "PlayFromEntry 0"}, {Loaded{0, 0, 9}, GC{2}}, {},
         [](DiskReplyHandlingTest&) { EXPECT_EQ(Tables().DiskMapBytes.size(), 320u); }},
        {"100/0 after the unit switched the disk: no play from entry 0", 100, 0,
         DiskMapPayload(LinearDisk(3)),
         [](DiskReplyHandlingTest&) { DiskView().VolumeChangedByUnit = true; },
         {"ShowDiskView"}, {Loaded{0, 0, 2}, GC{2}}, {},
         [](DiskReplyHandlingTest&) { EXPECT_FALSE(DiskView().VolumeChangedByUnit); }},
        {"109/1 of 5 records: play from entry 2", 109, 1, MobileMap(5), {},
         {"ShowDiskView", "PlayFromEntry 2"}, {Loaded{0, 0, 4}, GC{2}}, {},
         [](DiskReplyHandlingTest&) {
             ASSERT_EQ(Tables().DiskBlockTable.size(), 5u);
             EXPECT_EQ(Tables().DiskBlockTable[4].blockNumber, 304u);
             EXPECT_EQ(Tables().DiskBlockTable[4].beginTime, 5040u);
         }},
        {"109/1 of 7 records: play from entry 2", 109, 1, MobileMap(7), {},
         {"ShowDiskView", "PlayFromEntry 2"}, {Loaded{0, 0, 6}, GC{2}}, {}, {}},
        {"109/1 with a damaged record: the good ones play, the codec's complaint after", 109, 1,
         [] {
             // A record is 17 bytes, so 17 + 16 is the last byte of record 1. Two of the three
             // records survive, which is why the event names 1 as the last index. Play then starts
             // from entry 0, where five or seven records start from entry 2.
             auto bytes = MobileMap(3);
             bytes[17 + 16] ^= 0xFF; // the second record's check byte
             return bytes;
         }(),
         {}, {"ShowDiskView", "PlayFromEntry 0"}, {Loaded{0, 0, 1}, GC{2}},
         {"RQ read header error"}, {}},
        {"109/1 of 16 bytes: no recorded data", 109, 1, std::vector<uint8_t>(16, 1), {},
         {"Stop_Play"}, {GC{11}}, {noData}, {}},
        {"110/0 of 37 bytes: 3 disks, the empty selected disk gives way to the first used", 110, 0,
         threeDisks, [](DiskReplyHandlingTest& t) { t.Link().SetSelectedDisk(1); }, {},
         {GSDC{3, "", 'A', 0x20, 0}}, {},
         [](DiskReplyHandlingTest& t) {
             // Disk 1 was selected before the reply and is empty, and so is disk 0, which leaves
             // disk 2 as the first used one.
             EXPECT_EQ(Tables().DiskCount, 3);
             EXPECT_EQ(CurrentLink().selectedDisk, 2);
             EXPECT_EQ(Tables().DiskTable[2].beginTime, 0x3000u);
             EXPECT_EQ(Tables().DiskTable[2].endTime, 0x4000u);
             EXPECT_EQ(DiskView().UnitCameraCount, 0x20);
         }},
        {"110/0 of no disk: one, nothing read", 110, 0, {0x21}, {}, {}, {GSDC{3, "", 'A', 0x21, 0}},
         {},
         [](DiskReplyHandlingTest&) {
             // One byte leaves no whole record in front of the closing byte. The count is then 1
             // and not 0, and the closing byte still reaches the event.
             EXPECT_EQ(Tables().DiskCount, 1);
             // The loop does not reset the selected disk, so this 2 is what the row before left
             // there. Moving either row changes the expected value.
             EXPECT_EQ(CurrentLink().selectedDisk, 2); // as it was
         }},
        {"110/0 of 65 disks: one, nothing read", 110, 0,
         [] {
             // The 0x11 filler makes the used byte of every record nonzero. If any record had been
             // read into slot 3, the check of DiskTable[3].used below would see it.
             std::vector<uint8_t> bytes(65 * 12, 0x11);
             bytes.push_back(0x22);
             return bytes;
         }(),
         {}, {}, {GSDC{3, "", 'A', 0x22, 0}}, {},
         [](DiskReplyHandlingTest&) {
             EXPECT_EQ(Tables().DiskCount, 1);
             EXPECT_EQ(Tables().DiskTable[3].used, 0u);
         }},
        {"100/4 with 12 results while 95 are held: 5 added, the window shows", 100, 4,
         SearchReply(12, 12),
         [](DiskReplyHandlingTest&) { Tables().ResultCount = 95; }, {"ShowSearchResults"}, {}, {},
         [](DiskReplyHandlingTest& t) {
             // The table is full at 100, so results 0 to 4 of the twelve go into slots 95 to 99.
             // Result 4 has position 100 + 4, hence 104 in the last slot.
             EXPECT_EQ(Tables().ResultCount, 100);
             EXPECT_EQ(Tables().SearchResultTable[99].ResultBlock, 104);
             EXPECT_EQ(Tables().SearchResultTable[99].Text, "hit");
             EXPECT_EQ(t.Context().StoredProperty("Search_Results_Are_Available").ToLong().value(),
                       1);
         }},
        {"100/104 cut inside its third result: two kept and shown", 100, 104,
         [] {
             // The reply claims ten results, but its 1056 bytes hold two whole entries of 518 and
             // 20 bytes of a third. What counts is the whole entries present.
             auto bytes = SearchReply(10, 3);
             bytes.resize(2 * 518 + 20);
             return bytes;
         }(),
         {}, {"ShowSearchResults"}, {}, {},
         [](DiskReplyHandlingTest&) {
             EXPECT_EQ(Tables().ResultCount, 2);
             EXPECT_EQ(Tables().NoMoreResults, 0);
         }},
        {"100/4 with no result: the end flag, no window", 100, 4, SearchReply(0, 0), {}, {}, {},
         {}, [](DiskReplyHandlingTest&) { EXPECT_EQ(Tables().NoMoreResults, -1); }},
        {"110/6 of a search the container started: no window", 110, 6, SearchReply(1, 1),
         [](DiskReplyHandlingTest& t) { t.Link().LinkFlags().searchStartedByMethod = true; }, {},
         {}, {}, [](DiskReplyHandlingTest&) { EXPECT_EQ(Tables().ResultCount, 1); }},
        {"100/6: the progress window moves", 100, 6, {42}, {}, {"UpdateSearchProgress 42"}, {}, {},
         {}},
    };
    // clang-format on
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one link and the process-wide tables, so what an earlier row filled in is
        // emptied first. The selected disk is left as it is.
        ResetSearchResults();
        Tables().DiskMapBytes.clear();
        Tables().DiskMapCount = 0;
        Tables().DiskBlockTable.clear();
        Tables().DiskCount = 0;
        Tables().DiskTable = {};
        link->LinkFlags().searchStartedByMethod = false;
        replies->neighbours.calls.clear();
        if (c.before) {
            // This runs after the resets, so that a value it sets, such as 95 results already
            // held, is still there when the reply comes.
            c.before(*this);
        }
        mor::afx::ScriptedPrompts prompts;
        // Events are cleared last, so that none from the set-up is counted as an answer to the
        // reply.
        context.events.rows.clear();
        link->HandleUnitMessage(c.messageClass, c.messageType, c.data);
        // Calls, events and message boxes are kept in three lists. Each list checks its own order,
        // but the order between a call and an event is not checked here.
        EXPECT_EQ(replies->neighbours.calls, c.calls);
        EXPECT_EQ(context.events.rows, c.events);
        EXPECT_EQ(prompts.Texts(), c.messages);
        if (c.after) {
            c.after(*this);
        }
    }
}

TEST_F(DiskReplyHandlingTest, TheUnitLogIsWrittenBesideAndShownByArguments) {
    { std::ofstream(Data("rq9log.dat")) << "the old log"; }
    // 109/2: the zero byte carries nothing.
    link->HandleUnitMessage(109, 2, {0x41, 0x00, 0x42, 0x0A});
    // The old log must be gone completely: the payload without its zero byte is A, B and a line
    // feed, and any remainder of the longer old text would show after it.
    std::ifstream in(Data("rq9log.dat"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "AB\n");
    EXPECT_EQ(started, Strings{"xdg-open | " + Data("rq9log.dat").string()});
    // Nothing but the file is left in the folder.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(root.path() / "c" / "data"), fs::directory_iterator()),
        1);

    // The viewer of the setting gets the file's path as one argument, whatever it holds.
    started.clear();
    // The path has a space in its last part. It must come out as one program name, with the log's
    // path as its single argument.
    context.settings.Registry.AppFilePath = "c:\\tools\\view it.exe";
    link->HandleUnitMessage(109, 2, {'x', ';', ' ', 'r', 'm'});
    EXPECT_EQ(started, Strings{(root.path() / "c" / "tools" / "view it.exe").string() + " | " +
                               Data("rq9log.dat").string()});

    // 109/3: the wallet, without a viewer.
    started.clear();
    // Zero bytes are dropped at the start and the end as well as in the middle, which leaves the
    // one byte 0x57, "W".
    link->HandleUnitMessage(109, 3, {0x00, 0x57, 0x00});
    std::ifstream wallet(Data("rq9wallet.dat"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(wallet), {}), "W");
    EXPECT_TRUE(started.empty());
}

// A log the operator asked for and cannot have is said in a box titled by the disk view's
// command, never only logged; nothing is written at the drive's root.
TEST_F(DiskReplyHandlingTest, AUnitLogNotSavedOrNotShownIsSaid) {
    struct Case {
        const char* name;
        const char* dataFolder;
        bool viewerFails;
        std::string message; // the box's text up to its reason
    };
    const Case cases[] = {
        {"no data folder", "", false,
         "The unit's log could not be saved as \\rq9log.dat: no data folder has been given to "
         "the control."},
        {"a data folder that is not there", "c:\\gone", false,
         "The unit's log could not be saved as c:\\gone\\rq9log.dat: "},
        {"a viewer that cannot start", "c:\\data", true,
         "The unit's log was saved as c:\\data\\rq9log.dat but could not be shown: no viewer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context.settings.DataFolder = c.dataFolder;
        // Takes the place of the fixture's starter for this round, so that a failing viewer can be
        // played; nothing is added to the started list.
        mor::win::ScopedProgramStarter viewer{
            [&c](const std::string&, const std::vector<std::string>&) -> mor::Result<void> {
                if (c.viewerFails) {
                    return mor::MakeError("no viewer");
                }
                return mor::Ok();
            }};
        mor::afx::ScriptedPrompts prompts;
        link->HandleUnitMessage(109, 2, {'L', 'O', 'G'});
        // A fatal check, because the lines below index the first message.
        ASSERT_EQ(prompts.Messages().size(), 1u);
        EXPECT_EQ(prompts.Messages()[0].caption, "Get LogFile");
        // Only the beginning is compared, because the reason for a missing folder comes from the
        // system and its wording can differ.
        EXPECT_EQ(prompts.Messages()[0].text.substr(0, c.message.size()), c.message);
        EXPECT_FALSE(fs::exists(root.path() / "c" / "rq9log.dat"));
    }
}

TEST_F(DiskReplyHandlingTest, Custom167AsksALinkedUnitAndShowsTheKeptLogOtherwise) {
    EXPECT_EQ(linkfixture::RunRow(*link, context, 167), 0);
    // With the link up the command starts no viewer. It leaves a request for the log with both
    // parameters 0, and the log would be shown once the unit's reply comes.
    EXPECT_TRUE(link->Requests().IsSet(RequestFlag::LogRange156));
    EXPECT_EQ(link->Requests().Params(RequestFlag::LogRange156).param1, 0);
    EXPECT_EQ(link->Requests().Params(RequestFlag::LogRange156).param2, 0);
    EXPECT_TRUE(started.empty());

    link->Disconnect();
    ASSERT_FALSE(link->LinkUp());
    EXPECT_EQ(linkfixture::RunRow(*link, context, 167), 0); // no log kept: nothing
    EXPECT_TRUE(started.empty());
    fs::create_directory(Data("rq9log.dat")); // a folder of the log's name: nothing
    EXPECT_EQ(linkfixture::RunRow(*link, context, 167), 0);
    EXPECT_TRUE(started.empty());
    // The folder has to go first, since a file of the same name cannot be created while it is
    // there.
    fs::remove(Data("rq9log.dat"));
    { std::ofstream(Data("rq9log.dat")) << "kept"; }
    // A bare program name is passed on as it stands, whereas the path with a drive letter in the
    // test above was mapped under the drive root.
    context.settings.Registry.AppFilePath = "less";
    EXPECT_EQ(linkfixture::RunRow(*link, context, 167), 0);
    EXPECT_EQ(started, Strings{"less | " + Data("rq9log.dat").string()});

    // No data folder set: a log at the drive's root is not shown.
    started.clear();
    { std::ofstream(root.path() / "c" / "rq9log.dat") << "elsewhere"; }
    context.settings.DataFolder.clear();
    EXPECT_EQ(linkfixture::RunRow(*link, context, 167), 0);
    EXPECT_TRUE(started.empty());
}

} // namespace
