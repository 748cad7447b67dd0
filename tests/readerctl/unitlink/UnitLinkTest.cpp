// The unit link against tools/recorder-unit as a process, with the control's timers on virtual
// time: connecting (each answer a unit gives, silence, dripping, a refused port, a connect the
// system holds), the request bytes the unit logs, and the link's faults end to end.

#include "readerctl/unitlink/LinkFixture.h"

#include "platform/afx/ScriptedPrompts.h"
#include "platform/vb/VbForm.h"
#include "platform/vb/VbTimer.h"
#include "platform/vb/VirtualScheduler.h"
#include "platform/win/Clock.h"
#include "platform/win/SocketErrors.h"
#include "platform/win/SysCalls.h"
#include "platform/win/Warning.h"
#include "readerctl/SeamFakes.h"
#include "readerctl/core/MotionSearch.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/unitlink/UnitLink.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace mor::readerctl;
using linkfixture::RecordingNeighbours;
using linkfixture::RunRow;
using linkfixture::UnitLinkTest;
using recorderpeer::RecorderPeer;
namespace row = mor::readerctl::test::row;

// One row of the connect table: the options the unit process is started with, then what the link
// must report once the call returns.
struct ConnectCase {
    const char* name;
    std::vector<std::string> options;
    int16_t result;
    std::string message; // the last one shown
    bool linkUp;
    uint8_t unitKind;
};

// The parameter is added to the usual fixture, so each row runs as a test of its own with a new
// link and a new unit.
class ConnectTable : public UnitLinkTest, public ::testing::WithParamInterface<ConnectCase> {};

TEST_P(ConnectTable, EndsWithTheUnitsAnswer) {
    const ConnectCase& c = GetParam();
    StartUnit(c.options);
    const int16_t result = ConnectToUnit();
    EXPECT_EQ(result, c.result);
    // front() and back() on an empty list are undefined, so the test stops here when nothing was
    // shown.
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().front(), "Connecting to Unit");
    EXPECT_EQ(Messages().back(), c.message);
    EXPECT_EQ(link->LinkUp(), c.linkUp);
    EXPECT_EQ(link->UnitKind(), c.unitKind);
    // The reply wait is 3 s from the request, whatever the unit does meanwhile.
    EXPECT_LE(scheduler.ElapsedMs(), 3000u + 10u);
    ASSERT_FALSE(peer->Requests().empty());
    // The layout is two FF bytes, class 05, type 00, a four-byte length of 5, high byte first,
    // then five bytes of payload. The last four payload bytes are the password digest, zero here
    // because no password was set.
    EXPECT_EQ(peer->Requests().front(), "FF FF 05 00 00 00 00 05 00 00 00 00 00");
    // Command 10 and the switch of the source to the unit are checked for an accepted connection
    // only. Other results can leave the link up too, as "already connected" does, so LinkUp()
    // alone does not mean kConnected.
    if (result == kConnected) {
        EXPECT_EQ(Commands(), std::vector<int16_t>{10});
        EXPECT_EQ(context.Source().kind, SourceKind::Unit);
    }
}

// The first reply byte decides: 01 accepts, 02 is a bad password, and 00 is a refusal whose reason
// is in the next byte, where 00 means already connected and 04 busy. Any other reason, or an
// unknown first byte such as 05, takes the link down. The kind byte is kept even then. Silence and
// a dripping reply both count as accepted with kind 0, because no whole reply is there when the
// wait ends.
const ConnectCase kConnectCases[] = {
    {"accepted_without_a_kind_byte",
     {"--connect-reply", "01 00 00"},
     kConnected,
     "Connected to : Unit",
     true,
     0},
    {"accepted_recorder",
     {"--connect-reply", "01 00 00 41"},
     kConnected,
     "Connected to : Unit",
     true,
     'A'},
    {"already_connected",
     {"--connect-reply", "00 00 00 41"},
     kAlreadyConnected,
     "Already Connected",
     true,
     'A'},
    {"busy_with_a_critical_operation",
     {"--connect-reply", "00 04 00 41"},
     kBusyWithCriticalOperation,
     "Busy with critical operation",
     true,
     'A'},
    {"refused_for_another_reason",
     {"--connect-reply", "00 07 00 41"},
     kNotConnected,
     "Unable to connect to: Unit",
     false,
     'A'},
    {"bad_password", {"--connect-reply", "02 00 00 41"}, kBadPassword, "Bad Password", true, 'A'},
    {"a_result_byte_no_unit_gives_is_refused",
     {"--connect-reply", "05 00 00 41"},
     kNotConnected,
     "Unable to connect to: Unit",
     false,
     'A'},
    {"silence_is_taken_as_accepted",
     {"--connect-reply", "none"},
     kConnected,
     "Connected to : Unit",
     true,
     0},
    {"a_dripping_unit_does_not_hold_the_call",
     {"--connect-reply", "01 00 00 41", "--drip-ms", "1000"},
     kConnected,
     "Connected to : Unit",
     true,
     0},
};

