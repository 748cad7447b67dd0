// The engine's requests to a connected unit, on a recording UnitRequests: one request a tick
// in the order of priority and only while none is outstanding, the parameters each row
// carries, the disk map on a slow link, the long time-outs of a mobile unit, and the unit step:
// the mode requests, the jump, the next-field request and the disk map over a fast link.

#include "readerctl/playback/PlaybackRig.h"

#include "readerctl/SeamFakes.h"
#include "readerctl/core/SharedTables.h"

using namespace mor::readerctl;
using namespace mor::readerctl::test;

namespace {

using Sent = RecordingRequests::Sent;

// The link options are the unit link's to write; this test writes them as it would.
struct LinkWriter : FakeUnitLinkService {
    static void SetSlowLink(bool slow) { Options().slowLink = slow; }
};

class RequestPhaseTest : public PlaybackRig {
protected:
    void Connect(uint8_t unitKind) {
        SourceState source;
        source.kind = SourceKind::Unit;
        source.open = true;
        source.unitKind = unitKind;
        control.SetSource(source);
    }
};

TEST_F(RequestPhaseTest, TwoFlagsLeaveOnTwoTicksInTableOrder) {
    Connect('P');
    requests->Set(RequestFlag::DiskList148);
    requests->Set(RequestFlag::Reserved193);
    playback->EngineTick();
    // Outstanding: the next ticks only count.
    playback->EngineTick();
    playback->EngineTick();
    EXPECT_EQ(playback->PendingTicks(), 2);
    EXPECT_EQ(requests->sent, (std::vector<Sent>{{193, 0, 0, 100}}));
    requests->Reply();
    playback->EngineTick();
    EXPECT_EQ(requests->sent, (std::vector<Sent>{{193, 0, 0, 100}, {148, 0, 0, 10'000}}));
    EXPECT_FALSE(requests->IsSet(RequestFlag::DiskList148));
    EXPECT_FALSE(requests->IsSet(RequestFlag::Reserved193));
}

// A connection being made pumps the timers: a tick then neither sends nor counts, and the
// request waiting goes out on the first tick after the connection is made.
TEST_F(RequestPhaseTest, NoTickWhileTheLinkIsConnecting) {
    Connect('P');
    requests->Set(RequestFlag::CameraTitles102);
    requests->Set(RequestFlag::Reserved193);
    requests->connecting = true;
    playback->EngineTick();
    playback->EngineTick();
    EXPECT_TRUE(requests->sent.empty());
    EXPECT_EQ(playback->PendingTicks(), 0);
    EXPECT_TRUE(requests->IsSet(RequestFlag::Reserved193));
    requests->connecting = false;
    playback->EngineTick();
    EXPECT_EQ(requests->sent, (std::vector<Sent>{{193, 0, 0, 100}}));
}

TEST_F(RequestPhaseTest, RowsCarryTheirParametersAndTimeOuts) {
    control.settings.Bandwidth.RawAudioBytesMin = 800;
    control.settings.Bandwidth.RawAudioBytesMax = 4000;
    control.stored["PlayCamera"] = mor::com::Variant::Byte(3);
    struct Case {
        const char* name;
        RequestFlag flag;
        RequestParams stored;
        uint8_t unitKind;
        bool longTimeouts;
        Sent sent;
    };
    const Case cases[] = {
        {"a block range from the command entry",
         RequestFlag::BlockRange162,
         {7, 9},
         'P',
         false,
         {162, 7, 9, 100}},
        {"134 off", RequestFlag::SearchProgress134, {}, 'P', false, {134, 0, 0, 300}},
        {"134 on", RequestFlag::SearchCancel134, {}, 'P', false, {134, 1, 0, 300}},
        {"168 with the camera", RequestFlag::UnitAudio168, {}, 'P', false, {168, 3, 0, 1'000}},
        {"the second 137 waits 3 s",
         RequestFlag::MenuBlock137Slow,
         {4, 0},
         'P',
         false,
         {137, 4, 0, 3'000}},
        {"a mobile unit's long time-outs: 30 s from 1 s up",
         RequestFlag::UnitAudio168,
         {},
         0x40,
         true,
         {168, 3, 0, 30'000}},
        {"a mobile unit's long time-outs leave short ones",
         RequestFlag::Reserved193,
         {},
         0x40,
         true,
         {193, 0, 0, 100}},
        {"long time-outs are a mobile unit's only",
         RequestFlag::DiskList148,
         {},
         'P',
         true,
         {148, 0, 0, 10'000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect(c.unitKind);
        requests->LongTimeoutUnit = c.longTimeouts;
        requests->Reply();
        requests->sent.clear();
        requests->Set(c.flag, c.stored);
        playback->EngineTick();
        EXPECT_EQ(requests->sent, std::vector<Sent>{c.sent});
    }
    EXPECT_EQ(requests->RawAudioBytesMin, 800);
    EXPECT_EQ(requests->RawAudioBytesMax, 4000);
}

TEST_F(RequestPhaseTest, ASlowLinksDiskHeadersAreDroppedUnlessAClipRecords) {
    Connect('P');
    ASSERT_TRUE(CurrentLink().slowLink);
    requests->Set(RequestFlag::DiskHeaders101);
    requests->Set(RequestFlag::SlowLinkStep188);
    playback->EngineTick();
    EXPECT_EQ(requests->sent, (std::vector<Sent>{{188, 0, 0, 200}}));
    EXPECT_FALSE(requests->IsSet(RequestFlag::DiskHeaders101));

    requests->Reply();
    requests->Recording60D = true;
    requests->Set(RequestFlag::DiskHeaders101);
    playback->EngineTick();
    EXPECT_EQ(requests->sent.back(), (Sent{101, 0, 0, 10'000}));
}

TEST_F(RequestPhaseTest, TheUnitStep) {
    Connect('P');
    ASSERT_TRUE(Run(107).ok());
    ASSERT_TRUE(CurrentPlay().playing);
    // Mode requests first, then the others, then (none set) the next field.
    requests->Set(RequestFlag::CameraTitles102);
    requests->Set(RequestFlag::PlaybackMode115);
    requests->Set(RequestFlag::EventSearch, {11, 12});
    requests->Set(RequestFlag::MoreResults);
    requests->DiskMapWanted = true; // a slow link asks for it later
    const size_t layouts = control.screen.layouts.size();
    for (int i = 0; i < 4; ++i) {
        playback->EngineTick();
        requests->Reply();
    }
    EXPECT_EQ(requests->sent,
              (std::vector<Sent>{{115, 0, 0, 100}, {102, 0, 0, 5'000}, {128, 11, 12, 7'000}}));
    EXPECT_EQ(requests->prepared, (std::vector<int16_t>{-1}));
    EXPECT_EQ(control.screen.layouts.size(), layouts + 1); // after the search request

    // A jump: request 103 with the target.
    playback->JumpTo(41, 3, Playback::JumpKind::ExactField);
    playback->EngineTick();
    requests->Reply();
    EXPECT_EQ(requests->sent.back(), (Sent{103, 41, 3, 100}));

    // Over a fast link the disk map goes first.
    LinkWriter::SetSlowLink(false);
    requests->Set(RequestFlag::Status171);
    playback->EngineTick();
    requests->Reply();
    EXPECT_EQ(requests->sent.back(), (Sent{101, 0, 0, 10'000}));
    EXPECT_FALSE(requests->DiskMapWanted);
    playback->EngineTick();
    requests->Reply();
    EXPECT_EQ(requests->sent.back(), (Sent{171, 0, 0, 3'000}));

    // A single step sends one next-field request and stops.
    playback->Field_Reverse();
    playback->EngineTick();
    EXPECT_EQ(requests->prepared.back(), 0);
    EXPECT_FALSE(CurrentPlay().playing);
}

TEST_F(RequestPhaseTest, AGoToTimeLetsAWaitingClipTakeTheNextImagesBlock) {
    Connect('P');
    ASSERT_TRUE(Run(107).ok());
    requests->ClipStartBlock = UnitRequests::kClipWaitsForJump;
    requests->Set(RequestFlag::GoToTime122, {123456, 0});
    playback->EngineTick();
    EXPECT_EQ(requests->sent, (std::vector<Sent>{{122, 123456, 0, 100}}));
    EXPECT_EQ(requests->ClipStartBlock, UnitRequests::kClipTakesNextImage);
}

TEST_F(RequestPhaseTest, DiscoveryGoesOutOnceWhileNoUnitIsConnected) {
    ASSERT_TRUE(CurrentLink().discoveryPending);
    playback->EngineTick();
    playback->EngineTick();
    EXPECT_EQ(requests->discoveries, 1);
    EXPECT_TRUE(requests->sent.empty());
}

// Custom 1 on a unit's disk: entry 9 of a table of ten sends the read pointer to its block;
// entry 10 and -1 name no entry and change nothing.
TEST_F(RequestPhaseTest, PlayFromAnEntryOfTheUnitsDiskMap) {
    Connect('A');
    Tables().DiskBlockTable.assign(10, DiskBlockEntry{});
    for (uint32_t i = 0; i < 10; ++i) {
        Tables().DiskBlockTable[i].blockNumber = 1000 + i;
    }
    ASSERT_TRUE(RunFor(CommandSource::Unit, 1, 9).ok());
    EXPECT_TRUE(CurrentPlay().jumpPending);
    EXPECT_EQ(CurrentPlay().targetBlock, 1009);
    EXPECT_EQ(CurrentPlay().targetField, 0);
    ASSERT_TRUE(Run(107).ok());
    playback->EngineTick();
    requests->Reply();
    EXPECT_EQ(requests->sent.back(), (Sent{103, 1009, 0, 100}));
    EXPECT_FALSE(CurrentPlay().jumpPending);

    for (int32_t entry : {10, -1}) {
        SCOPED_TRACE(entry);
        ASSERT_TRUE(RunFor(CommandSource::Unit, 1, entry).ok());
        EXPECT_FALSE(CurrentPlay().jumpPending);
        EXPECT_EQ(CurrentPlay().targetBlock, 1009);
    }
}

} // namespace
