// The connection reply of each kind of unit from tools/recorder-unit as a process, answering
// from its fixture files: the events in order, the first requests armed, a mobile unit's
// database beside an earlier call's file, and the replies that follow (status with the call
// information, camera titles, identity block, unit date, end of the recorded data).

#include "afx/AfxTestSupport.h"
#include "readerctl/DriveRootFixture.h"
#include "readerctl/unitlink/LinkTestContext.h"
#include "readerctl/unitlink/RecorderPeer.h"
#include "win/ScopedTempDir.h"

#include "platform/afx/ScriptedPrompts.h"
#include "platform/vb/VirtualScheduler.h"
#include "platform/win/Clock.h"
#include "platform/win/Warning.h"
#include "platform/win/WinPath.h"
#include "readerctl/SeamFakes.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/unitlink/UnitIdentity.h"
#include "readerctl/unitlink/UnitLink.h"
#include "readerctl/unitlink/clsStatusString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace mor::readerctl;
using mor::readerctl::test::EventRow;
using recorderpeer::RecorderPeer;
namespace row = mor::readerctl::test::row;
namespace fs = std::filesystem;
using Events = std::vector<EventRow>;

// The build passes the fixture folder in as a macro, so the tests find their files whatever
// directory they are started from.
const std::string kFixtures = RECORDER_UNIT_FIXTURES;

// The leading "@" makes the option's value a file to read. Without it the option takes the reply's
// bytes as hex text, as DialUpTest does with "01 00 00 41".
std::string ConnectFixture(const std::string& name) {
    return "@" + kFixtures + "/connect/" + name + ".hex";
}

// Builds an expected event row from the two values that differ between the cases. The empty text
// and the trailing zeros are compared too, so a reply that filled one of them would fail the test.
row::GenericStringDataCommand Gsdc(int16_t command, int32_t val1) {
    return {command, "", val1, 0, 0};
}

// A mobile-unit database that makes its file, and says what it was asked.
struct FileDatabase : FakeMobileUnitDatabase {
    // The log belongs to the test fixture and is held by reference. The link drops its database
    // when it disconnects, and the test still has to read the "close" that was logged just before.
    explicit FileDatabase(std::vector<std::string>& calls) : calls(calls) {}
    int32_t CreateNewDatabase(const std::string& path) override {
        calls.push_back("create " + path);
        const auto native = mor::win::ToNativePath(path);
        // The file is written for real, below the temporary drive root. Its text "new" lets a test
        // tell a database made by this fake from an earlier call's file, which holds "last call".
        // It is written even when createResult reports a failure, so the link has to go by the
        // result and not by whether a file exists.
        std::ofstream(native.value()) << "new";
        return createResult;
    }
    int32_t OpenDatabase(const std::string& path, const std::string& table,
                         bool readOnly) override {
        // The mode becomes part of the log line, so an expected "open ... RecordStream" without a
        // suffix also proves that the recording was opened for writing.
        calls.push_back("open " + path + " " + table + (readOnly ? " read-only" : ""));
        return 0;
    }
    void CloseDatabase() override { calls.push_back("close"); }
    int32_t AddCameraTitles(std::span<const uint8_t> data) override {
        // Logs the size of the block and not its text. The tests check the titles themselves
        // through the context or the link flags.
        calls.push_back("titles " + std::to_string(data.size()));
        return titlesResult;
    }
    void AddCallInfo(const std::string& badge) override {
        // Reads the shared connection record at the moment of the call. A serial number in the log
        // therefore proves that the link had filled in the record before it told the database.
        calls.push_back("call info " + Tables().ConnectionRecord.SerialNo + " [" + badge + "]");
    }
    std::vector<std::string>& calls;
    int32_t createResult = 0;
    int32_t titlesResult = 0;
};