// The row's name becomes part of the test's name, so it must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Replies, ConnectTable, ::testing::ValuesIn(kConnectCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A silent unit and one that accepts without a kind byte give the caller the same result and kind.
// The warning is what tells them apart.
TEST_F(UnitLinkTest, SilenceIsLogged) {
    StartUnit({"--connect-reply", "none"});
    ASSERT_EQ(ConnectToUnit(), kConnected);
    bool logged = false;
    for (const std::string& w : warnings) {
        logged |= w.find("no connection reply") != std::string::npos;
    }
    EXPECT_TRUE(logged);
}

TEST_F(UnitLinkTest, ARefusedPortGivesFalseAndNoEvent) {
    StartUnit({});
    // A port of our own address where nobody listens.
    std::string host = m_address;
    EXPECT_EQ(link->Connect(host, 1), kNotConnected);
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Connecting to Unit", "Unable to connect to: Unit"}));
    EXPECT_FALSE(link->LinkUp());
}

// Connected without an address-book entry, the link has no description: its messages name the
// address and port, so a failure never reads as "Unable to connect to: " alone.
TEST_F(UnitLinkTest, WithoutADescriptionTheMessagesNameTheAddress) {
    StartUnit({});
    link->LinkDescription.clear();
    // Connect takes the host by reference and may write to it, so it gets a copy and the fixture's
    // address stays as it was.
    std::string host = m_address;
    EXPECT_EQ(link->Connect(host, 1), kNotConnected);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Connecting to " + m_address + ":1",
                                                    "Unable to connect to: " + m_address + ":1"}));
    // The same link connects after its failed attempt, so a failure leaves nothing behind that
    // blocks the next call.
    EXPECT_EQ(ConnectToUnit(), kConnected);
    EXPECT_EQ(Messages().back(),
              "Connected to : " + m_address + ":" + std::to_string(peer->Port()));
}

TEST_F(UnitLinkTest, AConnectTheSystemHoldsEndsAtTheConnectTimeOut) {
    StartUnit({});
    // EINPROGRESS leaves the connect pending, so just the link's own timer can end the wait. The
    // fault lasts as long as this object, which therefore has to span the call.
    mor::win::ScopedSysCallFaults held({{mor::win::SysCall::Connect, 1, EINPROGRESS}});
    EXPECT_EQ(ConnectToUnit(), kNotConnected);
    // The connect has its own limit of 5 s, apart from the 3 s wait for a reply. As no connection
    // came about, the unit must not have seen a request.
    EXPECT_GE(scheduler.ElapsedMs(), 5000u);
    EXPECT_EQ(Messages().back(), "Unable to connect to: Unit");
    EXPECT_TRUE(peer->Requests().empty());
}

// An empty host is replaced by LinkAddress and the address used is written back to the caller's
// variable, so LinkAddress has to be set before the call. A successful connect also asks for the
// disk map.
TEST_F(UnitLinkTest, AnEmptyHostTakesTheLinkAddress) {
    StartUnit({});
    link->LinkAddress = m_address;
    std::string host;
    EXPECT_EQ(link->Connect(host, peer->Port()), kConnected);
    EXPECT_EQ(host, m_address);
    EXPECT_TRUE(link->Requests().DiskMapWanted);
}

