// Mobile-unit calls against units on loopback that call from addresses of their own and answer
// the call-back from a script, reported to a fake call handler, stored into a fresh call
// database read back with the sqlite3 tool. Time is virtual: it moves only once the unit and
// the call have heard each other out.
#include "DaoTestSupport.h"
#include "readerctl/calls/AlarmCallTestSupport.h"
#include "readerctl/calls/RQ9CallTestSupport.h"
#include "support/HexFixture.h"
#include "tools/recorder-unit/UnitPacket.h"

#include "platform/afx/ScriptedPrompts.h"
#include "readerctl/calls/frmAlarmListen.h"
#include "readerctl/calls/frmProcessRQ9Call.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/database/clsrqdbaccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>

namespace mor::readerctl::test {
namespace {

using alarmcalltest::Answer;
using alarmcalltest::Bytes;
using alarmcalltest::HexOf;
using alarmcalltest::OwnAddress;
using alarmcalltest::ScriptedRecorder;
using daotest::IntegrityCheck;
using daotest::Sqlite3;
using recorderunit::Packet;

Bytes Hex(std::string_view text) {
    Bytes out;
    for (const std::byte b : fixture::Hex(text)) {
        out.push_back(std::to_integer<uint8_t>(b));
    }
    return out;
}

// The requests as the unit reads them.
const std::string kConnect = "FF FF 05 00 00 00 00 05 02 00 00 00 00"; // priority 2
const std::string kStatus = "FF FF 05 01 00 00 00 00";
const std::string kReason = "FF FF 09 09 00 00 00 00";
const std::string kTitles = "FF FF 00 01 00 00 00 00";
const std::string kStartImages = "FF FF 01 66 00 00 00 05 07 00 00 12 34"; // pointer 7 at 0x1234
const std::string kNextImage = "FF FF 01 00 00 00 00 03 64 00 0F";
const std::string kAck = "FF FF 02 01 00 00 00 00";

// 105/0: accepted; byte 1 asks for acknowledges (0x10); kind '@'.
const Bytes kConnectionReply = Packet(105, 0, Hex("01 10 00 40"));

// 105/1, 109 bytes.
Bytes StatusBody(std::string_view vehicleField16) {
    return Hex(std::string("00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00" // 0-15
                           "00 00 00 00 00 00 00 00 00 00 00 00"             // 16-27
                           " 03 05"                                          // PPC 3.05
                           " 28 00"                                          // disk 40.0 GB
                           " 00 00 00 00 00 00 00 00"                        // 32-39
                           " 'SV9' 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00" // model
                           " 'AB12' 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"   // serial
                           " 00 A0 C9 01 02 FF ") +                                    // MAC
               std::string(vehicleField16) +                                           // 86-101
               " 81"                    // PAL and audio
               " 01 2C  00 02  00 03"); // FPGA 300, IO code 2, IO menu 3
}
const std::string kVehicleV12 = "20 'V12' 20 00 00 00 00 00 00 00 00 00 00 00";
const std::string kVehiclePath = "'../x' 00 00 00 00 00 00 00 00 00 00 00 00";

// 109/9: an alarm, read pointer 7 at 0x1234, cameras 0x0005, reason word 2, at 1000000000.
const Bytes kAlarmReason = Packet(109, 9, Hex("01 07 00 00 12 34 00 05 00 00 00 02 3B 9A CA 00"));
// 100/1: the camera-title block, two titles of 16 bytes.
const Bytes kTitles16 = Hex("'Front' 00 00 00 00 00 00 00 00 00 00 00"
                            "'Rear' 00 00 00 00 00 00 00 00 00 00 00 00");
const Bytes kTitleBlock = Packet(100, 1, kTitles16);

// A grey field of 10 words as the unit sends it: camera 2 at its byte 11, W 10 at 12-15.
constexpr std::string_view kWireField = "57 00 00 00  00 01 09 00  00 00 00 02  00 00 00 0A"
                                        " 00 2D 00 24  01 01 00 00  00 00 00 00  00 00 00 00"
                                        " 00 00 00 01  AA BB CC DD";
// The same field as the database keeps it: every word's bytes reversed.
const std::string kStoredField = std::string("00000057") + "00090100" + "02000000" + "0A000000" +
                                 "24002D00" + "00000101" + "00000000" + "00000000" + "01000000" +
                                 "DDCCBBAA";

// 101/102, the second layout: time at 6-9, flag byte 10, E (the image's bytes) at 12-15, the
// field from 22; with `trailer`, E+22 holds '@', E+120 the vehicle id, E+140 the quality.
Bytes SecondLayoutImage(uint32_t time, uint8_t flagByte, bool trailer) {
    Bytes body = Hex("00 00 00 00 00 00");
    for (int shift = 24; shift >= 0; shift -= 8) {
        body.push_back(uint8_t(time >> shift));
    }
    body.push_back(flagByte);
    body.push_back(0);                      // 11
    body.insert(body.end(), {0, 0, 0, 40}); // E: 40 image bytes
    body.resize(22, 0);
    const Bytes field = Hex(kWireField);
    body.insert(body.end(), field.begin(), field.end());
    if (trailer) {
        body.resize(40 + 141, 0); // up to E+140
        body[40 + 22] = 0x40;
        body[40 + 120] = 'V';
        body[40 + 121] = '1';
        body[40 + 122] = '2';
        body[40 + 140] = 5;
    }
    return Packet(101, 102, body);
}

// A mobile unit: each request answered by its class and type, overrides by its number in the
// call (0 the connection request, 1 status, 2 reason, ...).
struct UnitScript {
    Bytes status = Packet(105, 1, StatusBody(kVehicleV12));
    std::vector<Bytes> afterReason{kTitleBlock}; // sent unasked behind the reason reply
    std::map<int, Answer> overrides;
    int imagesToServe = 2;
    int requests = 0;
    int images = 0;

