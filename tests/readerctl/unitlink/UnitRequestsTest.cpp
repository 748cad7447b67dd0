// The link's rows of Custom and the container's request methods as the link keeps them: what
// each stores and which flag it raises (with the parameters the engine sends), the values that
// do not fit refused where they are given; live and playback modes; and a few requests sent
// through a real socket to tools/recorder-unit, which logs what it got.

#include "readerctl/unitlink/LinkFixture.h"

#include "platform/afx/ScriptedPrompts.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UnitTimeText.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace mor::readerctl;
using linkfixture::RunRow;
using linkfixture::UnitLinkTest;

// A dome console with messages waiting, and the ones given from outside; it records its
// steering's resets as the fixture's dome does.
struct QueuedDome : linkfixture::RecordingDome {
    using RecordingDome::RecordingDome;
    // Messages wait here in the order they are pushed, and the oldest is taken first. Dome
    // commands and mouse-track commands have a queue each, so taking one kind never uses up the
    // other.
    std::deque<std::vector<uint8_t>> commands;
    std::deque<std::vector<uint8_t>> tracks;
    std::vector<std::vector<uint8_t>> remote;
    void RemoteSendPtz(std::span<const uint8_t> data) override {
        // The bytes are copied, because the span only refers to memory of the caller that may be
        // gone after the call.
        remote.emplace_back(data.begin(), data.end());
    }
    // Taking removes the message: each one is handed out once, and a second call gets the next or
    // nothing.
    std::vector<uint8_t> TakeDomeCommand() override { return Take(commands); }
    std::vector<uint8_t> TakeMouseTrackCommand() override { return Take(tracks); }
    // An empty vector stands for nothing waiting, so callers need no separate question. When
    // request 142 is sent with the queue empty, the link refuses it for want of a message of 3
    // bytes.
    static std::vector<uint8_t> Take(std::deque<std::vector<uint8_t>>& queue) {
        if (queue.empty()) {
            return {};
        }
        // Moved out before pop_front, which destroys the queue's element; a reference to the front
        // would dangle at the return.
        std::vector<uint8_t> next = std::move(queue.front());
        queue.pop_front();
        return next;
    }
};