// Socket type 7 is turned into 0 both in the caller's variable and in the stored role. The
// connection request is then the same, byte for byte, as that of a plain Connect.
TEST_F(UnitLinkTest, ConnectGenericTakesSocketTypeZeroForSeven) {
    StartUnit({});
    std::string host = m_address;
    int16_t socketType = 7;
    EXPECT_EQ(link->Connect_Generic(host, peer->Port(), socketType), kConnected);
    EXPECT_EQ(socketType, 0);
    EXPECT_EQ(CurrentLink().connectionRole, 0);
    EXPECT_EQ(peer->Requests().front(), "FF FF 05 00 00 00 00 05 00 00 00 00 00");
}

TEST_F(UnitLinkTest, SendsTheRequestBytesOfTheTable) {
    StartUnit({"--connect-reply", "01 00 00 21"}); // a unit of 32 cameras
    // The password has to be set before connecting, because its digest travels in the connection
    // request: 980000 is 0x000EF420, the last four bytes of the first request below.
    link->Set_Password("abc");                     // 97 + 98^2 + 99^3 = 980000
    ASSERT_EQ(ConnectToUnit(), kConnected);
    // Command 106 sends a mask with one bit for each camera that has a cell, and cell 0 counts as
    // a cell. Cameras 0, 1 and 16 give 0x00010003, sent high byte first as 00 01 00 03.
    context.display.Layout().CellOfCamera[0] = 0;
    context.display.Layout().CellOfCamera[1] = 1;
    context.display.Layout().CellOfCamera[16] = 2;
    link->SendUnitCommand(106, 0, 0);
    link->SendUnitCommand(103, 0x12345, 7);
    link->SendUnitCommand(103, 1, 256); // a field that is no byte: nothing goes out
    // Sending is finished on virtual time, so the log is read only after some of it has passed.
    Pass(10);
    EXPECT_EQ(peer->Requests(), (std::vector<std::string>{
                                    "FF FF 05 00 00 00 00 05 00 00 0E F4 20",
                                    "FF FF 01 68 00 00 00 04 00 01 00 03",
                                    // '!' takes the class-10 form, ending in the disk
                                    "FF FF 0A 03 00 00 00 06 07 00 01 23 45 00",
                                }));
}

TEST_F(UnitLinkTest, UsesTheShortFormsForAUnitWithoutAKind) {
    StartUnit({"--connect-reply", "01 00 00"});
    ASSERT_EQ(ConnectToUnit(), kConnected);
    // Cut to 16 bits, 0x12345 would become 0x2345 and ask for a different block, so the command is
    // dropped instead. The next command shows that 0x2345 itself still goes out, as 23 45.
    link->SendUnitCommand(103, 0x12345, 7); // a block the 16-bit field cannot hold: refused
    link->SendUnitCommand(103, 0x2345, 7);
    link->SendUnitCommand(104, 1000, 0);
    Pass(10);
    const std::vector<std::string> requests = peer->Requests();
    // The connection request and two commands make three. The check also guards the indexing
    // below.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1], "FF FF 01 02 00 00 00 03 07 23 45");
    EXPECT_EQ(requests[2], "FF FF 01 03 00 00 00 02 03 E8");
}

TEST_F(UnitLinkTest, AShortSendStillDeliversTheWholeRequest) {
    StartUnit({"--connect-reply", "01 00 00"});
    // The system takes 3 bytes of the connection request, then the rest when it can.
    mor::win::ScopedSysCallFaults shortSend({{mor::win::SysCall::Send, 1, 0, 3}});
    ASSERT_EQ(ConnectToUnit(), kConnected);
    // One entry with all 13 bytes shows that the 10 left over after the short send were neither
    // lost nor sent twice.
    EXPECT_EQ(peer->Requests(), std::vector<std::string>{"FF FF 05 00 00 00 00 05 00 00 00 00 00"});
}

