// The unit link's reply dispatch as a table over its rows: the state before, what the neighbours
// are asked, the events in order and whether the request is still outstanding after; and
// replies too short for their row, dropped with the request ended.

#include "readerctl/FakeControlContext.h"

#include "platform/base/Check.h"
#include "platform/win/Warning.h"
#include "readerctl/SeamFakes.h"
#include "readerctl/core/CommandRow.h"
#include "readerctl/core/DiskViewState.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/unitlink/HandleUnitMessage.h"
#include "readerctl/unitlink/UnitLink.h"
#include "readerctl/unitlink/clsStatusString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace mor::readerctl;
using mor::com::Variant;
using mor::readerctl::test::EventRow;
namespace row = mor::readerctl::test::row;

// Says which neighbour was asked, with the payload's length or value.
struct RecordingHandlers : FakeUnitReplyHandlers {
    // What was asked, in order. The four flags below are the answers the fake gives back, and a
    // row sets them in its before step.
    std::vector<std::string> calls;
    bool imageEndsRequest = false;
    bool clip = false;
    bool exportOpen = false;
    bool recordFileOpen = false;

    // Gives entries such as "DiskMap 40": the name, a space, then the payload's length or the
    // value passed.
    void Add(const std::string& what, size_t n) { calls.push_back(what + " " + std::to_string(n)); }
    bool HandleImagePacket(std::span<const uint8_t> d) override {
        Add("Image", d.size());
        return imageEndsRequest;
    }
    bool HandleImageWithAudio(std::span<const uint8_t> d, int16_t source) override {
        // The source number is joined to the name without a space, so source 1 with 30 bytes reads
        // "ImageWithAudio1 30".
        Add("ImageWithAudio" + std::to_string(source), d.size());
        return imageEndsRequest;
    }
    void HandleVideoFormat(std::span<const uint8_t> d) override { Add("VideoFormat", d.size()); }
    void RefreshTimeOverlay() override { calls.push_back("RefreshTimeOverlay"); }
    void DiskMap(std::span<const uint8_t> d) override { Add("DiskMap", d.size()); }
    void MobileDiskMap(std::span<const uint8_t> d) override { Add("MobileDiskMap", d.size()); }
    void DiskList(std::span<const uint8_t> d) override { Add("DiskList", d.size()); }
    void SearchResults(std::span<const uint8_t> d) override { Add("SearchResults", d.size()); }
    void SearchProgress(uint8_t percent) override { Add("SearchProgress", percent); }
    void UnitLogFile(std::span<const uint8_t> d) override { Add("UnitLogFile", d.size()); }
    void WalletFile(std::span<const uint8_t> d) override { Add("WalletFile", d.size()); }
    // This question and the two others about open files answer from a flag without recording a
    // call. The dispatcher may ask them as often as it likes without disturbing a row's expected
    // list.
    bool ClipRecording() const override { return clip; }
    void SaveClipBlock(std::span<const uint8_t> d) override { Add("SaveClipBlock", d.size()); }
    void ExportBlock(std::span<const uint8_t> d) override { Add("ExportBlock", d.size()); }
    bool ExportDatabaseOpen() const override { return exportOpen; }
    // The number is converted to an unsigned size, so a negative block would show up as a huge
    // value. The 2100000001 expected below fits in an int32_t and comes through unchanged.
    void ExportImage(int32_t block) override { Add("ExportImage", size_t(block)); }
    bool RecordFileOpen() const override { return recordFileOpen; }
    void AddRecordFileCameraTitles(std::span<const uint8_t> d) override {
        Add("AddRecordFileCameraTitles", d.size());
    }
    void ReleaseRecordDatabase() override { calls.push_back("ReleaseRecordDatabase"); }
    void PlayFromEntry(int32_t entry) override { Add("PlayFromEntry", size_t(entry)); }
    void EndOfPlay() override { calls.push_back("EndOfPlay"); }
    void ForgetLastBlockShown() override { calls.push_back("ForgetLastBlockShown"); }
    void StepOneField(bool forward) override { Add("StepOneField", forward); }
};

class DispatchContext : public test::FakeControlContext {
public:
    // Showing the box does nothing, and taking it down is counted. The rows can so tell the
    // replies that close the wait box from those that leave it alone.
    struct CountingWaitBox : WaitBox {
        void Show(const std::string&, WaitBoxMode) override {}
        void Unload() override { ++unloads; }
        int unloads = 0;
    };
    WaitBox& Wait() override { return box; }
    CountingWaitBox box;
};