// Connects a real link to a recorder-unit process while the event folder lives in a temporary
// directory. Tests put files there, set AutoRecord and the result fields, start the unit with a
// fixture and connect. They then look at the events, the database log, the warnings and the
// folder. Settings that steer the connection reply have to be in place before ConnectToUnit.
class ConnectionReplyTest : public test::LinkPeerTest {
protected:
    void SetUp() override {
        // The folder must exist before a test writes an earlier call's file, since an ofstream
        // makes no directories, and before FilesInEventFolder walks it, since directory_iterator
        // throws on a missing folder.
        fs::create_directories(EventFolder());
        LinkPeerTest::SetUp();
        context.settings.Registry.EventFilePath = "c:\\rq";
        context.settings.Registry.EventFileName = "rq9.rqb";
        // Recording is off unless a test sets this to 1 before it connects.
        context.settings.Registry.AutoRecord = 0;
        // The factory reads createResult and titlesResult when the link asks for a database, not
        // here. A test can therefore set them after SetUp, and change them between two
        // connections.
        link->SetMobileDatabaseFactory([this] {
            auto database = std::make_unique<FileDatabase>(databaseCalls);
            database->createResult = createResult;
            database->titlesResult = titlesResult;
            return database;
        });
    }
    void TearDown() override { LinkPeerTest::TearDown(); }

