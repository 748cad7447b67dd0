// Mobile-unit calls against tools/mobile-unit as a process on virtual time: it calls the
// listener from this test's own loopback address and serves the call-back on its port 1024.
// Its request log is compared with hand-written hex; the call's database is read back with the
// sqlite3 tool. Every misbehaviour ends the call as a call, with a sound database.
#include "DaoTestSupport.h"
#include "readerctl/calls/AlarmCallTestSupport.h"
#include "readerctl/calls/RQ9CallTestSupport.h"
#include "readerctl/unitlink/RecorderPeer.h"

#include "afx/AfxTestSupport.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/vb/VirtualScheduler.h"
#include "readerctl/calls/frmAlarmListen.h"
#include "readerctl/calls/frmProcessRQ9Call.h"
#include "readerctl/core/OwnedState.h"
#include "tools/sample-recording/SampleRecording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace mor::readerctl::test {
namespace {

using daotest::IntegrityCheck;
using daotest::Sqlite3;

// Each request is the sync bytes FF FF, a class byte, a type byte, a four-byte length with the
// high byte first, then that many body bytes. Here the class is 5, the type 0 and the length 5, so
// 02 00 00 00 00 is the whole body.
const std::string kConnect = "FF FF 05 00 00 00 00 05 02 00 00 00 00";
const std::string kStatus = "FF FF 05 01 00 00 00 00";
const std::string kReason = "FF FF 09 09 00 00 00 00";
const std::string kTitles = "FF FF 00 01 00 00 00 00";
// Read pointer byte 1 at position 77, the unit's defaults.
const std::string kStartImages = "FF FF 01 66 00 00 00 05 01 00 00 00 4D";
const std::string kNextImage = "FF FF 01 00 00 00 00 03 64 00 0F";

// Each test gets a listener, a session and a unit process, joined by one virtual clock. StartUnit
// launches the unit, the unit's call makes the listener's callback build the session, and RunUntil
// then moves time for both sides until the test's condition holds.
class frmProcessRQ9CallUnitTest : public ::testing::Test {
protected:
    // The sample recording is written once and shared by every test of the suite, which only hand
    // its path to the unit. The process id in the folder name keeps test processes running at the
    // same time out of each other's files.
    static void SetUpTestSuite() {
        recording = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                              ("rq9-call-test-" + std::to_string(::getpid())));
        std::filesystem::create_directories(*recording);
        samplerecording::Options options;
        options.folder = *recording;
        std::string error;
        ASSERT_TRUE(samplerecording::WriteSampleRecording(options, error)) << error;
    }
    static void TearDownTestSuite() {
        std::filesystem::remove_all(*recording);
        delete recording;
    }

    // The listen address is a static setting, so it must be in place before the listener is made.
    void SetUp() override {
        afx::test::EnsureQtApp();
        ResetLibraryStateForTests();
        vb::VbWinsock::SetListenAddress(address);
        listener = std::make_unique<frmAlarmListen>(0, std::vector<std::string>{});
        listener->onCallReceived = [this](int32_t& requestId) {
            RQ9CallServices services;
            services.dataFolder = [] { return std::string("c:\\calls"); };
            services.badgeText = [] { return std::string("Badge 7"); };
            session = std::make_unique<frmProcessRQ9Call>(std::move(services));
            // The session is stored before Init runs, so StartUnit's wait ends even if Init fails,
            // and the failure is reported here. The 0 passed to Init is the number that comes back
            // in the handler's texts as "[0]".
            ASSERT_TRUE(session->Init(requestId, 0, handler).ok());
        };
    }
    // The session goes first, while the listener and the unit it talked to still exist. The static
    // listen address is put back last so that it does not carry over into another fixture in the
    // same process.
    void TearDown() override {
        session.reset();
        listener.reset();
        peer.reset();
        vb::VbWinsock::SetListenAddress("0.0.0.0");
        ResetLibraryStateForTests();
    }