// The common ground of the dispatch tests: a link without a connection, recording neighbours and a
// context that keeps the events. Since nothing is sent or received, a test calls Reply, which arms
// a request and passes the bytes straight to HandleUnitMessage.
class DispatchTest : public ::testing::Test {
public:
    void SetUp() override {
        // The disk view and the shared tables belong to the process and not to the fixture.
        // Without this, a play cycle set by one row would change how the next one ends its
        // recorded data.
        ResetLibraryStateForTests();
        link = std::make_unique<UnitLink>(context);
        link->SetReplyHandlers(&handlers);
    }
    void SetUnit(uint8_t kind, SourceKind source = SourceKind::Unit) {
        // The present state is read, changed in two fields and stored again, so that the rest of
        // it stays as it was.
        SourceState state = context.Source();
        state.unitKind = kind;
        state.kind = source;
        context.SetSource(state);
    }
    // The reply, after a request was armed.
    void Reply(uint8_t messageClass, uint8_t messageType, std::vector<uint8_t> data) {
        // A request has to be outstanding, or RequestPending afterwards could not tell a reply
        // that ended its request from one that left it.
        link->ArmRequestTimeout(1000);
        // Cleared after the arming and after a test's own set-up, so that the list holds what the
        // reply alone raised.
        context.events.rows.clear();
        link->HandleUnitMessage(messageClass, messageType, data);
    }

    // Takes the warnings that would otherwise go to the log. Tests use them both ways: a good
    // reply must leave none, and a dropped one must leave exactly one.
    mor::win::ScopedWarningHandler quiet{
        [this](std::string_view text) { warnings.emplace_back(text); }};
    std::vector<std::string> warnings;
    DispatchContext context;
    RecordingHandlers handlers;
    // Declared last and so destroyed first, while the context and the handlers it refers to still
    // exist.
    std::unique_ptr<UnitLink> link;
};

using Strings = std::vector<std::string>;
using Events = std::vector<EventRow>;

// One reply with the state before it and what must follow. The last two members have defaults, so
// a short row can stop at pendingAfter and still claims that the wait box was not taken down.
struct DispatchCase {
    const char* name;
    uint8_t messageClass;
    uint8_t messageType;
    std::vector<uint8_t> data;
    std::function<void(DispatchTest&)> before; // may be empty
    Strings calls;
    Events events;
    bool pendingAfter;
    int waitBoxUnloads = 0;
    std::function<void(DispatchTest&)> after = {}; // further checks; may be empty
};

// The case table stands outside the fixture, so its lambdas get at the fixture's parts through
// these small functions.
UnitLink& LinkOf(DispatchTest& t) {
    return *t.link;
}
RecordingHandlers& HandlersOf(DispatchTest& t) {
    return t.handlers;
}
DispatchContext& ContextOf(DispatchTest& t) {
    return t.context;
}
void UnitOf(DispatchTest& t, uint8_t kind, SourceKind source = SourceKind::Unit) {
    t.SetUnit(kind, source);
}
// The link's options as the container's command 125 sets them: 0 a slow link.
void SlowLink(DispatchTest& t) {
    // Looks the command up in the link's own table and runs its action, so the option is set by
    // the same code the container would use.
    for (const CommandRow& row : t.link->Commands()) {
        if (row.command == 125) {
            (void)row.act(t.context, {125, 0, 0, {}});
        }
    }
}

// A mobile unit whose connection reply marked its link slow.
void SlowUnit(DispatchTest& t) {
    // This mark comes from the unit and is separate from the container's setting made by SlowLink.
    // The rows for 102/1 set them apart: a mobile unit needs this one, and the setting alone is
    // not enough.
    LinkOf(t).Requests().LongTimeoutUnit = true;
}

// The first byte can be chosen because some replies start with a number that decides their
// handling. With n = 0 there is no first byte, and the value is ignored.
std::vector<uint8_t> Bytes(size_t n, uint8_t first = 0) {
    std::vector<uint8_t> b(n, 0);
    if (n) {
        b[0] = first;
    }
    return b;
}