    Answer operator()(uint8_t c, uint8_t t, const Bytes&) {
        const int number = requests++;
        if (auto o = overrides.find(number); o != overrides.end()) {
            return o->second;
        }
        if (c == 5 && t == 0) {
            return {{kConnectionReply}};
        }
        if (c == 5 && t == 1) {
            return {{status}};
        }
        if (c == 9 && t == 9) {
            Answer answer{{kAlarmReason}};
            answer.writes.insert(answer.writes.end(), afterReason.begin(), afterReason.end());
            return answer;
        }
        if (c == 0 && t == 1) {
            return {{kTitleBlock}};
        }
        if (c == 1 && t == 0 && images < imagesToServe) {
            const int n = images++;
            Answer answer{{SecondLayoutImage(1000000000 + uint32_t(n), 0xC0, n == 1)}};
            if (n == 0) {
                answer.writes.push_back(Packet(102, 1, {}));
            }
            return answer;
        }
        return {};
    }
};

class frmProcessRQ9CallTest : public ::testing::Test {
protected:
    void SetUp() override {
        afx::test::EnsureQtApp();
        ResetLibraryStateForTests();
        vb::VbWinsock::SetListenAddress(OwnAddress(1));
        listener = std::make_unique<frmAlarmListen>(0, std::vector<std::string>{});
        listener->onCallReceived = [this](int32_t& requestId) {
            RQ9CallServices services;
            services.dataFolder = [this] { return dataFolder; };
            services.badgeText = [] { return std::string("Badge 7"); };
            services.databaseOpened = [this](clsrqdbaccess& db) {
                if (imageBudget >= 0) {
                    db.SetImageBudgetForTests(imageBudget);
                }
            };
            auto call = std::make_unique<frmProcessRQ9Call>(std::move(services));
            initResult = call->Init(requestId, 3, handler);
            calls.push_back(std::move(call));
        };
        scheduler.beforeTimeMoves = [this](uint64_t) { group.CatchUp(); };
    }
    void TearDown() override {
        calls.clear();
        listener.reset();
        group.recorders.clear();
        vb::VbWinsock::SetListenAddress("0.0.0.0");
    }