// Rows 101, 102 and 104 put a request on the wire, while 117, 120 and 125 only change settings of
// the link. Row 101 also closes the disk view.
TEST_F(UnitLinkTest, ItsCustomRowsSendAtOnceAndSetTheLinksOptions) {
    StartUnit({"--connect-reply", "01 00 00 41"});
    ASSERT_EQ(ConnectToUnit(), kConnected);
    EXPECT_EQ(RunRow(*link, context, 101), 0);
    EXPECT_EQ(context.closed, std::vector<std::string>{"frmDiskView"});
    EXPECT_EQ(RunRow(*link, context, 102), 0);
    EXPECT_EQ(RunRow(*link, context, 104, 1000), 0);
    Pass(10);
    const std::vector<std::string> requests = peer->Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[1], "FF FF 00 00 00 00 00 00");
    EXPECT_EQ(requests[2], "FF FF 00 01 00 00 00 00");
    // With a kind byte the block goes as type 0x67 with four bytes. A unit without a kind gets the
    // same command as type 03 with two.
    EXPECT_EQ(requests[3], "FF FF 01 67 00 00 00 04 00 00 03 E8");

    EXPECT_EQ(RunRow(*link, context, 117, 7), 0);
    EXPECT_EQ(link->ConnectPriority, 7);
    EXPECT_EQ(RunRow(*link, context, 117, 300), -1); // no byte: left as it was
    EXPECT_EQ(link->ConnectPriority, 7);
    EXPECT_EQ(RunRow(*link, context, 120, 2), 0);
    EXPECT_EQ(CurrentLink().connectionRole, 2);
    // The argument works the other way round: 0 marks the link as slow and 1 clears the mark.
    EXPECT_EQ(RunRow(*link, context, 125, 0), 0);
    EXPECT_TRUE(CurrentLink().slowLink);
    EXPECT_EQ(RunRow(*link, context, 125, 1), 0);
    EXPECT_FALSE(CurrentLink().slowLink);
    // 113: a network link answers 1; 0 flushes and answers 0.
    EXPECT_EQ(RunRow(*link, context, 113, 1), 1);
    EXPECT_EQ(RunRow(*link, context, 113, 0), 0);
}

// The link was never connected, so neither the direct commands nor the prepared request may reach
// the unit. The request still counts as pending until its 100 ms time-out, which lets a caller
// waiting on it go on.
TEST_F(UnitLinkTest, SendsNothingWhileTheLinkIsDown) {
    StartUnit({});
    link->SendUnitCommand(118, 0, 0);
    link->SendUnitCommand(101, 0, 0);
    int32_t timeout = 100;
    link->ArmRequestTimeout(timeout);
    link->SendPreparedRequest(true);
    EXPECT_TRUE(link->RequestPending());
    Pass(200);
    EXPECT_FALSE(link->RequestPending());
    EXPECT_TRUE(peer->Requests().empty());
}