    // The native side of "c:\rq": the drive root maps a drive letter to a folder of that name
    // below the temporary directory. This must stay in step with EventFilePath in SetUp.
    fs::path EventFolder() const { return root.path() / "c" / "rq"; }
    std::vector<std::string> FilesInEventFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(EventFolder())) {
            names.push_back(entry.path().filename().string());
        }
        // A directory walk has no fixed order, so the names are sorted before they are compared.
        // "rq9.rqb" comes ahead of "rq9_..." because '.' sorts before '_'.
        std::sort(names.begin(), names.end());
        return names;
    }
    // A file that is missing reads as an empty string, so a comparison with the expected text
    // fails instead of throwing.
    std::string Contents(const std::string& name) const {
        std::ifstream in(EventFolder() / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // What the connection reply raised.
    Events ReplyEvents() const { return context.events.Only<row::GenericStringDataCommand>(); }
    // A request the unit answers from its fixture files, sent as it stands.
    void Ask(uint8_t messageClass, uint8_t messageType) {
        link->ArmRequestTimeout(3000);
        // An eight-byte header with no payload: two FF marks, the class, the type and four zero
        // bytes. Ask(5, 1) gets the answer that the unit's options name as "5/1".
        const std::vector<uint8_t> request{0xFF, 0xFF, messageClass, messageType, 0, 0, 0, 0};
        link->SocketsDLL()->SendByteArray(request);
        scheduler.Advance(std::chrono::milliseconds(10));
    }

    // Declared before the drive root, which takes its path. Members are destroyed in reverse, so
    // the mapping is gone before the directory is.
    ScopedTempDir root;
    ScopedDriveRoot driveRoot{root.path()};
    // The date stamps of the database names come from the test's clock.
    mor::win::ScopedClock scopedClock{clock};
    std::vector<std::string> databaseCalls;
    int32_t createResult = 0;
    int32_t titlesResult = 0;
};

// One connection reply and what must follow from it: the result of connecting, the exact events in
// order, and which requests are armed. A flag left out of the armed list must be clear, not merely
// unmentioned.
struct KindCase {
    const char* name;
    const char* fixture;
    int16_t result;
    Events events;
    std::vector<RequestFlag> armed;
    bool identityPending = false;
};

class ConnectionKinds : public ConnectionReplyTest,
                        public ::testing::WithParamInterface<KindCase> {};

TEST_P(ConnectionKinds, RaiseTheirEventsInOrderAndArmTheirRequests) {
    const KindCase& c = GetParam();
    StartUnit({"--connect-reply", ConnectFixture(c.fixture)});
    EXPECT_EQ(ConnectToUnit(), c.result);
    EXPECT_EQ(ReplyEvents(), c.events);
    // Checks both directions for these five flags. A case that lists a flag outside this set would
    // have it silently unchecked, so a new flag in the table has to be added here as well.
    for (RequestFlag flag :
         {RequestFlag::Bandwidth192, RequestFlag::DiskList148, RequestFlag::MenuBlock137Slow,
          RequestFlag::Status171, RequestFlag::CameraTitles102}) {
        const bool armed = std::find(c.armed.begin(), c.armed.end(), flag) != c.armed.end();
        EXPECT_EQ(link->Requests().IsSet(flag), armed) << int(flag);
    }
    // MenuBlock137Slow carries the number of the block it asks for. 185 is 0xB9, the first byte of
    // the identity block in TheIdentityBlockOfARecorderOfKindP.
    if (link->Requests().IsSet(RequestFlag::MenuBlock137Slow)) {
        EXPECT_EQ(link->Requests().Params(RequestFlag::MenuBlock137Slow).param1, 185);
    }
    EXPECT_EQ(link->LinkFlags().identityPending, c.identityPending);
    EXPECT_TRUE(databaseCalls.empty()); // AutoRecord 0
}

constexpr auto kDisks = RequestFlag::DiskList148;
constexpr auto kBandwidth = RequestFlag::Bandwidth192;
constexpr auto kIdentity = RequestFlag::MenuBlock137Slow;

// Event 3 carries the kind byte, 0 for the kindless reply, and event 21 closes a reply that
// connected. The results other than kConnected stop after event 3, and the reply that is too short
// raises nothing at all. Event 8 comes once, or twice with 0 and 1 for the kinds with 32 cameras.
// The two rows with identityPending set have no event 8, because it waits for the identity block;
// TheIdentityBlockOfARecorderOfKindP shows it arriving then.
const KindCase kKindCases[] = {
    {"kindless", "kindless", kConnected, {Gsdc(3, 0), Gsdc(8, 0), Gsdc(21, 0)}, {}},
    {"recorder", "recorder", kConnected, {Gsdc(3, 'A'), Gsdc(8, 0), Gsdc(21, 0)}, {}},
    {"identity_0x10_asks_for_block_185",
     "identity-10",
     kConnected,
     {Gsdc(3, 0x10), Gsdc(21, 0)},
     {kIdentity},
     true},
    {"p_asks_for_disks_bandwidth_and_identity",
     "recorder-p",
     kConnected,
     {Gsdc(3, 'p'), Gsdc(21, 0)},
     {kBandwidth, kDisks, kIdentity},
     true},
    {"P_has_32_cameras",
     "recorder-32",
     kConnected,
     {Gsdc(3, 'P'), Gsdc(8, 0), Gsdc(8, 1), Gsdc(21, 0)},
     {kBandwidth, kDisks}},
    {"exclamation_has_32_cameras",
     "recorder-excl",
     kConnected,
     {Gsdc(3, '!'), Gsdc(8, 0), Gsdc(8, 1), Gsdc(21, 0)},
     {kBandwidth, kDisks}},
    {"mobile_asks_for_status_and_titles",
     "mobile",
     kConnected,
     {Gsdc(3, '@'), Gsdc(8, 0), Gsdc(21, 0)},
     {RequestFlag::Status171, RequestFlag::CameraTitles102}},
    {"already_connected", "already", kAlreadyConnected, {Gsdc(3, 'A')}, {}},
    {"busy", "busy", kBusyWithCriticalOperation, {Gsdc(3, 'A')}, {}},
    {"refused", "refused", kNotConnected, {Gsdc(3, 'A')}, {}},
    {"bad_password", "bad-password", kBadPassword, {Gsdc(3, 'A')}, {}},
    {"a_result_no_unit_gives", "odd-result", kNotConnected, {Gsdc(3, 'A')}, {}},
    {"too_short_is_refused_without_events", "short", kNotConnected, {}, {}},
};

// The case name becomes part of the test's name. GoogleTest takes letters, digits and underscores
// there and insists that the names differ, so a new row needs a unique name without spaces or
// dashes.
INSTANTIATE_TEST_SUITE_P(Fixtures, ConnectionKinds, ::testing::ValuesIn(kKindCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A live connection (socket type 1) of a unit of kind p asks for neither the disk list nor the
// identity: it says at once that the unit is not of the first group.
TEST_F(ConnectionReplyTest, ALiveLinkToKindPAsksForNoIdentity) {
    StartUnit({"--connect-reply", ConnectFixture("recorder-p")});
    std::string host = m_address;
    ASSERT_EQ(link->Connect_Live(host, peer->Port()), kConnected);
    // Event 8 is raised at once here. The same fixture over ConnectToUnit leaves it out until the
    // identity has come.
    EXPECT_EQ(ReplyEvents(), (Events{Gsdc(3, 'p'), Gsdc(8, 0), Gsdc(21, 0)}));
    EXPECT_TRUE(link->Requests().IsSet(RequestFlag::Bandwidth192));
    EXPECT_FALSE(link->Requests().IsSet(RequestFlag::DiskList148));
    EXPECT_FALSE(link->Requests().IsSet(RequestFlag::MenuBlock137Slow));
    EXPECT_FALSE(link->LinkFlags().identityPending);
}

// The unit's slow-link mark is its own: the container's FAST or SLOW setting stays as it was.
TEST_F(ConnectionReplyTest, ASlowMobileLinkIsTakenFromByte1) {
    // Both container settings are tried against the same slow unit. With one alone, a link that
    // copied the unit's mark into slowLink could still pass by coincidence.
    for (const bool containerSlow : {false, true}) {
        SCOPED_TRACE(containerSlow ? "SLOW" : "FAST");
        StartUnit({"--connect-reply", ConnectFixture("mobile-slow")});
        // The setting is made through the link's own command table, the way the container makes
        // it. Should command 125 go missing from the table, slowLink would stay the same in both
        // passes and one of them would fail.
        for (const CommandRow& row : link->Commands()) {
            if (row.command == 125) { // the container's setting: 0 SLOW, 1 FAST
                ASSERT_TRUE(row.act(context, {125, containerSlow ? 0 : 1, 0, {}}).ok());
            }
        }
        ASSERT_EQ(ConnectToUnit(), kConnected);
        EXPECT_EQ(CurrentLink().slowLink, containerSlow);
        // This is where the unit's own mark ends up, whichever setting the container chose.
        EXPECT_TRUE(link->Requests().LongTimeoutUnit);
        link->Disconnect();
    }
}

TEST_F(ConnectionReplyTest, WithoutAutoRecordAnEarlierCallsFileIsLeftAlone) {
    std::ofstream(EventFolder() / "rq9.rqb") << "last call";
    StartUnit({"--connect-reply", ConnectFixture("mobile")});
    ASSERT_EQ(ConnectToUnit(), kConnected);
    EXPECT_EQ(FilesInEventFolder(), std::vector<std::string>{"rq9.rqb"});
    EXPECT_EQ(Contents("rq9.rqb"), "last call");
    // The record file name is put together from the folder and file settings even though no
    // database is opened for it.
    EXPECT_EQ(link->RecordFileName(), "c:\\rq\\rq9.rqb");
    EXPECT_FALSE(link->RqDatabaseOpen());
    EXPECT_EQ(ReplyEvents().back(), EventRow(Gsdc(21, 0)));
}

TEST_F(ConnectionReplyTest, AutoRecordMovesAnEarlierCallsFileAsideEvenTwiceInOneSecond) {
    context.settings.Registry.AutoRecord = 1;
    std::ofstream(EventFolder() / "rq9.rqb") << "last call";
    StartUnit({"--connect-reply", ConnectFixture("mobile")});
    ASSERT_EQ(ConnectToUnit(), kConnected);
    ASSERT_TRUE(link->RqDatabaseOpen());
    // The test clock's time, written as month, day, year, hour, minute and second. The number
    // after the dashes starts at 1 and goes up when that name is already taken, which a clock
    // standing still forces on the second call.
    const std::string stamp = "12-15-2026-3-00-00-AM---";
    EXPECT_EQ(FilesInEventFolder(),
              (std::vector<std::string>{"rq9.rqb", "rq9_" + stamp + "1.rqb"}));
    EXPECT_EQ(Contents("rq9_" + stamp + "1.rqb"), "last call");
    // The database is created before it is opened, and the move aside has to come before both, or
    // the earlier call's contents would be overwritten.
    EXPECT_EQ(databaseCalls, (std::vector<std::string>{"create c:\\rq\\rq9.rqb",
                                                       "open c:\\rq\\rq9.rqb RecordStream"}));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("moved aside to rq9_" + stamp + "1.rqb"), std::string::npos)
        << warnings[0];

    // A second call in the same second: the first call's database goes aside under the next
    // number, the one before it stays.
    link->Disconnect();
    ASSERT_EQ(ConnectToUnit(), kConnected);
    EXPECT_EQ(FilesInEventFolder(), (std::vector<std::string>{"rq9.rqb", "rq9_" + stamp + "1.rqb",
                                                              "rq9_" + stamp + "2.rqb"}));
    EXPECT_EQ(Contents("rq9_" + stamp + "1.rqb"), "last call");
    // "new" is what the first connection's database wrote, so this is the first call's recording
    // and not a second copy of the older file.
    EXPECT_EQ(Contents("rq9_" + stamp + "2.rqb"), "new");
}

TEST_F(ConnectionReplyTest, ADatabaseThatCannotBeMadeIsSaidAndNoEvent21) {
    context.settings.Registry.AutoRecord = 1;
    // A result other than 0 from CreateNewDatabase is the failure. The fake still writes its file,
    // so the link can learn of it from the result alone.
    createResult = 3;
    mor::afx::ScriptedPrompts prompts;
    StartUnit({"--connect-reply", ConnectFixture("mobile")});
    // Failing to record does not fail the connection: the result stays kConnected, and the
    // operator gets a message box instead.
    EXPECT_EQ(ConnectToUnit(), kConnected);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].text, "There was a problem creating: c:\\rq\\rq9.rqb");
    EXPECT_EQ(prompts.Messages()[0].caption, "Message");
    EXPECT_FALSE(link->RqDatabaseOpen());
    EXPECT_EQ(link->MobileDatabase(), nullptr);
    // Events 3 and 8 were raised before the database was tried. The missing event 21 is how the
    // container can tell this from an ordinary connection.
    EXPECT_EQ(ReplyEvents(), (Events{Gsdc(3, '@'), Gsdc(8, 0)}));
}