    ScriptedRecorder& Call(alarmcalltest::Script script) {
        group.recorders.push_back(std::make_unique<ScriptedRecorder>(
            OwnAddress(2), OwnAddress(1), listener->LocalPort(), std::move(script)));
        EXPECT_TRUE(afx::test::PumpUntil([&] { return !calls.empty(); }));
        return *group.recorders.back();
    }
    bool RunUntil(const std::function<bool()>& done, int limitMs = 60000) {
        for (int ms = 0; ms < limitMs; ms += 5) {
            afx::test::Pump();
            if (done()) {
                return true;
            }
            scheduler.Advance(std::chrono::milliseconds(5));
        }
        return done();
    }
    frmProcessRQ9Call& Session() { return *calls.front(); }
    std::filesystem::path DatabaseFile() { return callFolder / Session().CallFileName(); }
    bool Saw(const std::string& piece) const {
        for (const std::string& w : rig.warnings) {
            if (w.find(piece) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    alarmcalltest::VirtualTimeRig rig;
    vb::VirtualScheduler& scheduler = rig.scheduler;
    afx::ScriptedPrompts prompts;
    ScopedTempDir folder;
    // DataFolder as the container names it, and where that lies here.
    std::string dataFolder = "c:\\calls";
    rq9calltest::ScopedDriveRoot driveRoot{folder.path() / "drives"};
    const std::filesystem::path& callFolder = driveRoot.callFolder;
    int64_t imageBudget = -1;
    rq9calltest::FakeHandler handler;
    Result<void> initResult = Ok();
    std::unique_ptr<frmAlarmListen> listener;
    std::vector<std::unique_ptr<frmProcessRQ9Call>> calls;
    alarmcalltest::RecorderGroup group;
};

TEST_F(frmProcessRQ9CallTest, AnAlarmCallIsAcceptedViewedLiveStoredAndDisconnected) {
    ScriptedRecorder& unit = Call(UnitScript{});
    ASSERT_TRUE(initResult.ok());
    ASSERT_TRUE(RunUntil(
        [&] { return Session().StatusText() == "Pending..." && !Session().TitlesCopy().empty(); }));
    EXPECT_EQ(unit.Requests(), (std::vector<std::string>{kConnect, kStatus, kReason}));
    const std::string dateName = MakeDateName(rig.clock.LocalTime());
    EXPECT_EQ(Session().CallFileName(), "V12-" + dateName + "3.rqb");
    EXPECT_EQ(Session().StatusText(), "Pending...");
    // A reply that comes while its request is still leaving moves the state before the next
    // tick shows a waiting text; the texts of the states that ask are always shown.
    ASSERT_GE(handler.calls.size(), 6u);
    EXPECT_EQ(handler.calls[0], "2 [3] IP: " + OwnAddress(2));
    EXPECT_EQ(handler.calls[1], "1 [3] Requesting connection priority...");
    EXPECT_EQ(
        std::vector<std::string>(handler.calls.end() - 4, handler.calls.end()),
        (std::vector<std::string>{"1 [3] Requesting Reason for Call...", "3 [3] V12",
                                  "101 [3] " + GeneralDateText(1000000000), "1 [3] Pending..."}));
    // The titles the unit sent before the accept are kept, not yet stored anywhere.
    EXPECT_FALSE(Session().TitlesCopy().empty());
    EXPECT_FALSE(Session().HasDatabase());

    handler.calls.clear();
    Session().ControlStateMachine(2);
    ASSERT_TRUE(Session().HasDatabase()) << ::testing::PrintToString(rig.warnings);
    Session().ControlStateMachine(4); // view live: the titles kept shown first
    ASSERT_TRUE(
        RunUntil([&] { return Session().ImageCount() == 2 && unit.Requests().size() == 9; }));
    EXPECT_EQ(unit.Requests(),
              (std::vector<std::string>{kConnect, kStatus, kReason, kTitles, kStartImages,
                                        kNextImage, kAck, kNextImage, kNextImage}));
    EXPECT_EQ(handler.calls.front(), "100 [3] V12-" + dateName + "3.rqb");

    // Live: the titles, then each image with byte 10 cleared in the copy shown.
    ASSERT_GE(handler.shown.size(), 2u);
    EXPECT_EQ(handler.shown.front().first, 2);
    EXPECT_EQ(handler.shown.front().second, kTitles16);
    const auto& lastShown = handler.shown.back();
    EXPECT_EQ(lastShown.first, 1);
    EXPECT_EQ(lastShown.second[10], 0);

    Session().WriteAlarmSettingsToDatabase("12/15/2026 3:01:00 AM", "IR-55", "Broken window",
                                           {"", "Called police", "Told owner"},
                                           {"", "03:01", "03:02"});
    EXPECT_TRUE(Session().VersionInfo().identity.VehicleID.empty());
    EXPECT_EQ(Session().VersionInfo().AlarmTime, 1000000000u);
    Session().ControlStateMachine(1);
    EXPECT_TRUE(Session().Ended());
    EXPECT_EQ(handler.calls.back(), "0 [3] ");

    const auto file = callFolder / ("V12-" + dateName + "3.rqb");
    ASSERT_TRUE(std::filesystem::exists(file)) << Session().CallFilePath();
    // A row per image: flags 3 from byte 10 as the unit sent it, the stored form of the field,
    // the trailer's vehicle id (15 characters, zeros kept) and quality on the second.
    EXPECT_EQ(Sqlite3(file, "SELECT Time, Flags, \"Camera Number\", hex(\"Image Data\"),"
                            " length(CAST(VehicleID AS BLOB)), ImageQuality, hex(\"Serial Text\"),"
                            " hex(AudioData) FROM RecordStream ORDER BY ID"),
              "1000000000|3|2|" + kStoredField + "|0|0|00|00\n" + "1000000001|3|2|" + kStoredField +
                  "|15|5|00|00\n");
    EXPECT_EQ(Sqlite3(file, "SELECT value FROM _dao_properties WHERE name = 'Video Format'"),
              "0\n");
    // The titles sent before the accept, then those asked for.
    EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM \"Camera Titles\""), "2\n");
    const std::string received =
        GeneralDateText(*UnitTimeOfDate(2026, 12, 15, 3, 0, 0)); // when Init ran
    EXPECT_EQ(Sqlite3(file, "SELECT TimeTriggered, TimeReceived, TimeAck, BadgeID, IRNumber,"
                            " Comment, AlarmType, FPGAVersion, IO_CodeVersion, IO_MenuVersion,"
                            " PPCVersion, DiskCapacity, SerialNo, MACAddr, VehicleID, Audio, PAL"
                            " FROM RQAlarmInfo"),
              "1000000000|" + received +
                  "|12/15/2026 3:01:00 AM|Badge 7|IR-55|Broken window|0|300|2|3|3.05|40.0 GB|"
                  "AB12|0-A0-C9-1-2-FF|V12|1|1\n");
    EXPECT_EQ(Sqlite3(file, "SELECT Action, TimeStamp FROM RQActions ORDER BY _dao_row"),
              "Called police|03:01\nTold owner|03:02\n");
    EXPECT_EQ(IntegrityCheck(file), "ok\n");
    EXPECT_TRUE(prompts.Messages().empty());
}

// A status reply that comes after the accept, naming another vehicle, renames nothing: the call
// goes on storing into the file it made and tells that file's name.
TEST_F(frmProcessRQ9CallTest, AStatusAfterTheAcceptKeepsTheRecordingsName) {
    UnitScript script;
    script.overrides[3] = {{kTitleBlock, Packet(105, 1, StatusBody(kVehiclePath))}};
    Call(std::move(script));
    ASSERT_TRUE(initResult.ok());
    ASSERT_TRUE(RunUntil([&] { return Session().StatusText() == "Pending..."; }));
    const std::string name = "V12-" + MakeDateName(rig.clock.LocalTime()) + "3.rqb";
    Session().ControlStateMachine(2);
    ASSERT_TRUE(Session().HasDatabase());
    ASSERT_TRUE(RunUntil([&] { return Session().ImageCount() == 2; }));
    EXPECT_EQ(Session().CallFileName(), name);
    Session().ControlStateMachine(1);
    ASSERT_TRUE(Session().Ended());
    const auto file = callFolder / name;
    ASSERT_TRUE(std::filesystem::exists(file)) << Session().CallFilePath();
    EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM RecordStream"), "2\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(callFolder),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(frmProcessRQ9CallTest, AcceptingKeepsEveryEarlierFileAndStopsAtAFullDatabase) {
    struct Case {
        const char* name;
        std::string dataFolder;
        int64_t imageBudget; // -1: the database's own
        bool earlierFile;    // a file of the call's name is there already
        bool twoStatusReplies;
        const char* message;  // the message box shown on accepting, if any
        const char* status;   // the status once the call has run
        const char* fileEnds; // the call's file name ends so; nullptr: no file
        int rows;
    };
    const Case cases[] = {
        {"without a working folder the call stays pending", "", -1, false, false,
         "There was a problem creating: ", "Pending...", nullptr, 0},
        {"an earlier call's file is kept: a counter before .rqb", "c:\\calls", -1, true, false,
         nullptr, "Uploading Image: 2", "3_2.rqb", 2},
        {"a full database stops the upload", "c:\\calls", 10, false, false, nullptr,
         "Recording has stopped because the maximum file size has been reached.", "3.rqb", 0},
        {"a second status reply replaces the identity", "c:\\calls", -1, false, true, nullptr,
         "Uploading Image: 2", "3.rqb", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        group.recorders.clear();
        group = alarmcalltest::RecorderGroup{}; // bytes counted from this call on
        handler = {};
        rig.warnings.clear();
        std::filesystem::remove_all(callFolder);
        std::filesystem::create_directories(callFolder);
        dataFolder = c.dataFolder;
        imageBudget = c.imageBudget;
        const std::string earlierName = "V12-" + MakeDateName(rig.clock.LocalTime()) + "3.rqb";
        if (c.earlierFile) {
            std::ofstream(callFolder / earlierName) << "an earlier call";
        }
        UnitScript script;
        script.afterReason.clear();
        if (c.twoStatusReplies) {
            script.overrides[1] = {{script.status, script.status}};
        }
        ScriptedRecorder& unit = Call(script);
        ASSERT_TRUE(RunUntil([&] { return Session().StatusText() == "Pending..."; }));
        EXPECT_EQ(Session().VersionInfo().identity.SerialNo, "AB12");
        EXPECT_EQ(Session().VersionInfo().identity.MACAddr, "0-A0-C9-1-2-FF");
        const size_t shownBefore = prompts.Messages().size();
        Session().ControlStateMachine(2);
        ASSERT_TRUE(RunUntil([&] { return Session().StatusText() == c.status; }, 10000))
            << Session().StatusText() << ::testing::PrintToString(rig.warnings);
        if (c.message != nullptr) {
            ASSERT_EQ(prompts.Messages().size(), shownBefore + 1);
            EXPECT_EQ(prompts.Messages().back().text.rfind(c.message, 0), 0u);
            EXPECT_EQ(Session().RqCallState(), 12);
        } else {
            EXPECT_EQ(prompts.Messages().size(), shownBefore);
        }
        const std::vector<std::string> sent = unit.Requests();
        const size_t requests = sent.size();
        Session().WriteAlarmSettingsToDatabase("now", "IR", "", {""}, {""});
        Session().ControlStateMachine(1);
        EXPECT_TRUE(Session().Ended());
        EXPECT_EQ(handler.calls.back(), "0 [3] ");
        if (c.earlierFile) {
            std::ifstream earlier(callFolder / earlierName);
            std::string text;
            std::getline(earlier, text);
            EXPECT_EQ(text, "an earlier call");
        }
        if (c.fileEnds == nullptr) {
            EXPECT_TRUE(std::filesystem::is_empty(callFolder));
            EXPECT_EQ(requests, 3u); // no image asked for
            continue;
        }
        const std::string name = Session().CallFileName();
        EXPECT_EQ(name.substr(0, 4), "V12-");
        EXPECT_TRUE(name.ends_with(c.fileEnds)) << name;
        const auto file = callFolder / name;
        EXPECT_EQ(IntegrityCheck(file), "ok\n");
        EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM RecordStream"),
                  std::to_string(c.rows) + "\n");
        EXPECT_EQ(Sqlite3(file, "SELECT SerialNo, MACAddr FROM RQAlarmInfo"),
                  "AB12|0-A0-C9-1-2-FF\n");
        if (c.imageBudget >= 0) {
            EXPECT_TRUE(Saw("refused")) << ::testing::PrintToString(rig.warnings);
            // No image was asked for once the first row was refused.
            EXPECT_EQ(std::count(sent.begin(), sent.end(), kNextImage), 1);
        }
    }
}

} // namespace
} // namespace mor::readerctl::test