// The identity block of a recorder: type byte 10, model "jr16qa " in lower case.
const std::vector<uint8_t> kIdentityBlock{0xB9, 0x00, 0x0A, 'j', 'r', '1', '6', 'q', 'a',
                                          ' ',  0,    0,    0,   0,   0,   0,   0};

// The names become test names, so they must be unique and use letters, digits and underscores. In
// the two rows for the unit's date the four bytes are big-endian seconds from the start of 1960:
// 0x3C is 60, one minute past midnight, and FF FF FF FF is 4294967295, which a signed reading
// would turn into a time before 1960.
const DispatchCase kCases[] = {
    {"disk_map_of_a_recorder", 100, 0, Bytes(40), {}, {"DiskMap 40"}, {}, false},
    {"camera_titles_set_and_drawn",
     100,
     1,
     {'G', 'A', 'T', 'E', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {},
     {},
     {},
     false,
     0,
     [](DispatchTest& t) { EXPECT_EQ(ContextOf(t).titles[0], "GATE"); }},
    {"camera_titles_go_into_the_open_record_file_too",
     100,
     101,
     Bytes(32),
     [](DispatchTest& t) { HandlersOf(t).recordFileOpen = true; },
     {"AddRecordFileCameraTitles 32"},
     {},
     false},
    {"search_results_end_the_search_and_its_progress_window",
     100,
     4,
     Bytes(12),
     {},
     {"SearchResults 12"},
     {},
     false,
     0,
     [](DispatchTest& t) {
         // Neither search flag may be left after the results, and the progress window is closed by
         // its form's name.
         EXPECT_FALSE(LinkOf(t).Requests().IsSet(RequestFlag::EventSearch));
         EXPECT_FALSE(LinkOf(t).Requests().IsSet(RequestFlag::AlarmSearch149));
         EXPECT_EQ(ContextOf(t).closed, Strings{"frmEventSearchProgress"});
     }},
    {"search_results_keep_a_next_page_asked_before_they_came",
     100,
     4,
     Bytes(12),
     [](DispatchTest& t) {
         // The two flags together mean that a further page of the same search is wanted, so the
         // results that come are still delivered. EventSearch without MoreResults would mean a
         // newer search, and the page would be dropped, as a later test checks.
         LinkOf(t).Requests().Set(RequestFlag::MoreResults);
         LinkOf(t).Requests().Set(RequestFlag::EventSearch);
     },
     {"SearchResults 12"},
     {},
     false,
     0,
     [](DispatchTest& t) {
         EXPECT_TRUE(LinkOf(t).Requests().IsSet(RequestFlag::EventSearch));
         EXPECT_TRUE(LinkOf(t).Requests().IsSet(RequestFlag::MoreResults));
     }},
    {"class_ten_search_results_leave_the_search_flags",
     110,
     6,
     Bytes(12),
     [](DispatchTest& t) {
         // The same flags as in the row above, with the results arriving as 110/6: they are
         // delivered and the search stays asked here too.
         LinkOf(t).Requests().Set(RequestFlag::MoreResults);
         LinkOf(t).Requests().Set(RequestFlag::EventSearch);
     },
     {"SearchResults 12"},
     {},
     false,
     0,
     [](DispatchTest& t) { EXPECT_TRUE(LinkOf(t).Requests().IsSet(RequestFlag::EventSearch)); }},
    {"search_progress_does_not_end_the_search", 100, 6, {50}, {}, {"SearchProgress 50"}, {}, true},
    {"100_7_changes_nothing", 100, 7, Bytes(3), {}, {}, {}, true},
    {"an_image_the_handler_leaves_pending", 101, 0, Bytes(30), {}, {"Image 30"}, {}, true},
    {"an_image_the_handler_ends",
     110,
     5,
     Bytes(30),
     [](DispatchTest& t) { HandlersOf(t).imageEndsRequest = true; },
     {"Image 30"},
     {},
     false},
    {"an_image_with_audio_from_the_unit",
     101,
     102,
     Bytes(30),
     [](DispatchTest& t) { HandlersOf(t).imageEndsRequest = true; },
     {"ImageWithAudio1 30"},
     {},
     false},
    {"an_export_block", 101, 1, Bytes(8), {}, {"ExportBlock 8"}, {}, true},
    {"a_block_without_a_clip_goes_to_the_export",
     101,
     101,
     Bytes(8),
     {},
     {"ExportBlock 8"},
     {},
     true},
    {"a_block_of_a_clip_is_saved_and_ends_the_request",
     101,
     101,
     Bytes(8),
     [](DispatchTest& t) { HandlersOf(t).clip = true; },
     {"SaveClipBlock 8"},
     {},
     false},
    {"102_0_ends_the_request", 102, 0, {}, {}, {}, {}, false},
    {"102_1_on_a_slow_mobile_link_asks_for_188",
     102,
     1,
     {},
     [](DispatchTest& t) {
         // Both conditions are needed for step 188: the unit is of the mobile kind '@', and the
         // unit itself was marked slow.
         UnitOf(t, '@');
         SlowUnit(t);
     },
     {},
     {},
     true,
     0,
     [](DispatchTest& t) {
         EXPECT_TRUE(LinkOf(t).Requests().IsSet(RequestFlag::SlowLinkStep188));
     }},
    {"102_1_of_a_mobile_unit_at_the_slow_setting_alone_asks_for_nothing",
     102,
     1,
     {},
     [](DispatchTest& t) {
         // Only the container's setting is slow here. Taking it for the unit's own mark would send
         // step 188 where it is not wanted.
         UnitOf(t, '@');
         SlowLink(t);
     },
     {},
     {},
     true,
     0,
     [](DispatchTest& t) {
         EXPECT_FALSE(LinkOf(t).Requests().IsSet(RequestFlag::SlowLinkStep188));
     }},
    {"102_1_of_a_recorder_asks_for_nothing",
     102,
     1,
     {},
     [](DispatchTest& t) {
         // Both slow marks are set and still nothing is asked, because the kind 'A' is not a
         // mobile one.
         UnitOf(t, 'A');
         SlowLink(t);
         SlowUnit(t);
     },
     {},
     {},
     true,
     0,
     [](DispatchTest& t) {
         EXPECT_FALSE(LinkOf(t).Requests().IsSet(RequestFlag::SlowLinkStep188));
     }},
    {"end_of_the_recorded_data",
     102,
     4,
     {},
     {},
     {"EndOfPlay", "ForgetLastBlockShown"},
     {row::GenericCommand{11}},
     false,
     0,
     [](DispatchTest& t) { EXPECT_TRUE(LinkOf(t).Requests().DiskMapWanted); }},
    {"end_of_the_recorded_data_ends_an_export_first",
     102,
     4,
     {},
     [](DispatchTest& t) { HandlersOf(t).exportOpen = true; },
     {"ExportImage 2100000001", "EndOfPlay", "ForgetLastBlockShown"},
     {row::GenericCommand{11}},
     false},
    {"end_of_the_recorded_data_in_a_play_cycle_with_its_own_end_entry_ends_play",
     102,
     4,
     {},
     [](DispatchTest&) {
         // The cycle has an end entry of its own, 7. Reaching the end of the data is then not the
         // cycle's turning point, and play ends as it does without a cycle.
         DiskView().CyclePlay = true;
         DiskView().CycleStartBlock = 3;
         DiskView().CycleEndBlock = 7;
     },
     {"EndOfPlay", "ForgetLastBlockShown"},
     {row::GenericCommand{11}},
     false},
    {"end_of_the_recorded_data_in_a_play_cycle_starts_it_again",
     102,
     4,
     {},
     [](DispatchTest&) {
         // The disk view's Play Cycle from entry 3 to the end of the data.
         DiskView().CyclePlay = true;
         // An end of -1 means up to the end of the data, so the end of the data is where the cycle
         // starts over from entry 3. Play does not end: no event 11 is raised and no new disk map
         // is wanted.
         DiskView().CycleStartBlock = 3;
         DiskView().CycleEndBlock = -1;
     },
     {"PlayFromEntry 3", "ForgetLastBlockShown"},
     {},
     false,
     0,
     [](DispatchTest& t) { EXPECT_FALSE(LinkOf(t).Requests().DiskMapWanted); }},
    {"the_identity_block_awaited",
     104,
     0,
     kIdentityBlock,
     [](DispatchTest& t) { LinkOf(t).LinkFlags().identityPending = true; },
     {},
     {row::GenericStringDataCommand{20, "", 1, 0, 0}, row::GenericStringDataCommand{8, "", 0, 0, 0},
      row::GenericStringDataCommand{20, "", 0, 0, 0}},
     false,
     0,
     [](DispatchTest& t) { EXPECT_FALSE(LinkOf(t).LinkFlags().identityPending); }},
    {"block_185_not_awaited_goes_to_the_container_that_asked",
     104,
     0,
     kIdentityBlock,
     [](DispatchTest& t) { LinkOf(t).LinkFlags().containerAskedMenuBlock = true; },
     {},
     {row::MenuBlock{Variant::Bytes(kIdentityBlock)}},
     false,
     0,
     [](DispatchTest& t) { EXPECT_FALSE(LinkOf(t).LinkFlags().containerAskedMenuBlock); }},
    {"a_menu_block_nobody_asked_for_is_uploaded_data",
     104,
     0,
     {7, 1, 2},
     {},
     {},
     {row::UpLoadDataBlk{0, {7, 1, 2}}},
     false},
    {"another_class_104_type_ends_the_request", 104, 3, {1}, {}, {}, {}, false},
    {"accepted_link_type_0_asks_for_the_alarm_history",
     105,
     0,
     {1, 0, 0},
     [](DispatchTest& t) { UnitOf(t, 0, SourceKind::ServerRemote); },
     {},
     {},
     false,
     0,
     [](DispatchTest& t) {
         // The source kind ServerRemote selects the rows for accepted links, where class 105 has
         // other rules than on a link to a unit.
         EXPECT_TRUE(LinkOf(t).LinkFlags().alarmHistoryWanted);
         EXPECT_EQ(LinkOf(t).ReplyStatus(), kReplyRefused); // no connection reply was read
     }},
    {"accepted_link_status_raises_no_status_info",
     105,
     1,
     Bytes(60),
     [](DispatchTest& t) {
         // The container's question stays open: on an accepted link the status does not answer it.
         // On a link to a unit the same reply clears this flag, as the status test further down
         // checks.
         UnitOf(t, 0, SourceKind::ServerRemote);
         LinkOf(t).LinkFlags().containerAskedStatus = true;
     },
     {},
     {},
     false,
     0,
     [](DispatchTest& t) { EXPECT_TRUE(LinkOf(t).LinkFlags().containerAskedStatus); }},
    {"accepted_link_other_type_leaves_the_request",
     105,
     2,
     {},
     [](DispatchTest& t) { UnitOf(t, 0, SourceKind::ServerRemote); },
     {},
     {},
     true},
    {"a_status_nobody_asked_for", 105, 1, Bytes(51), {}, {}, {}, false},
    {"106_0_ends_the_request", 106, 0, Bytes(4), {}, {}, {}, false},
    {"109_0_asks_for_the_disk_map",
     109,
     0,
     {},
     {},
     {},
     {},
     false,
     1,
     [](DispatchTest& t) { EXPECT_TRUE(LinkOf(t).Requests().DiskMapWanted); }},
    {"109_6_asks_for_the_disk_map", 109, 6, {}, {}, {}, {}, false, 1},
    {"109_11_asks_for_the_disk_map", 109, 11, {}, {}, {}, {}, false, 1},
    {"109_1_the_mobile_disk_map", 109, 1, Bytes(20), {}, {"MobileDiskMap 20"}, {}, false, 1},
    {"109_2_the_unit_log", 109, 2, Bytes(8), {}, {"UnitLogFile 8"}, {}, false, 1},
    {"109_3_the_wallet", 109, 3, Bytes(6), {}, {"WalletFile 6"}, {}, false, 0},
    {"109_4_done", 109, 4, {}, {}, {}, {}, false, 1},
    {"109_5_done", 109, 5, {}, {}, {}, {}, false, 1},
    {"109_7_done", 109, 7, {}, {}, {}, {}, false, 1},
    {"109_12_the_unit_date",
     109,
     12,
     {0x00, 0x00, 0x00, 0x3C},
     {},
     {},
     {row::RQDate{"1/1/1960 12:01:00 AM"}},
     false,
     0,
     [](DispatchTest& t) { EXPECT_EQ(LinkOf(t).LinkFlags().unitDate, 60u); }},
    {"109_12_a_date_past_2028_is_read_unsigned",
     109,
     12,
     {0xFF, 0xFF, 0xFF, 0xFF},
     {},
     {},
     {row::RQDate{"2/6/2096 6:28:15 AM"}},
     false,
     0,
     [](DispatchTest& t) { EXPECT_EQ(LinkOf(t).LinkFlags().unitDate, 4294967295u); }},
    {"110_0_the_disk_list", 110, 0, Bytes(9), {}, {"DiskList 9"}, {}, false},
    {"111_0_video_format", 111, 0, Bytes(2), {}, {"VideoFormat 2"}, {}, false},
    {"a_class_103_reply_changes_nothing", 103, 0, Bytes(2), {}, {}, {}, true},
    {"a_class_107_reply_changes_nothing", 107, 1, Bytes(2), {}, {}, {}, true},
    {"a_class_108_reply_changes_nothing", 108, 0, Bytes(2), {}, {}, {}, true},
    {"an_unknown_109_type_changes_nothing", 109, 9, Bytes(2), {}, {}, {}, true},
};

class DispatchRows : public DispatchTest, public ::testing::WithParamInterface<DispatchCase> {};

// Runs one row in a fixture of its own. The row's state comes first, then the reply, then the
// checks common to all rows, and last the row's own.
TEST_P(DispatchRows, CallsRaisesAndEndsAsItsRowSays) {
    const DispatchCase& c = GetParam();
    if (c.before) {
        c.before(*this);
    }
    // The row's set-up may itself have led to calls. They are removed so that the list holds what
    // the reply caused.
    handlers.calls.clear();
    Reply(c.messageClass, c.messageType, c.data);
    EXPECT_EQ(handlers.calls, c.calls);
    EXPECT_EQ(context.events.rows, c.events);
    EXPECT_EQ(link->RequestPending(), c.pendingAfter);
    EXPECT_EQ(context.box.unloads, c.waitBoxUnloads);
    // The text after the check is put together only when it fails, which means that a warning
    // exists, so front() is not called on an empty list.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    if (c.after) {
        c.after(*this);
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, DispatchRows, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A search asked after the last search request went out (the engine lowers the flag as it
// sends): a page that comes now answers the earlier search. It is dropped, said, and the newer
// search stays asked; the request it answers still ends.
TEST_F(DispatchTest, APageOfAnEarlierSearchIsDroppedAndTheNewerSearchStaysAsked) {
    // The type stands before the class here, the other way round from the arguments of Reply, so a
    // new row has to keep to this order: 4, 100 is the reply 100/4.
    struct Case {
        const char* name;
        uint8_t messageType;
        uint8_t messageClass;
        RequestFlag asked;
    };
    const Case cases[] = {{"an event search after 100/4", 4, 100, RequestFlag::EventSearch},
                          {"a motion search after 100/104", 104, 100, RequestFlag::AlarmSearch149},
                          {"an event search after 110/6", 6, 110, RequestFlag::EventSearch}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both flags are lowered and one is raised again, so each round has a single search asked.
        // MoreResults is not set, which is what makes the search a newer one and not a next page.
        link->Requests().Clear(RequestFlag::EventSearch);
        link->Requests().Clear(RequestFlag::AlarmSearch149);
        link->Requests().Set(c.asked);
        handlers.calls.clear();
        context.closed.clear();
        warnings.clear();
        Reply(c.messageClass, c.messageType, Bytes(12));
        // The page must leave no trace at the neighbours: it is not delivered, the newer search's
        // flag stays up, and its progress window stays open.
        EXPECT_TRUE(handlers.calls.empty()) << handlers.calls.front();
        EXPECT_TRUE(link->Requests().IsSet(c.asked));
        EXPECT_TRUE(context.closed.empty());
        // The request ends even though its answer is thrown away. If it stayed pending, it would
        // hold on until its timeout although the unit has replied.
        EXPECT_FALSE(link->RequestPending());
        EXPECT_EQ(warnings, Strings{"unit search results: the answer to an earlier search, "
                                    "dropped: a newer search is on its way"});
    }
}

// A reply with too few bytes for what its row reads from it. Nothing is listed as expected, since
// the same outcome holds for every case.
struct ShortCase {
    const char* name;
    uint8_t messageClass;
    uint8_t messageType;
    std::vector<uint8_t> data;
};

class ShortReplies : public DispatchTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(ShortReplies, AreDroppedLoggedAndEndTheirRequest) {
    const ShortCase& c = GetParam();
    // With both flags up, a class 104 reply has someone waiting for it. That nothing is raised is
    // then due to its length and not to nobody having asked.
    link->LinkFlags().identityPending = true;
    link->LinkFlags().containerAskedMenuBlock = true;
    Reply(c.messageClass, c.messageType, c.data);
    EXPECT_TRUE(handlers.calls.empty());
    EXPECT_TRUE(context.events.rows.empty());
    EXPECT_FALSE(link->RequestPending());
    // A fatal check, because the next line reads the first warning.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("dropped"), std::string::npos) << warnings[0];
}

// The last case has its block number, 0xB9 or 185, and is as long as the three-byte block that the
// table above accepts as uploaded data. It is dropped for what the identity needs beyond the
// number, so the length a row asks for is not the whole check.
const ShortCase kShortCases[] = {
    {"menu_block_without_its_number", 104, 0, {}},
    {"unit_date_of_two_bytes", 109, 12, {0x00, 0x3C}},
    {"search_progress_without_its_percentage", 100, 6, {}},
    // Block 185 awaited as the identity, but without its model code.
    {"identity_block_of_three_bytes", 104, 0, {0xB9, 0x00, 0x0A}},
};

INSTANTIATE_TEST_SUITE_P(Replies, ShortReplies, ::testing::ValuesIn(kShortCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A row can be hidden by an earlier one that matches the same class and type. The lookup is
// therefore compared by address: it has to give back this very row, not one with equal contents.
TEST_F(DispatchTest, EveryRowOfTheTableIsReachedByItsClassAndType) {
    for (const UnitReplyRow& row : UnitReplyRows()) {
        // A row for any type has no single type to look up; the next test searches one for it.
        if (row.messageType == kAnyReplyType) {
            continue;
        }
        // The same class and type can have one row for accepted links and another for units, so
        // the source has to fit the row.
        const SourceKind source = row.acceptedLink ? SourceKind::ServerRemote : SourceKind::Unit;
        EXPECT_EQ(FindReplyRow(row.messageClass, uint8_t(row.messageType), source), &row)
            << int(row.messageClass) << "/" << row.messageType;
    }
}

// The table against the dispatcher: a reply of each row, long enough for it, with a request
// outstanding, ends that request exactly when the row says so; where the row leaves it to the
// handler, the request ends when the neighbour says it does (an image it ended, a clip's block)
// and stays when it does not. No handler says anything its row does not leave to it.
TEST_F(DispatchTest, EachRowsPendingRuleIsWhatTheDispatcherDoes) {
    size_t failedChecks = 0;
    // Failed checks inside the dispatcher are counted instead of taking their usual course, and
    // the earlier handler is put back after the loop. The count has to be 0 at the end.
    const auto previous = mor::SetCheckHandler([&](auto, auto, int) { ++failedChecks; });
    for (const UnitReplyRow& row : UnitReplyRows()) {
        const SourceKind source = row.acceptedLink ? SourceKind::ServerRemote : SourceKind::Unit;
        // A type that reaches this row (a row for any type takes the first no row before has).
        int type = row.messageType;
        // Tries the types from 0 to 255 and stops at the first that leads to this row, because
        // finding one ends the loop's condition. Types taken by other rows are passed over.
        for (int t = 0; type == kAnyReplyType && t < 256; ++t) {
            if (FindReplyRow(row.messageClass, uint8_t(t), source) == &row) {
                type = t;
            }
        }
        ASSERT_NE(type, kAnyReplyType) << int(row.messageClass) << ": no type reaches the row";
        // Each row is run twice, with the neighbours giving opposite answers. A row that ends or
        // leaves its request must do the same both times; a row that leaves it to the handler must
        // follow the answer.
        for (const bool neighbourEnds : {false, true}) {
            SCOPED_TRACE(std::to_string(row.messageClass) + "/" + std::to_string(type) +
                         (neighbourEnds ? ", the neighbour ends it" : ", the neighbour leaves it"));
            SetUnit('A', source);
            // Two neighbours have a say in the end of a request: the image handlers through their
            // return value and the clip through being recorded. Both are set alike, so it does not
            // matter which one the row asks.
            handlers.imageEndsRequest = neighbourEnds;
            handlers.clip = neighbourEnds;
            // At least 8 zero bytes, or more where the row demands it. A reply that is too short
            // would be dropped and its request ended, which would look like a rule that ends it.
            Reply(row.messageClass, uint8_t(type), Bytes(std::max<size_t>(row.leastBytes, 8)));
            switch (row.pending) {
            case PendingRule::Ends:
                EXPECT_FALSE(link->RequestPending());
                break;
            case PendingRule::Leaves:
                EXPECT_TRUE(link->RequestPending());
                break;
            case PendingRule::HandlerSays:
                // When the neighbour says the request is over it must be gone, and when it does
                // not it must still be there.
                EXPECT_EQ(link->RequestPending(), !neighbourEnds);
                break;
            case PendingRule::None:
                ADD_FAILURE() << "a row without its rule";
                break;
            }
        }
    }
    mor::SetCheckHandler(previous);
    EXPECT_EQ(failedChecks, 0u);
}

// The status text is the status class's: whatever it makes of a reply is what StatusInfo
// carries, with the reply as its raw data; a reply it cannot read raises nothing and is logged.
TEST_F(DispatchTest, TheStatusTheContainerAskedForCarriesTheStatusText) {
    // One reply of a plausible length and one that is too short, to reach both branches below.
    const std::vector<std::vector<uint8_t>> replies{
        Bytes(51, 0x00), // unit type 0
        Bytes(5, 0x00),  // too short for any layout
    };
    for (const std::vector<uint8_t>& reply : replies) {
        SCOPED_TRACE(reply.size());
        warnings.clear();
        // The same address is given to the status class further down, since the text is made from
        // the reply and the address together.
        link->LinkAddress = "10.1.2.3";
        link->LinkFlags().containerAskedStatus = true;
        Reply(105, 1, reply);
        // The expected text is made by the same class and not written out here. The test therefore
        // checks what the dispatcher does with the result, and the branch taken is the one the
        // class itself decides on.
        const mor::Result<std::string> text =
            clsStatusString().CreatStatusString(reply, "10.1.2.3");
        if (text) {
            const Events expected{row::StatusInfo{text.value(), Variant::Bytes(reply)}};
            EXPECT_EQ(context.events.rows, expected);
        } else {
            EXPECT_TRUE(context.events.rows.empty());
            EXPECT_EQ(warnings.size(), 1u);
        }
        // The question is used up in both cases. If an unreadable reply left it open, a later
        // status that nobody asked for would be raised to the container.
        EXPECT_FALSE(link->LinkFlags().containerAskedStatus);
        EXPECT_FALSE(link->RequestPending());
    }
}

} // namespace

namespace {

// Every row with replies of every short length, and one as long as a status with the call
// information, of zeros and of FF bytes, for every kind of unit: no row reads past its reply.
TEST_F(DispatchTest, NoRowReadsPastItsReply) {
    // There are no expectations in this test: it is passed by getting through. Each reply is a
    // vector of exactly the stated length, so a read past its end can be caught by a memory
    // checker such as AddressSanitizer.
    for (const uint8_t kind : {uint8_t(0), uint8_t('@'), uint8_t('p')}) {
        for (const UnitReplyRow& row : UnitReplyRows()) {
            // With three kinds and three fill bytes, these eight lengths give 72 replies for each
            // row.
            for (const size_t length : {0, 1, 2, 3, 4, 5, 108, 109}) {
                // 0xB9 is 185, the number of the identity block. With the identity awaited, this
                // fill takes a class 104 reply into the reading of the identity even when the
                // reply is far too short.
                for (const uint8_t fill : {uint8_t(0x00), uint8_t(0xFF), uint8_t(0xB9)}) {
                    SetUnit(kind, row.acceptedLink ? SourceKind::ServerRemote : SourceKind::Unit);
                    // Set again for every reply, because a reply can clear them, and the later
                    // ones would then miss the code that reads the identity or the status.
                    link->LinkFlags().identityPending = true;
                    link->LinkFlags().containerAskedStatus = true;
                    // A row for any type is tried with the length as its type, so the type varies
                    // along with the size.
                    const uint8_t type = row.messageType == kAnyReplyType
                                             ? uint8_t(length)
                                             : uint8_t(row.messageType);
                    Reply(row.messageClass, type, std::vector<uint8_t>(length, fill));
                }
            }
        }
    }
}

} // namespace