    // The session must be null on entry: the wait at the end looks only for a non-null pointer, so
    // a session left from an earlier call would satisfy it before the new unit has called.
    void StartUnit(std::vector<std::string> options) {
        std::vector<std::string> words{
            "--listen",        address + ":1024",
            "--call",          address + ":" + std::to_string(listener->LocalPort()),
            "--recording",     (*recording / "sample.raw").string(),
            "--served-images", servedImages.string()};
        words.insert(words.end(), options.begin(), options.end());
        peer = std::make_unique<recorderpeer::RecorderPeer>(address, words, MOBILE_UNIT_PATH);
        // The unit is told of every step of the scheduler before it happens, which keeps both
        // processes on one clock. The hook uses peer directly, so time must not be advanced
        // between peer.reset() and the next StartUnit.
        scheduler.beforeTimeMoves = [this](uint64_t ms) { peer->MoveTime(ms); };
        ASSERT_TRUE(afx::test::PumpUntil([&] { return session != nullptr; }));
    }
    // Runs virtual time until done, for at most `limitMs`.
    bool RunUntil(const std::function<bool()>& done, int limitMs = 40000) {
        // The condition is tested before each step, so one that already holds moves no time. With
        // the default limit there are at most 8000 steps of 5 ms, and the return below tests once
        // more after the last step.
        for (int ms = 0; ms < limitMs; ms += 5) {
            if (done()) {
                return true;
            }
            scheduler.Advance(std::chrono::milliseconds(5));
        }
        return done();
    }
    // State 12 is where a call waits for the operator to accept it. The handler is asked too, so
    // that a call which has already ended does not count as waiting.
    bool Pending() const { return session->RqCallState() == 12 && !handler.ended; }
    // The call's file once accepted.
    std::filesystem::path CallFile() const { return callFolder / session->CallFileName(); }
    // Looks through every warning since rig.warnings was last cleared, so a test running several
    // cases must clear it to tie a warning to one case.
    bool Saw(const std::string& piece) const {
        for (const std::string& w : rig.warnings) {
            if (w.find(piece) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // The fields the unit served, each 4-byte word reversed, as hex: the stored form.
    std::string ServedFieldsStored() const {
        std::ifstream in(servedImages, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        std::string hex;
        char pair[3];
        // A word served as 57 00 00 00 becomes "00000057". Digits are upper case to match what
        // hex() returns in sqlite3, and a tail shorter than four bytes is left out.
        for (size_t word = 0; word + 4 <= bytes.size(); word += 4) {
            for (int k = 3; k >= 0; --k) {
                std::snprintf(pair, sizeof pair, "%02X", bytes[word + size_t(k)]);
                hex += pair;
            }
        }
        return hex;
    }

    static std::filesystem::path* recording;
    const std::string address = recorderpeer::OwnLoopbackAddress();
    alarmcalltest::VirtualTimeRig rig;
    vb::VirtualScheduler& scheduler = rig.scheduler;
    afx::ScriptedPrompts prompts;
    // Members are built in the order declared: folder has to come before driveRoot and
    // servedImages, which take their paths from it, and driveRoot before callFolder, which refers
    // into it.
    ScopedTempDir folder;
    rq9calltest::ScopedDriveRoot driveRoot{folder.path() / "drives"};
    const std::filesystem::path& callFolder = driveRoot.callFolder;
    std::filesystem::path servedImages = folder.path() / "served.bin";
    // Declared before the session, which reports to it, so it is destroyed after the session.
    rq9calltest::FakeHandler handler;
    std::unique_ptr<frmAlarmListen> listener;
    std::unique_ptr<frmProcessRQ9Call> session;
    std::unique_ptr<recorderpeer::RecorderPeer> peer;
};

std::filesystem::path* frmProcessRQ9CallUnitTest::recording = nullptr;

TEST_F(frmProcessRQ9CallUnitTest, AnAlarmIsAcceptedAndItsImagesStoredUntilTheUnitSaysItIsOver) {
    StartUnit({"--images", "3", "--vehicle", "V12"});
    ASSERT_TRUE(RunUntil([&] { return Pending(); })) << ::testing::PrintToString(rig.warnings);
    EXPECT_EQ(peer->Requests(), (std::vector<std::string>{kConnect, kStatus, kReason}));
    session->ControlStateMachine(2);
    ASSERT_TRUE(RunUntil([&] { return handler.ended; })) << ::testing::PrintToString(rig.warnings);
    // Three images take four image requests: the last one finds no image left, and the call ends
    // on the unit's answer to it.
    EXPECT_EQ(peer->Requests(),
              (std::vector<std::string>{kConnect, kStatus, kReason, kTitles, kStartImages,
                                        kNextImage, kNextImage, kNextImage, kNextImage}));
    const std::filesystem::path file = CallFile();
    ASSERT_TRUE(std::filesystem::exists(file)) << session->CallFilePath();
    EXPECT_EQ(file.filename().string().substr(0, 4), "V12-");
    EXPECT_EQ(IntegrityCheck(file), "ok\n");
    // A row per image, the field as served with each word reversed.
    EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM RecordStream"), "3\n");
    // The inner query sorts by ID before the rows are joined, so this compares both the content of
    // the fields and their order with what the unit served.
    EXPECT_EQ(Sqlite3(file, "SELECT group_concat(h, '') FROM"
                            " (SELECT hex(\"Image Data\") AS h FROM RecordStream ORDER BY ID)"),
              ServedFieldsStored() + "\n");
    // PAL: "Video Format" 0.
    EXPECT_EQ(Sqlite3(file, "SELECT value FROM _dao_properties WHERE name = 'Video Format'"),
              "0\n");
    // Ended by the unit: the handler was asked for the operator's notes, and the call's record
    // is kept without them when it gives none.
    EXPECT_EQ(handler.unnoted, std::vector<int32_t>{0});
    // The three empty columns are the operator's entries, while the vehicle id comes from the
    // unit's status reply and is stored without them.
    EXPECT_EQ(Sqlite3(file, "SELECT TimeAck, IRNumber, Comment, VehicleID FROM RQAlarmInfo"),
              "|||V12\n");
    EXPECT_EQ(handler.calls.back(), "0 [0] ");
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(frmProcessRQ9CallUnitTest, CallsWithoutAnAlarmEndByThemselves) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::vector<std::string> requests;
    };
    // 9/8 with the PC's time as it leaves, a few ticks into the test's 15/12/2026 03:00:00.
    const UnitTime now = *UnitTimeOfDate(2026, 12, 15, 3, 0, 0);
    // The time goes out in whole seconds, high byte first: 1000000000 would read 3B 9A CA 00. The
    // case that uses it stays first in the table, because later cases run after more virtual time
    // has passed.
    const std::string timeMessage =
        "FF FF 09 08 00 00 00 04 " + alarmcalltest::HexOf({uint8_t(now >> 24), uint8_t(now >> 16),
                                                           uint8_t(now >> 8), uint8_t(now)});
    // The number after "=" is the length the reply is cut to. A full reason reply has 16 bytes, so
    // 15 is the nearest length that is too short. Requests are compared as a whole list, which
    // also proves that nothing was sent after the reply that ended the call.
    const Case cases[] = {
        {"reason 0: the PC's time, then 109/8 ends it",
         {"--reason", "0"},
         {kConnect, kStatus, kReason, timeMessage}},
        {"reason 2 ends the call", {"--reason", "2"}, {kConnect, kStatus, kReason}},
        {"a connection reply of 2 bytes ends the call", {"--short", "5/0=2"}, {kConnect}},
        {"a reason reply of 15 bytes ends the call",
         {"--short", "9/9=15"},
         {kConnect, kStatus, kReason}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both are cleared before the unit starts: an old handler.ended would end the wait below
        // at once, and an old session would end the one in StartUnit.
        handler = {};
        session.reset();
        StartUnit(c.options);
        ASSERT_TRUE(RunUntil([&] { return handler.ended; }))
            << ::testing::PrintToString(rig.warnings) << ::testing::PrintToString(peer->Lines());
        EXPECT_EQ(peer->Requests(), c.requests);
        // The file is made on accepting, and none of these calls gets that far.
        EXPECT_TRUE(std::filesystem::is_empty(callFolder));
        // The unit must be gone before the next StartUnit, which constructs the new one before the
        // assignment drops the old, and both would listen on port 1024 of the same address.
        peer.reset();
    }
    // The warnings are not cleared between these cases, so both short replies can be looked for
    // after the loop.
    EXPECT_TRUE(Saw("connection reply"));
    EXPECT_TRUE(Saw("reason reply"));
}

TEST_F(frmProcessRQ9CallUnitTest, MisbehavingUnitsEndAsCallsWithSoundDatabases) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        bool allImages; // all three images stored; else fewer
        // A piece of a warning the case must produce; nullptr means the warnings are not checked.
        const char* logSays;
    };
    const Case cases[] = {
        {"one byte a write", {"--write-bytes", "1"}, true, nullptr},
        {"102/1 after every image, no acknowledge asked", {"--send-102-1"}, true, nullptr},
        {"102/1 after every image, each acknowledged", {"--send-102-1", "--ack"}, true, nullptr},
        {"two replies a write", {"--two-per-write"}, true, nullptr},
        {"junk before every reply", {"--junk", "7"}, true, "no sync bytes"},
        {"a status reply of 60 bytes", {"--short", "5/1=60"}, true, "status reply of"},
        {"word counts past the body", {"--words-past-body"}, false, "past the end"},
        {"closed mid-image", {"--close-on", "1/0"}, false, "closed the connection"},
        {"reset mid-image", {"--reset-on", "1/0"}, false, "connection"},
        {"stalled mid-image", {"--stall-at", "4000", "--stall-for", "60000"}, false, "no reply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handler = {};
        session.reset();
        rig.warnings.clear();
        std::vector<std::string> options{"--images", "3"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        StartUnit(options);
        // Every case has to reach the waiting state first, even the one with the short status
        // reply, since the database whose soundness is tested exists only after the accept.
        ASSERT_TRUE(RunUntil([&] { return Pending(); }, 20000))
            << ::testing::PrintToString(rig.warnings);
        session->ControlStateMachine(2);
        ASSERT_TRUE(RunUntil([&] { return handler.ended; }, 60000))
            << ::testing::PrintToString(rig.warnings);
        const std::filesystem::path file = CallFile();
        ASSERT_TRUE(std::filesystem::exists(file));
        EXPECT_EQ(IntegrityCheck(file), "ok\n");
        // std::stoi stops at the newline that ends the tool's output.
        const int rows = std::stoi(Sqlite3(file, "SELECT count(*) FROM RecordStream"));
        if (c.allImages) {
            EXPECT_EQ(rows, 3);
        } else {
            // How many images were stored before the failure is left open, and none at all is
            // accepted too.
            EXPECT_LT(rows, 3);
        }
        // However the call ended, it keeps its record.
        EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM RQAlarmInfo"), "1\n");
        if (c.logSays != nullptr) {
            EXPECT_TRUE(Saw(c.logSays)) << ::testing::PrintToString(rig.warnings);
        }
        // A 2/1 answers each 102/1 only when the connection reply asked for it.
        const std::vector<std::string> sent = peer->Requests();
        // The case that sends 102/1 without "--ack" is the counterpart: it expects no acknowledge,
        // where the other expects three, one for each image.
        const bool acked =
            std::find(c.options.begin(), c.options.end(), "--ack") != c.options.end();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "FF FF 02 01 00 00 00 00"), acked ? 3 : 0);
        peer.reset();
        std::filesystem::remove(file);
        std::filesystem::remove(servedImages);
    }
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(frmProcessRQ9CallUnitTest, AVehicleIdWithPathCharactersNamesAFileInsideTheDataFolder) {
    // The unit is given ../x/y\z; without its dots, slashes and backslash, "xyz" is left to begin
    // the file name.
    StartUnit({"--images", "1", "--vehicle", "../x/y\\z"});
    ASSERT_TRUE(RunUntil([&] { return Pending(); }));
    session->ControlStateMachine(2);
    ASSERT_TRUE(RunUntil([&] { return handler.ended; }));
    const std::filesystem::path file = CallFile();
    // A separator left in the name would make the parent a different folder.
    EXPECT_EQ(file.parent_path(), callFolder);
    EXPECT_EQ(file.filename().string().substr(0, 4), "xyz-");
    EXPECT_TRUE(std::filesystem::exists(file));
    // Counts the entries at the top of the drive root, where a file or folder made by climbing out
    // of the data folder to that level would be a second one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() / "drives"),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
} // namespace mor::readerctl::test