TEST_F(UnitLinkTest, SkipsBlock60OverDialUpAndStillTellsTheContainer) {
    StartUnit({});
    ASSERT_EQ(ConnectToUnit(), kConnected);
    // Dial-up is a text setting, with "1" for on. It stays on for the rest of the test, so block 5
    // shows that just block 60 is held back.
    link->UseDialUp = "1";
    std::vector<int32_t> block(17, 0);
    // The first element is the block's number, and it decides whether the block is skipped.
    block[0] = 60;
    link->SendDataBlk(0, block);
    EXPECT_FALSE(link->Requests().IsSet(RequestFlag::MenuBlockUpload139));
    Pass(150);
    // Command 29 follows the 10 of the connection although nothing was uploaded, so a container
    // waiting for the end of the upload is not left hanging.
    EXPECT_EQ(Commands(), (std::vector<int16_t>{10, 29}));
    block[0] = 5;
    link->SendDataBlk(0, block);
    ASSERT_TRUE(link->Requests().IsSet(RequestFlag::MenuBlockUpload139));
    // SendDataBlk only stores the block and sets the flag; command 139 sends it. Each of the 17
    // elements goes out as one byte, hence the length 0x11.
    link->SendUnitCommand(139, 0, 0);
    Pass(10);
    EXPECT_EQ(peer->Requests().back(),
              "FF FF 04 01 00 00 00 11 05 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
}

// Byte 1 of the reply carries the slow mark 0x10, and 0x40 is the kind '@'. On such a link 5000 ms
// becomes 30000 ms, while a short time-out of 100 ms stays as asked.
TEST_F(UnitLinkTest, StretchesLongTimeOutsOnASlowMobileLink) {
    StartUnit({"--connect-reply", "01 10 00 40"});
    ASSERT_EQ(ConnectToUnit(), kConnected);
    ASSERT_EQ(link->UnitKind(), '@');
    link->ArmRequestTimeout(5000);
    EXPECT_EQ(context.tmrTimeout.Interval(), 30000u);
    link->ArmRequestTimeout(100);
    EXPECT_EQ(context.tmrTimeout.Interval(), 100u);
}

TEST_F(UnitLinkTest, AUnitClosingDuringPlayEndsTheLink) {
    StartUnit({});
    ASSERT_EQ(ConnectToUnit(), kConnected);
    // What connecting left in the list is cleared, so the checks below see the events of the close
    // alone.
    context.events.rows.clear();
    peer->Command("close");
    Pass(10);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Connection Closed by Server!"});
    // A close by the unit gives commands 11 and 0, where the reset in the next test gives 11 and
    // 12. The container can tell the two apart by the second one.
    EXPECT_EQ(Commands(), (std::vector<int16_t>{11, 0}));
    EXPECT_FALSE(link->LinkUp());
    EXPECT_FALSE(link->RequestPending());
    EXPECT_EQ(neighbours.playStops, 1);
    // Once the link has ended, commands are dropped without a word, so the unit's log must not
    // grow.
    const size_t before = peer->Requests().size();
    link->SendUnitCommand(102, 0, 0);
    link->SendPreparedRequest(true);
    Pass(10);
    EXPECT_EQ(peer->Requests().size(), before);
}

// A reset is reported with the Winsock text for that error. Exactly one message and one pair of
// commands may come, even if more than one call on the socket meets the failure.
TEST_F(UnitLinkTest, AResetIsToldOnce) {
    StartUnit({});
    ASSERT_EQ(ConnectToUnit(), kConnected);
    context.events.rows.clear();
    peer->Command("reset");
    Pass(10);
    EXPECT_EQ(Messages(),
              std::vector<std::string>{mor::win::WinsockErrorText(mor::win::kWsaConnectionReset)});
    EXPECT_EQ(Commands(), (std::vector<int16_t>{11, 12}));
    EXPECT_FALSE(link->LinkUp());
}

TEST_F(UnitLinkTest, AStallTimesOutAndTheNextReplyArrivesWhole) {
    // The process number keeps test runs that go on at the same time out of each other's folder.
    const std::filesystem::path replies =
        std::filesystem::path(::testing::TempDir()) / ("replies-" + std::to_string(::getpid()));
    std::filesystem::create_directories(replies);
    // The file is named for the request it answers, class 0 type 1, which is what command 102
    // sends. The stream is a temporary that closes at the end of this statement, so the reply is
    // on disk before the unit starts.
    std::ofstream(replies / "0-1.hex") << "FF FF 64 00 00 00 00 0A 41 42 43 44 45 46 47 48 49 4A";
    // The connection reply is 11 bytes; the first reply stops after 4 of its 10.
    StartUnit({"--replies", replies.string(), "--stall-at", std::to_string(11 + 8 + 4)});
    ASSERT_EQ(ConnectToUnit(), kConnected);
    int32_t timeout = 5000;
    link->ArmRequestTimeout(timeout);
    link->SendUnitCommand(102, 0, 0);
    // 6000 ms is past the 5000 ms time-out. The request is given up and the four bytes that did
    // arrive are passed to no handler.
    Pass(6000);
    EXPECT_FALSE(link->RequestPending());
    EXPECT_TRUE(neighbours.handlers.replies.empty());
    timeout = 5000;
    link->ArmRequestTimeout(timeout);
    link->SendUnitCommand(102, 0, 0);
    Pass(10);
    // 0x64 is class 100, with type 0 and 10 bytes. A single entry of full length shows that the
    // rest of the broken reply was not mixed into the new one.
    EXPECT_EQ(neighbours.handlers.replies, std::vector<std::string>{"100/0 10"});
    std::filesystem::remove_all(replies);
}

TEST_F(UnitLinkTest, ATwoMegabyteBlockArrivesInOnePiece) {
    // A raw file of one block whose bytes count up.
    const std::filesystem::path file =
        std::filesystem::path(::testing::TempDir()) / ("block-" + std::to_string(::getpid()));
    {
        // The inner block closes the stream, so all bytes are written before the unit opens the
        // file.
        std::ofstream out(file, std::ios::binary);
        for (uint32_t i = 0; i < 2 * 1024 * 1024; ++i) {
            out.put(char(i % 251));
        }
    }
    StartUnit({"--recording", file.string(), "--connect-reply", "01 00 00 41"});
    ASSERT_EQ(ConnectToUnit(), kConnected);
    link->SendUnitCommand(104, 0, 0);
    Pass(10);
    // 2 * 1024 * 1024 is 2097152. One entry means the handler is called once with the whole block,
    // however many reads the socket needed.
    EXPECT_EQ(neighbours.handlers.replies, std::vector<std::string>{"101/101 2097152"});
    std::filesystem::remove(file);
}

// Request 149 carries what the activity-grid editor left: its 16 grids of 32 bytes in camera
// order and the bit of the camera chosen there.
TEST_F(UnitLinkTest, TheMotionSearchRequestCarriesTheGridEditorsTable) {
    StartUnit({});
    ASSERT_EQ(ConnectToUnit(), kConnected);
    // These tables are shared by the whole process and not owned by the link, so they are filled
    // before the command and reset at the end; otherwise later tests would start with these grids.
    MotionSearch& motion = MotionSearchTables();
    motion.MotionSearchCameraMask = 1 << 5;
    // The marks sit on the first byte of the first two grids and the last byte of the sixteenth,
    // so a shift, a wrong order or a cut end shows up.
    motion.MotionSearchGrids[0][0] = 0x80;
    motion.MotionSearchGrids[1][0] = 0x41;
    motion.MotionSearchGrids[15][31] = 0x01;
    link->SendUnitCommand(149, 0, 0);
    Pass(10);
    ASSERT_FALSE(peer->Requests().empty());
    const std::string sent = peer->Requests().back();
    // Class 13 type 0, 523 bytes: the search's start and stop (none set), camera bit 0x0020, a
    // zero byte, the grids.
    const std::string head = "FF FF 0D 00 00 00 02 0B 00 00 00 00 00 00 00 00 00 20 00 ";
    // The log writes a byte as two digits and a space, with no space after the last one: 512 grid
    // bytes take 512 * 3 - 1 = 1535 characters. The payload adds up to 4 + 4 + 2 + 1 + 512 = 523
    // bytes, the 02 0B of the length.
    ASSERT_EQ(sent.size(), head.size() + 512 * 3 - 1) << sent;
    EXPECT_EQ(sent.substr(0, head.size()), head);
    EXPECT_EQ(sent.substr(head.size(), 2), "80");
    EXPECT_EQ(sent.substr(head.size() + 32 * 3, 2), "41") << "camera 2's grid follows camera 1's";
    EXPECT_EQ(sent.substr(sent.size() - 2), "01");
    ResetMotionSearch();
}

// A disk operation's box outlasts its request's own time-out: a protect the unit answers 2 s
// later keeps it (and the request outstanding) until the answer; an erase the unit never answers
// ends at the connection time-out, and the operator is told; an unprotect ends with the link.
TEST_F(UnitLinkTest, ADiskOperationsBoxStaysUntilTheAnswerTheBoundOrTheLinksEnd) {
    const std::filesystem::path replies =
        std::filesystem::path(::testing::TempDir()) / ("disk-ops-" + std::to_string(::getpid()));
    std::filesystem::create_directories(replies);
    std::ofstream(replies / "9-0.hex") << "FF FF 6D 00 00 00 00 00"; // 109/0, no payload
    StartUnit({"--replies", replies.string(), "--delay", "9/0=2000"});
    // Virtual time reaches the unit as timers fall due: one ticks every 100 ms throughout.
    mor::vb::VbTimer ticks{context.host, 100};
    ticks.onTimer = [] {};
    ticks.SetEnabled(true);
    ASSERT_EQ(ConnectToUnit(), kConnected);
    // This stands in for the message boxes, so it has to exist before an operation can raise one.
    mor::afx::ScriptedPrompts prompts;
    // The time-out is armed before the command, and its 100 ms run out long before any answer.
    // What keeps the box up afterwards is therefore the disk operation's own state.
    const auto send = [this](int16_t code, int32_t first, int32_t last) {
        int32_t timeout = 100; // what the engine arms for these
        link->ArmRequestTimeout(timeout);
        link->SendUnitCommand(code, first, last);
    };

    send(165, 0x10, 0x20);
    EXPECT_EQ(context.box.shown, "Processing Request...");
    // The container takes no input until the unit has done what it asked.
    EXPECT_EQ(context.box.shownMode, WaitBoxMode::Modal);
    // 1500 ms is short of the unit's 2000 ms delay; the 1000 ms that follow carry the clock past
    // it.
    Pass(1500);
    EXPECT_EQ(context.box.shown, "Processing Request...");
    EXPECT_TRUE(link->RequestPending()) << "the engine would ask for pictures again";
    Pass(1000);
    EXPECT_EQ(context.box.shown, "");
    EXPECT_FALSE(link->RequestPending());
    EXPECT_TRUE(link->Requests().DiskMapWanted) << "the protected map is read again";
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_EQ(peer->Requests().back(), "FF FF 09 00 00 00 00 08 00 00 00 10 00 00 00 20");

    send(164, 0, 0);
    // 4900 ms and then 200 more put the checks on either side of the 5000 ms bound.
    Pass(4900);
    EXPECT_EQ(context.box.shown, "Processing Request...");
    Pass(200);
    EXPECT_EQ(context.box.shown, "");
    EXPECT_FALSE(link->RequestPending());
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].caption, "Erase All");
    // rfind with position 0 finds the text only at the very start, so the message may go on after
    // this sentence.
    EXPECT_EQ(prompts.Messages()[0].text.rfind("The unit did not answer within 5 seconds.", 0), 0u)
        << prompts.Messages()[0].text;

    send(162, 0x10, 0x20);
    ASSERT_FALSE(context.box.shown.empty());
    peer->Command("close");
    Pass(10);
    EXPECT_EQ(context.box.shown, "");
    // Ten seconds is twice the bound. If the close left the operation's timer running, it would
    // add a second prompt to the one from the erase.
    Pass(10'000);
    EXPECT_EQ(prompts.Messages().size(), 1u) << "a link's end is told as such, not as no answer";
    std::filesystem::remove_all(replies);
}