TEST_F(ConnectionReplyTest, AMobileUnitsStatusTitlesDateAndEndOfData) {
    context.settings.Registry.AutoRecord = 1;
    context.settings.Bandwidth.ShowRq9Menus = true;
    // The badge appears in the brackets of the "call info" lines below, which shows that the link
    // hands it on to the database.
    link->LinkFlags().callBadgeID = "B7";
    StartUnit({"--connect-reply", ConnectFixture("mobile"), "--replies", kFixtures + "/mobile"});
    ASSERT_EQ(ConnectToUnit(), kConnected);
    // Drops the create and open calls and the connection's events, so that what follows compares
    // only what the replies cause.
    databaseCalls.clear();
    context.events.rows.clear();

    Ask(5, 1); // the status, with the call information
    // A reference to the shared record, not a copy, so the check after the second reply sees what
    // that reply left there.
    const ConnectionRecordData& identity = Tables().ConnectionRecord;
    EXPECT_EQ(identity.SerialNo, "RQ9-000123");
    EXPECT_EQ(identity.VehicleID, "VAN 12");
    // The address is written as hex parts without leading zeros, so a byte of 1 reads "1" and not
    // "01".
    EXPECT_EQ(identity.MACAddr, "0-A0-F4-1-2-3C");
    EXPECT_EQ(identity.PPCVersion, "1.05");
    EXPECT_EQ(identity.DiskCapacity, "40.0 GB");
    // 32769 is above 32767, the largest signed 16-bit value. A version read as a signed 16-bit
    // number would come out as -32767 here.
    EXPECT_EQ(identity.IO_MenuVersion, 32769);
    EXPECT_FALSE(link->RequestPending());
    Ask(5, 1); // again: the same record, not the serial twice
    EXPECT_EQ(identity.SerialNo, "RQ9-000123");
    // The record is filled in afresh by each reply, while the call information goes to the
    // database both times.
    EXPECT_EQ(databaseCalls,
              (std::vector<std::string>{"call info RQ9-000123 [B7]", "call info RQ9-000123 [B7]"}));
    EXPECT_EQ(ReplyEvents(), (Events{Gsdc(9, 1), Gsdc(9, 1)}));

    databaseCalls.clear();
    Ask(0, 1); // camera titles
    EXPECT_EQ(context.titles[0], "CAMERA ONE");
    EXPECT_EQ(context.titles[1], "LOADING BAY");
    EXPECT_EQ(databaseCalls, std::vector<std::string>{"titles 32"});

    context.events.rows.clear();
    Ask(9, 12); // the unit's date
    Ask(1, 0);  // the next image: there is none
    // Compares the rows of every type, so neither reply may raise anything besides its own event.
    EXPECT_EQ(context.events.rows,
              (Events{row::RQDate{"1/1/1960 12:01:00 AM"}, row::GenericCommand{11}}));
    // The unit's date counts seconds from midnight on 1 January 1960: 60 seconds give the 12:01:00
    // AM in the event.
    EXPECT_EQ(link->LinkFlags().unitDate, 60u);
    EXPECT_FALSE(link->RequestPending());

    link->Disconnect();
    // The link closes the database before letting go of it, and disconnecting is what triggers
    // both.
    EXPECT_EQ(databaseCalls.back(), "close");
    EXPECT_EQ(link->MobileDatabase(), nullptr);
}