// The link fixture with a dome console whose queues the tests can fill and a small disk map. The
// map counts as this link's only after ConnectToUnit of this class, which is what the block
// operations depend on.
class UnitRequestsTest : public UnitLinkTest {
protected:
    void SetUp() override {
        UnitLinkTest::SetUp();
        auto dome = std::make_unique<QueuedDome>(neighbours);
        // The plain pointer is kept before ownership goes to the link, as the tests still push
        // messages through it. The local variable hides the member, hence this->.
        this->dome = dome.get();
        link->SetDomeConsole(std::move(dome));
        // A disk map of three blocks, numbered by the unit 0x100, 0x200 and 0x300.
        Tables().DiskBlockTable = {
            {0, 10, 20, 0x100, 0}, {0, 20, 30, 0x200, 0}, {0, 30, 40, 0x300, 0}};
    }
    // Connects; the fixture's map is then the one this link's unit sent.
    int16_t ConnectToUnit() {
        // Named with its class because this function hides it; an unqualified call would call
        // itself without end. The result is passed on unchecked, so each test asserts it.
        const int16_t result = LinkPeerTest::ConnectToUnit();
        // Read after the connection, since a new link gets a serial of its own. A serial taken
        // earlier would mark the map as an earlier link's, and protect, unprotect and erase would
        // be refused.
        Tables().DiskMapLink = link->LinkSerial();
        return result;
    }
    void TearDown() override {
        // The tables are shared and outlive the fixture, so blocks and search values left here
        // would reach the tests that run next.
        Tables().DiskBlockTable.clear();
        Tables().Search = {};
        UnitLinkTest::TearDown();
    }
    // What the engine does with a raised flag: arms its time-out and sends its code with the
    // parameters stored with it.
    void SendAsTheEngine(RequestFlag flag, int16_t code) {
        // Copied before the flag is cleared, so the parameters sent are those that were stored
        // with it, whatever Clear does to them.
        const RequestParams params = link->Requests().Params(flag);
        link->Requests().Clear(flag);
        // Armed before the send, because a refused request ends inside SendUnitCommand and stops
        // the time-out there. Armed afterwards, the time-out would be left running for a request
        // that never went out.
        link->ArmRequestTimeout(7000);
        link->SendUnitCommand(code, params.param1, params.param2);
    }
    // Looks for the words anywhere in any logged warning. Tests that use it empty the list first,
    // or a line from an earlier case could satisfy them.
    bool Warned(const std::string& words) const {
        for (const std::string& w : warnings) {
            if (w.find(words) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // Points at the console the link owns, so it must not be deleted here, nor used once the link
    // has let the console go.
    QueuedDome* dome = nullptr;
    // Keeps the messages shown to the operator, with caption and text, for the tests that check
    // what was told.
    mor::afx::ScriptedPrompts prompts;
};

TEST_F(UnitRequestsTest, CustomRowsStoreTheirValuesAndRaiseTheirFlags) {
    // The last byte of the reply is the unit's kind: 0x70 is 'p'.
    StartUnit({"--connect-reply", "01 00 00 70"}); // 'p': a unit of several disks
    ASSERT_EQ(ConnectToUnit(), kConnected);
    // A reference and not a copy, so the checks in the cases below see what each row has just
    // stored.
    const UnitRequestStore& stored = link->Stored();
    struct Case {
        const char* name;
        int16_t command;
        int32_t p1;
        int32_t p2;
        int32_t result; // -1: refused, logged
        RequestFlag flag;
        RequestParams params; // with the flag, when it is raised
        // Checked after refused rows too, where it proves that the value stored before is still
        // there.
        std::function<bool()> holds;
    };
    // For rows whose whole effect is the flag and its parameters.
    const auto none = [] { return true; };
    // The rows share one link and build on each other, so their order matters. Menu block -1 is
    // refused and must leave the 9 stored just before it; likewise key 65, option 7 and quality 2
    // must outlast the rows after them. Block operations take entries of the map counted from 0
    // and store the unit's own numbers: entries 0 and 2 become 0x100 and 0x300, while entry 3 is
    // already past a map of three.
    const Case cases[] = {
        {"137 block 9",
         137,
         9,
         0,
         0,
         RequestFlag::MenuBlock137,
         {9, 0},
         [&] { return stored.menuBlockNumber == 9; }},
        {"137 block -1 asks for nothing, not for block 9 again",
         137,
         -1,
         0,
         -1,
         RequestFlag::MenuBlock137,
         {},
         [&] { return stored.menuBlockNumber == 9; }},
        {"137 block 256 asks for nothing",
         137,
         256,
         0,
         -1,
         RequestFlag::MenuBlock137,
         {},
         [&] { return stored.menuBlockNumber == 9; }},
        {"138 key 65",
         138,
         65,
         0,
         0,
         RequestFlag::KeyCode143,
         {65, 0},
         [&] { return stored.keyCode == 65; }},
        {"138 key 300 is no key",
         138,
         300,
         0,
         -1,
         RequestFlag::KeyCode143,
         {},
         [&] { return stored.keyCode == 65; }},
        {"156 log range", 156, 10, 20, 0, RequestFlag::LogRange156, {10, 20}, none},
        {"184 log range while linked", 184, 30, 40, 0, RequestFlag::LogRange156, {30, 40}, none},
        {"157", 157, 0, 0, 0, RequestFlag::DiskRequest157, {}, none},
        {"164", 164, 0, 0, 0, RequestFlag::EraseDisk164, {}, none},
        {"179 reads the unit date", 179, 0, 0, 0, RequestFlag::ReadUnitDate174, {}, none},
        {"1004 disk list", 1004, 0, 0, 0, RequestFlag::DiskList148, {}, none},
        {"162 entries 0 and 2: the unit's blocks",
         162,
         0,
         2,
         0,
         RequestFlag::BlockRange162,
         {0x100, 0x300},
         none},
        {"165 entry 1 alone", 165, 1, 1, 0, RequestFlag::BlockRange165, {0x200, 0x200}, none},
        {"173 an entry outside the map erases nothing",
         173,
         0,
         3,
         -1,
         RequestFlag::BlockRange173,
         {},
         none},
        {"173 a negative entry erases nothing",
         173,
         -1,
         0,
         -1,
         RequestFlag::BlockRange173,
         {},
         none},
        {"178 sets the unit date",
         178,
         1'000'000'000,
         0,
         0,
         RequestFlag::SetUnitDate175,
         {1'000'000'000, 0},
         [&] { return link->LinkFlags().unitDate == 1'000'000'000u; }},
        {"178 a date past 2028",
         178,
         int32_t(0x80000000),
         0,
         0,
         RequestFlag::SetUnitDate175,
         {int32_t(0x80000000), 0},
         [&] { return link->LinkFlags().unitDate == 0x80000000u; }},
        {"183 option 7",
         183,
         7,
         0,
         0,
         RequestFlag::UnitOption183,
         {7, 0},
         [&] { return stored.unitOption == 7; }},
        {"183 option -2 is no byte",
         183,
         -2,
         0,
         -1,
         RequestFlag::UnitOption183,
         {},
         [&] { return stored.unitOption == 7; }},
        {"124 quality 2 and full screen black and white 2",
         124,
         2,
         7,
         0,
         RequestFlag::Quality121,
         {2, 0},
         [] {
             // The picture takes quality 2 from param1. The full-screen code comes from param2,
             // where 7 gives 130.
             return CurrentLink().imageQualityCode == 2 &&
                    CurrentLink().fullScreenQualityCode == 130;
         }},
        {"124 quality 12 leaves the code; param2 0 is full-screen 4",
         124,
         12,
         0,
         0,
         RequestFlag::Quality121,
         {2, 0},
         [] {
             // 12 is not taken as a quality, so the code stays at the 2 of the row before. The
             // request is raised all the same and carries that 2, and the full-screen code still
             // changes, to 4.
             return CurrentLink().imageQualityCode == 2 && CurrentLink().fullScreenQualityCode == 4;
         }},
        {"122 go to a time", 122, 1234, 0, 0, RequestFlag::GoToTime122, {1234, 0}, none},
        {"123 go to a position", 123, 500, 0, 0, RequestFlag::PlayPosition123, {500, 0}, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lowered first, so a flag found up afterwards was raised by this row and not by an
        // earlier one with the same flag, as 156 and 184 have.
        link->Requests().Clear(c.flag);
        warnings.clear();
        EXPECT_EQ(RunRow(*link, context, c.command, c.p1, c.p2), c.result);
        // Holds both ways: an accepted row must raise its flag, and a refused one must leave it
        // down.
        EXPECT_EQ(link->Requests().IsSet(c.flag), c.result == 0);
        // A refused row stores no parameters, so they are compared only when the flag is up.
        if (c.result == 0) {
            EXPECT_EQ(link->Requests().Params(c.flag).param1, c.params.param1);
            EXPECT_EQ(link->Requests().Params(c.flag).param2, c.params.param2);
        }
        EXPECT_TRUE(c.holds());
    }
    // param2 not 0 takes back a go-to request not yet sent.
    EXPECT_EQ(RunRow(*link, context, 122, 0, 1), 0);
    // The flag was still up from the table's row for 122, and nothing has cleared it since, so
    // there was a request to take back. The same goes for 123 below.
    EXPECT_FALSE(link->Requests().IsSet(RequestFlag::GoToTime122));
    EXPECT_EQ(RunRow(*link, context, 123, 0, 1), 0);
    EXPECT_FALSE(link->Requests().IsSet(RequestFlag::PlayPosition123));
    // Another disk: its map is asked for; a disk that is no byte changes nothing.
    link->Requests().DiskMapWanted = false;
    // The selected disk and the wish for its map change together. DiskMapWanted is lowered before
    // each call, so its value afterwards belongs to that call.
    EXPECT_EQ(RunRow(*link, context, 1003, 2), 0);
    EXPECT_EQ(CurrentLink().selectedDisk, 2);
    EXPECT_TRUE(link->Requests().DiskMapWanted);
    link->Requests().DiskMapWanted = false;
    // 256 does not fit the single byte in which the disk number goes out. The row is refused
    // before anything changes, so disk 2 stays selected and no map is asked for.
    EXPECT_EQ(RunRow(*link, context, 1003, 256), -1);
    EXPECT_EQ(CurrentLink().selectedDisk, 2);
    EXPECT_FALSE(link->Requests().DiskMapWanted);
}

// Protect, unprotect and erase name blocks of the map this link's unit sent, or nothing: without
// a link, with a map an earlier link read, or with an entry past the map, the operator is told and
// no request waits to go out.
TEST_F(UnitRequestsTest, BlockOperationsOutsideThisLinksMapAreRefusedAndTold) {
    // The unit is started but not connected to, because the first case needs to run without a
    // link.
    StartUnit({"--connect-reply", "01 00 00 41"});
    struct Case {
        const char* name;
        int16_t command;
        int32_t first;
        int32_t last;
        // Brings the link into the state the case needs. The cases build on each other: the second
        // makes the connection, and the third still uses it.
        std::function<void()> before;
        const char* title;
        const char* why;
    };
    const Case cases[] = {
        {"no link", 173, 0, 1, [] {}, "Erase Select", "No unit is connected."},
        {"a map an earlier link read", 165, 0, 1,
         [this] {
             // The first connection marks the map as its own. The second goes through LinkPeerTest
             // and leaves that mark alone, so the map belongs to a link that has ended and must
             // not be used, although its blocks are still in the table.
             ASSERT_EQ(ConnectToUnit(), kConnected);
             link->Disconnect();
             ASSERT_EQ(LinkPeerTest::ConnectToUnit(), kConnected);
         },
         "Protect", "The disk map of the connected unit has not been read yet."},
        {"an entry past this link's map", 162, 1, 3,
         [this] { Tables().DiskMapLink = link->LinkSerial(); }, "Unprotect",
         "Entry 3 is not in the unit's disk map of 3 blocks."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        // Counted after the preparation, so that a message shown while connecting is not taken for
        // the refusal.
        const size_t shown = prompts.Messages().size();
        EXPECT_EQ(RunRow(*link, context, c.command, c.first, c.last), -1);
        // All three flags are looked at for each case, so a refusal that raised the flag of
        // another block operation would be caught as well.
        for (RequestFlag flag :
             {RequestFlag::BlockRange165, RequestFlag::BlockRange162, RequestFlag::BlockRange173}) {
            EXPECT_FALSE(link->Requests().IsSet(flag));
        }
        // Exactly one new message. It is an ASSERT because the lines below read the last message,
        // which must exist.
        ASSERT_EQ(prompts.Messages().size(), shown + 1);
        EXPECT_EQ(prompts.Messages().back().caption, c.title);
        EXPECT_EQ(prompts.Messages().back().text,
                  std::string(c.why) + " Nothing was sent to the unit.");
    }
}

TEST_F(UnitRequestsTest, LogRangeOf184WantsALink) {
    // Without a link the row still returns 0 and not -1: nothing is raised, but it is no error.
    // The same row with a link raises the flag, as the case for 184 above shows.
    EXPECT_EQ(RunRow(*link, context, 184, 1, 2), 0);
    EXPECT_FALSE(link->Requests().IsSet(RequestFlag::LogRange156));
}

TEST_F(UnitRequestsTest, LiveAndPlaybackModes) {
    // The layout in use, which going live is expected to apply again: the display must record
    // exactly one layout, 4.
    context.display.Layout().ScreenMode = 4;
    neighbours.steeringReady = true;
    // The camera that the dome steering is given on going live, seen below as "dome camera 3".
    ASSERT_TRUE(context.SetStoredProperty("PlayCamera", mor::com::Variant::Integer(3)));
    UnitRequests& requests = link->Requests();
    // Playback is made to look wanted first, flag and disk map both, so the checks below prove
    // that going live takes them back and does not merely leave them down.
    requests.Set(RequestFlag::PlaybackMode115);
    requests.DiskMapWanted = true;
    EXPECT_EQ(RunRow(*link, context, 114), 0);
    EXPECT_TRUE(requests.IsSet(RequestFlag::LiveLookIn114));
    EXPECT_TRUE(requests.IsSet(RequestFlag::CameraTitles102));
    EXPECT_FALSE(requests.IsSet(RequestFlag::PlaybackMode115));
    EXPECT_FALSE(requests.DiskMapWanted);
    EXPECT_TRUE(CurrentLink().liveMode);
    EXPECT_EQ(context.closed, (std::vector<std::string>{"frmDiskView", "frmSearchResults"}));
    EXPECT_EQ(context.display.layouts, std::vector<int>{4});
    // 15 is there with or without dome steering; 27 comes only with it, as the last part of this
    // test shows.
    EXPECT_EQ(Commands(), (std::vector<int16_t>{27, 15}));
    EXPECT_EQ(neighbours.modeSteps, (std::vector<std::string>{"reset steering", "dome camera 3"}));

    // The records only grow, so they are emptied for each mode to hold that mode's steps alone.
    context.events.rows.clear();
    neighbours.modeSteps.clear();
    // Going live raised this flag too. It is lowered so that its return proves playback asks for
    // the titles itself. The live flag is left up on purpose, for playback to take back.
    requests.Clear(RequestFlag::CameraTitles102);
    EXPECT_EQ(RunRow(*link, context, 115), 0);
    EXPECT_TRUE(requests.IsSet(RequestFlag::PlaybackMode115));
    EXPECT_TRUE(requests.IsSet(RequestFlag::CameraTitles102));
    EXPECT_FALSE(requests.IsSet(RequestFlag::LiveLookIn114));
    // Playback needs the disk map and asks for it, the reverse of going live, which withdrew that
    // wish.
    EXPECT_TRUE(requests.DiskMapWanted);
    EXPECT_FALSE(CurrentLink().liveMode);
    EXPECT_EQ(Commands(), (std::vector<int16_t>{28, 16}));
    EXPECT_EQ(neighbours.modeSteps, (std::vector<std::string>{"reset steering", "play forward"}));

    // Without dome steering neither mode touches it.
    neighbours.steeringReady = false;
    // Steps and events of the playback run are removed, so what is found below comes from this
    // last run without steering.
    neighbours.modeSteps.clear();
    context.events.rows.clear();
    EXPECT_EQ(RunRow(*link, context, 114), 0);
    EXPECT_EQ(Commands(), std::vector<int16_t>{15});
    EXPECT_TRUE(neighbours.modeSteps.empty());
}

TEST_F(UnitRequestsTest, TheMethodsStoreWhatTheirRequestsCarry) {
    // Text to the unit: a camera or event that is no byte is refused where it is given.
    EXPECT_TRUE(link->SendAtmText(3, 7, "AB").ok());
    EXPECT_TRUE(link->Requests().IsSet(RequestFlag::UnitText144));
    // Lowered after the accepted text, so that the two refused calls can show they do not raise
    // it.
    link->Requests().Clear(RequestFlag::UnitText144);
    EXPECT_FALSE(link->SendAtmText(256, 7, "CD").ok());
    EXPECT_FALSE(link->SendAtmText(3, -1, "CD").ok());
    EXPECT_FALSE(link->Requests().IsSet(RequestFlag::UnitText144));
    // Still the text of the accepted call. A refused call stores nothing, so "CD" never mixes with
    // an earlier camera and event.
    EXPECT_EQ(link->Stored().text, "AB");
    // The status for the container.
    link->AskForStatus();
    EXPECT_TRUE(link->LinkFlags().containerAskedStatus);
    EXPECT_TRUE(link->Requests().IsSet(RequestFlag::Status171));
    // Custom masks: each outside 0-65535 is 65535; disabling keeps them.
    link->SetCustomCameraMask(true, 70000, -5);
    // 70000 is too high and -5 too low, and both become 65535, which selects every camera and not
    // none.
    EXPECT_TRUE(CurrentLink().customCameraMask);
    EXPECT_EQ(CurrentLink().customCameraMask16, 0xFFFF);
    EXPECT_EQ(CurrentLink().customCameraMask32, 0xFFFF);
    EXPECT_TRUE(link->Requests().IsSet(RequestFlag::CameraMask106));
    // Values inside the range are kept as given. They are set here so that the next call has
    // something to preserve.
    link->SetCustomCameraMask(true, 0x00F0, 0);
    link->Requests().Clear(RequestFlag::CameraMask106);
    // With the switch off the two masks passed are ignored: 3 and 3 are stored nowhere, and 0x00F0
    // and 0 stay.
    link->SetCustomCameraMask(false, 3, 3);
    EXPECT_FALSE(CurrentLink().customCameraMask);
    EXPECT_EQ(CurrentLink().customCameraMask16, 0x00F0);
    EXPECT_EQ(CurrentLink().customCameraMask32, 0);
    // Switching custom masks off changes what the unit should send, so the mask is asked for again
    // just as when they are switched on.
    EXPECT_TRUE(link->Requests().IsSet(RequestFlag::CameraMask106));
}

// The requests a class-10 unit gets from what the rows and methods stored, through the socket.
TEST_F(UnitRequestsTest, TheUnitGetsTheBytesOfWhatWasStored) {
    StartUnit({"--connect-reply", "01 00 00 70"});
    ASSERT_EQ(ConnectToUnit(), kConnected);
    // Disk 2 is chosen first, and it comes back as the last byte of two packets below: the disk
    // map's and the play position's.
    EXPECT_EQ(RunRow(*link, context, 1003, 2), 0);
    link->SendUnitCommand(101, 0, 0);
    // A second flag leads to the same code 137: the flags differ, but the request sent is the
    // same, here with block 185 as B9.
    ASSERT_TRUE(link->AskForMenuBlock(185, RequestFlag::MenuBlock137Slow).ok());
    SendAsTheEngine(RequestFlag::MenuBlock137Slow, 137);
    ASSERT_TRUE(link->SendAtmText(3, 7, "AB").ok());
    SendAsTheEngine(RequestFlag::UnitText144, 144);
    EXPECT_EQ(RunRow(*link, context, 178, 1'000'000'000), 0);
    SendAsTheEngine(RequestFlag::SetUnitDate175, 175);
    // The entries become the unit's block numbers on the way: 0 and 2 go out as 0x100 and 0x300.
    EXPECT_EQ(RunRow(*link, context, 173, 0, 2), 0);
    SendAsTheEngine(RequestFlag::BlockRange173, 173);
    EXPECT_EQ(context.box.shown, "Processing Request...");
    EXPECT_EQ(RunRow(*link, context, 123, 0x1234, 0), 0);
    SendAsTheEngine(RequestFlag::PlayPosition123, 123);
    // The dome message is not stored with a flag. The link takes it from the console at the moment
    // 142 is sent.
    dome->commands.push_back({0x10, 0x05, 0x15});
    link->SendUnitCommand(142, 0, 0);
    // A dome command that went out starts this timer. The refused one in a later test must leave
    // it off.
    EXPECT_TRUE(context.tmrPTZ.Enabled());
    Tables().Search.SearchMask16 = 0x0003;
    // The search values come from the shared tables and are read when 126 is sent, so setting them
    // just before is enough.
    Tables().Search.SearchText = "A";
    SendAsTheEngine(RequestFlag::EventSearch, 126);
    Pass(10);
    std::vector<std::string> requests = peer->Requests();
    // The connection request and the eight sent above. The comparison below relies on their order.
    ASSERT_EQ(requests.size(), 9u);
    requests.erase(requests.begin()); // the connection request
    // A 'p' unit gets the one-mask layout. Only the mask 00 03 and the text are set, so event mask
    // and times are zero; the text has length 1 and the letter 41, and 49 zeros fill its area to
    // 50.
    std::string search = "FF FF 00 04 00 00 00 40 00 03 00 00 00 00 00 00 00 00 00 00 00 01 41";
    for (int i = 0; i < 49; ++i) {
        search += " 00";
    }
    EXPECT_EQ(requests, (std::vector<std::string>{
                            "FF FF 0A 04 00 00 00 01 02",
                            "FF FF 04 00 00 00 00 01 B9",
                            "FF FF 08 00 00 00 00 04 03 07 41 42",
                            "FF FF 09 08 00 00 00 04 3B 9A CA 00",
                            "FF FF 09 0B 00 00 00 08 00 00 01 00 00 00 03 00",
                            "FF FF 0A 01 00 00 00 03 12 34 02",
                            "FF FF 07 00 00 00 00 03 10 05 15",
                            search,
                        }));
}

// The camera mask goes out as the screen and the settings make it when it is sent.
TEST_F(UnitRequestsTest, TheCameraMaskIsMadeWhenItIsSent) {
    StartUnit({"--connect-reply", "01 00 00 41"}); // one mask
    ASSERT_EQ(ConnectToUnit(), kConnected);
    context.display.Layout().ScreenMode = 10;
    // Index 2 is camera 3, whose bit is 0x0004.
    context.display.Layout().CellOfCamera[2] = 0;
    link->SendUnitCommand(106, 0, 0); // camera 3 on screen
    // Only the setting changes between the two sends and nobody tells the link, so the second
    // packet can differ only if the mask is worked out anew each time.
    context.settings.Bandwidth.ShowRq9Menus = true;
    link->SendUnitCommand(106, 0, 0); // the mobile-unit menus: cameras 1-8
    link->SetCustomCameraMask(true, 0x00F0, 0);
    SendAsTheEngine(RequestFlag::CameraMask106, 106);
    // The custom mask is gone but the menus setting still holds, so the mask goes back to cameras
    // 1-8 (00 FF) and not to camera 3 alone.
    link->SetCustomCameraMask(false, 0, 0);
    SendAsTheEngine(RequestFlag::CameraMask106, 106);
    Pass(10);
    const std::vector<std::string> requests = peer->Requests();
    // The connection request and four masks. The size is asserted because the next line steps past
    // the first entry.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(requests.begin() + 1, requests.end()),
              (std::vector<std::string>{
                  "FF FF 01 04 00 00 00 02 00 04",
                  "FF FF 01 04 00 00 00 02 00 FF",
                  "FF FF 01 04 00 00 00 02 00 F0",
                  "FF FF 01 04 00 00 00 02 00 FF",
              }));
}

// A request that cannot go out is logged, told to the container with its reason, and ends at
// once: the engine need not wait for its time-out, and the unit gets nothing.
TEST_F(UnitRequestsTest, ARefusedRequestIsLoggedAndEnded) {
    StartUnit({"--connect-reply", "01 00 00 41"});
    ASSERT_EQ(ConnectToUnit(), kConnected);
    struct Case {
        const char* name;
        // Puts the value that cannot be sent in place. The search text stays in the tables for the
        // later cases, which do not read it; TearDown removes it.
        std::function<void()> store;
        RequestFlag flag;
        int16_t code;
        const char* logged;
    };
    const Case cases[] = {
        {"a search text of 51 characters",
         [] { Tables().Search.SearchText = std::string(51, 'x'); }, RequestFlag::EventSearch, 126,
         "longer than 50"},
        {"a position of 65536",
         [&] {
             // The flag is raised directly with its parameter, without going through row 123, so
             // that the value is first judged when the request is sent.
             link->Requests().Set(RequestFlag::PlayPosition123, {65536, 0});
         },
         RequestFlag::PlayPosition123, 123, "outside -32768 to 65535"},
        {"a dome message when none waits", [] {}, RequestFlag::Ptz142, 142,
         "no dome message of 3 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both records are emptied before the case, as exactly one message to the container is
        // expected from each refusal.
        warnings.clear();
        context.events.rows.clear();
        c.store();
        SendAsTheEngine(c.flag, c.code);
        // Both were set going by SendAsTheEngine before the send, so finding them off proves that
        // the refusal itself ended the request.
        EXPECT_FALSE(link->RequestPending());
        EXPECT_FALSE(context.tmrTimeout.Enabled());
        EXPECT_TRUE(Warned(c.logged));
        const std::vector<std::string> told = Messages();
        ASSERT_EQ(told.size(), 1u);
        // The container gets the same reason as the log, followed by ": not sent".
        EXPECT_NE(told[0].find(c.logged), std::string::npos) << told[0];
        EXPECT_TRUE(told[0].ends_with(": not sent")) << told[0];
    }
    Pass(10);
    // Just the connection request: not even part of a refused packet reached the unit.
    EXPECT_EQ(peer->Requests().size(), 1u);
    EXPECT_FALSE(context.tmrPTZ.Enabled());
}

// A menu block that is not sent is told to the container, and still handled, so that it stages
// the next one instead of waiting for ever.
TEST_F(UnitRequestsTest, AMenuBlockNotSentIsStillHandled) {
    StartUnit({});
    ASSERT_EQ(ConnectToUnit(), kConnected);
    // Two ways to be wrong: ten values where a block has seventeen, and seventeen values of which
    // one, 300, fits no byte.
    const std::vector<int32_t> shortBlock(10, 1);
    const std::vector<int32_t> badValue = {5, 1, 1, 1, 1, 300, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    for (const std::vector<int32_t>* block : {&shortBlock, &badValue}) {
        // The size tells the two blocks apart in a failure: 10 for the short one, 17 for the one
        // with the bad value.
        SCOPED_TRACE(block->size());
        context.events.rows.clear();
        warnings.clear();
        link->SendDataBlk(0, *block);
        EXPECT_FALSE(link->Requests().IsSet(RequestFlag::MenuBlockUpload139));
        EXPECT_TRUE(Warned("not sent"));
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_TRUE(Messages()[0].ends_with(": not sent")) << Messages()[0];
        // The message that the block was not sent is there at once, while event 29 is looked for
        // after some time has passed. It must come for a refused block too, because the container
        // waits for it before staging the next.
        Pass(150);
        EXPECT_EQ(Commands(), std::vector<int16_t>{29});
    }
    EXPECT_EQ(peer->Requests().size(), 1u);
}

TEST(UnitTimeText, DatesOfUnitTimes) {
    // Times are seconds counted from the start of 1 January 1960, and at exactly midnight the text
    // is the date alone. 90,061 is one day (86,400) and 3,661 seconds, so 1/2/1960 1:01:01 AM.
    // 1,262,304,000 is 14,610 days: 40 years of 365 and 10 leap days. The last two rows need an
    // unsigned count, since a signed 32-bit one ends at 2,147,483,647.
    struct Case {
        UnitTime time;
        const char* text;
    } cases[] = {
        {0, "1/1/1960"},
        {86'399, "1/1/1960 11:59:59 PM"},
        {86'400, "1/2/1960"},
        {90'061, "1/2/1960 1:01:01 AM"},
        {1'262'304'000, "1/1/2000"}, // the leap days from 1960 on counted
        {2'147'483'647, "1/19/2028 3:14:07 AM"},
        {2'147'483'648u, "1/19/2028 3:14:08 AM"}, // no longer the end
        {4'294'967'295u, "2/6/2096 6:28:15 AM"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnitTimeText(c.time), c.text) << c.time;
    }
}

TEST(UnitTimeText, Durations) {
    // Hours have at least two digits and no upper limit; they never turn into days. 3,725 is 3,600
    // + 2 * 60 + 5, so 01:02:05. The largest value is 1,193,046 hours with 1,695 seconds left
    // over, which are 28 minutes and 15 seconds.
    struct Case {
        uint32_t seconds;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},
        {3'725, "01:02:05"},
        {359'999, "99:59:59"},
        {360'000, "100:00:00"},
        {4'294'967'295u, "1193046:28:15"}, // a time left of FF FF FF FF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DurationText(c.seconds), c.text) << c.seconds;
    }
}

} // namespace