// The message is one space, which blanks the status line. The source falls back to a raw file and
// the kind to 0, so nothing of the old unit carries over to the next connection.
TEST_F(UnitLinkTest, DisconnectShowsABlankOnce) {
    StartUnit({});
    ASSERT_EQ(ConnectToUnit(), kConnected);
    context.events.rows.clear();
    link->Disconnect();
    EXPECT_EQ(Messages(), std::vector<std::string>{" "});
    EXPECT_FALSE(link->LinkUp());
    EXPECT_EQ(context.Source().kind, SourceKind::RawFile);
    EXPECT_EQ(link->UnitKind(), 0);
}

// Character n is raised to the power n and the terms are added. 0xD8 counts as 216, and 216^4 is
// 2176782336, above 2147483647, so the digest becomes 0 and one message is shown. "abcd" gives
// 100980000. The two-character "ab" gives 0, and no earlier digest may remain after it.
TEST_F(UnitLinkTest, APasswordWhoseDigestOverflowsIsSaidSo) {
    link->Set_Password("ab\xD8\xD8"); // the fourth term alone is over 2^31
    EXPECT_EQ(link->LinkPasswordDigest(), 0);
    EXPECT_EQ(Messages().size(), 1u);
    link->Set_Password("abcd");
    EXPECT_EQ(link->LinkPasswordDigest(), 97 + 98 * 98 + 99 * 99 * 99 + 100 * 100 * 100 * 100);
    link->Set_Password("ab");
    EXPECT_EQ(link->LinkPasswordDigest(), 0);
}

TEST_F(UnitLinkTest, ListeningOnATakenPortIsAnError) {
    mor::vb::VbWinsock taken;
    // Port 0 lets the system choose a free port, and after Listen the property holds the real
    // number, which the second socket is then sent to.
    taken.LocalPort = 0;
    ASSERT_EQ(taken.Listen().number, 0);
    struct Errors : FakeSocketsDLLEvents {
        std::vector<std::string> seen;
        void WinsockError(int16_t code, const std::string& text,
                          const std::string& procedure) override {
            seen.push_back(std::to_string(code) + "|" + text + "|" + procedure);
        }
    } errors;
    // The sockets object reports through errors, so errors is declared first and outlives it.
    clsSocketsDLL sockets(errors);
    sockets.Listen(taken.LocalPort);
    // 10048 is Winsock's code for an address in use. The failure arrives as a single event that
    // names the method, not as a return value.
    EXPECT_EQ(errors.seen, std::vector<std::string>{"10048|Address in use|Listen method"});
}

} // namespace