// A title block the mobile unit's recording does not take is said, never dropped unseen: one
// the database fails to store, and one sent after a later connection reply named another kind
// of unit (the recording stays open until the link ends, but takes nothing of that unit).
TEST_F(ConnectionReplyTest, ATitleBlockTheRecordingDoesNotTakeIsSaid) {
    // An empty laterConnectionReply means that no second reply is sent, and a null warning means
    // that none may appear.
    struct Case {
        const char* name;
        int32_t titlesResult;
        std::vector<uint8_t> laterConnectionReply;
        std::vector<std::string> databaseCalls;
        const char* warning;
    };
    const std::vector<Case> cases = {
        {"stored", 0, {}, {"titles 51"}, nullptr},
        {"store_fails", 1, {}, {"titles 51"}, "could not be stored in the mobile unit recording"},
        {"unit_now_of_another_kind",
         0,
         {1, 0, 0, 0x10},
         {},
         "not stored in the mobile unit recording c:\\rq\\rq9.rqb: the unit now reports kind "
         "16, not a mobile unit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context.settings.Registry.AutoRecord = 1;
        titlesResult = c.titlesResult;
        StartUnit({"--connect-reply", ConnectFixture("mobile")});
        ASSERT_EQ(ConnectToUnit(), kConnected);
        if (!c.laterConnectionReply.empty()) {
            // Handed straight to the link as if the unit had sent it. The last byte is the kind:
            // 0x10 is the 16 that the expected warning names.
            link->HandleUnitMessage(105, 0, c.laterConnectionReply);
        }
        // Cleared after connecting, not before. From the second case on, the previous case's file
        // is still in the folder, so connecting moves it aside and warns about that.
        databaseCalls.clear();
        warnings.clear();
        const std::vector<uint8_t> block(51, 'A');
        link->HandleUnitMessage(100, 101, block);
        // The link keeps the bytes in all three cases; what differs is whether the recording gets
        // them.
        EXPECT_EQ(link->LinkFlags().cameraTitleBytes, block);
        EXPECT_EQ(databaseCalls, c.databaseCalls);
        if (c.warning == nullptr) {
            // The message after << is evaluated only when the check fails, that is when there is a
            // warning, so front() is not called on an empty list.
            EXPECT_TRUE(warnings.empty()) << warnings.front();
        } else {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        }
        // Ends the recording and its database, so that the next case starts with a fresh unit and
        // a new file.
        link->Disconnect();
    }
}

TEST_F(ConnectionReplyTest, AShortCallInformationIsLoggedAndEndsTheRequest) {
    StartUnit({"--connect-reply", ConnectFixture("mobile"), "--replies", kFixtures + "/short"});
    ASSERT_EQ(ConnectToUnit(), kConnected);
    warnings.clear();
    Ask(5, 1);
    // A reply that cannot be read still ends the request. Otherwise the link would stay blocked
    // until the timeout.
    EXPECT_FALSE(link->RequestPending());
    EXPECT_EQ(Tables().ConnectionRecord.SerialNo, "");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("call information"), std::string::npos) << warnings[0];
}

TEST_F(ConnectionReplyTest, TheIdentityBlockOfARecorderOfKindP) {
    StartUnit(
        {"--connect-reply", ConnectFixture("recorder-p"), "--replies", kFixtures + "/recorder-p"});
    ASSERT_EQ(ConnectToUnit(), kConnected);
    context.events.rows.clear();
    Ask(4, 1); // a menu-block upload answered by block 7: nobody asked, so it is uploaded data
    Ask(4, 0); // block 185: the identity awaited
    Ask(4, 0); // block 185 again: no longer awaited
    // The block number comes first, followed by 16 bytes of data. Block 185 below has the same
    // shape, with 0xB9 as its number.
    const std::vector<uint8_t> block7{7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const std::vector<uint8_t> block185{0xB9, 0, 0x0A, 'j', 'r', '1', '6', 'q', 'a',
                                        ' ',  0, 0,    0,   0,   0,   0,   0};
    // Block 7 arrives while the identity is still awaited and does not end the wait. The first
    // block 185 is used up as the identity and becomes events 20, 8 and 20 instead of uploaded
    // data. The second one passes through like any other block.
    EXPECT_EQ(context.events.rows, (Events{row::UpLoadDataBlk{0, block7}, Gsdc(20, 1), Gsdc(8, 0),
                                           Gsdc(20, 0), row::UpLoadDataBlk{0, block185}}));
    EXPECT_FALSE(link->LinkFlags().identityPending);
}

// The payload of a fixture file of one reply packet: its hex with comments, less its header.
std::vector<uint8_t> FixturePayload(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    std::vector<uint8_t> bytes;
    while (std::getline(in, line)) {
        // Cuts the line at '#'. Without one, find gives npos and substr keeps the whole line.
        std::istringstream words(line.substr(0, line.find('#')));
        std::string pair;
        while (words >> pair) {
            // Words that are not hex make stoul throw, which fails the test rather than skipping a
            // byte.
            bytes.push_back(uint8_t(std::stoul(pair, nullptr, 16)));
        }
    }
    return bytes.size() >= 8 ? std::vector<uint8_t>(bytes.begin() + 8, bytes.end())
                             : std::vector<uint8_t>{};
}

// Each status fixture through the unit and the link: StatusInfo carries what the status class
// makes of the reply, and the reply itself; a reply it cannot read raises nothing.
TEST_F(ConnectionReplyTest, EveryStatusFixtureReachesTheContainerWhole) {
    const char* fixtures[] = {"type-0-time-left-ffffffff",
                              "type-1",
                              "type-2-camera-12",
                              "type-3-none",
                              "type-3-one-normal",
                              "type-3-three-live",
                              "type-3-21-normal",
                              "type-4-newer",
                              "type-7",
                              "type-80-disks",
                              "type-96"};
    // The first two options stay for all the fixtures. Each pass appends its own --reply pair,
    // starts the unit with it and cuts the list back to two, so that one fixture's reply does not
    // reach the next unit.
    std::vector<std::string> options{"--connect-reply", ConnectFixture("recorder")};
    for (const char* name : fixtures) {
        options.push_back("--reply");
        options.push_back(std::string("5/1=") + kFixtures + "/status/" + name + ".hex");
        StartUnit(options);
        options.resize(2);
        SCOPED_TRACE(name);
        // The same address is given to clsStatusString below, so both texts are made from the same
        // input.
        link->LinkAddress = "10.0.0.9";
        ASSERT_EQ(ConnectToUnit(), kConnected);
        const std::vector<uint8_t> payload = FixturePayload(kFixtures + "/status/" + name + ".hex");
        ASSERT_FALSE(payload.empty());
        context.events.rows.clear();
        warnings.clear();
        link->LinkFlags().containerAskedStatus = true;
        Ask(5, 1);
        // The expected text comes from the class that the link uses, so this test checks that the
        // link passes text and bytes on unchanged, not the wording of the text.
        const mor::Result<std::string> text =
            clsStatusString().CreatStatusString(payload, "10.0.0.9");
        const Events expected =
            text ? Events{row::StatusInfo{text.value(), mor::com::Variant::Bytes(payload)}}
                 : Events{};
        EXPECT_EQ(context.events.rows, expected);
        // A reply that the status class refuses must leave exactly one warning, which quotes the
        // class's own error. The request ends in either case.
        if (!text) {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0], "unit status reply: " + text.error().message + ": dropped");
        }
        EXPECT_FALSE(link->RequestPending());
        link->Disconnect();
    }
}

} // namespace
