// Alarm downloads against recorders on loopback that call the monitor from addresses of their
// own and answer the call-back from a script, into a fresh alarm database read back with the
// sqlite3 tool. Time is virtual: it moves only once the recorder and the download have heard
// each other out.
#include "DaoTestSupport.h"
#include "readerctl/calls/AlarmCallTestSupport.h"
#include "support/HexFixture.h"
#include "tools/recorder-unit/UnitPacket.h"

#include "platform/afx/ScriptedPrompts.h"
#include "platform/vb/VirtualScheduler.h"
#include "platform/win/Clock.h"
#include "platform/win/Warning.h"
#include "readerctl/calls/frmAlarmListen.h"
#include "readerctl/calls/frmGetAlarmData.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/database/clsAlmDBAccess.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace mor::readerctl::test {
namespace {

using alarmcalltest::Answer;
using alarmcalltest::Bytes;
using alarmcalltest::OwnAddress;
using alarmcalltest::ScriptedRecorder;
using daotest::IntegrityCheck;
using daotest::Sqlite3;

// Converts the fixture's std::byte values to the uint8_t the packets use. Quoted runs such as
// 'SN1234' stand for their own characters, and the offsets in the payloads below count on that.
Bytes Hex(std::string_view text) {
    Bytes out;
    for (const std::byte b : fixture::Hex(text)) {
        out.push_back(std::to_integer<uint8_t>(b));
    }
    return out;
}

using recorderunit::Packet;

// As big-endian bytes the three times are 3B 9A CA 00, 3B 9A C9 F6 and 3B 9A CA 05, the way they
// appear in the record, the status reply and the image headers. The literals there must change
// together with these constants.
constexpr uint32_t kAlarmTime = 1000000000;
constexpr uint32_t kPreTime = 999999990;
constexpr uint32_t kPostTime = 1000000005;

// 105/0 accepted.
const Bytes kAccepted = Hex("FF FF 69 00 00 00 00 01  01");
// 105/1: 96 bytes, the unit's time 1000000000 at 29 and its serial number at 80.
Bytes StatusReply() {
    // The two text rows before the last end on offset 79, so the serial number fills 80 to 85 and
    // the zero at 86 ends it. The status test below cuts the payload at sizes chosen around these
    // offsets.
    Bytes payload = Hex("01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                        "00 00 00 00 00 00 00 00 00 00 00 00 00 3B 9A CA"
                        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                        "'SN1234' 00 00 00 00 00 00 00 00 00 00");
    return Packet(105, 1, payload);
}
// One 49-byte alarm record of camera 3 "Front Door" with its flags and the images available
// before and after the alarm.
std::string Record(std::string_view flags, std::string_view pre, std::string_view post) {
    // The flags byte lands at offset 33: 2 bytes of camera, 10 of name, 6 zeros, three 4-byte
    // blocks and three field bytes. Twelve bytes of times, a zero and the two availability counts
    // then bring the record to 49, the 0x31 that alarmInfo announces.
    return std::string("03 00 'Front Door' 00 00 00 00 00 00"
                       " 00 00 01 00  00 00 00 F0  00 00 01 10" // blocks: alarm, pre, post
                       " 05 01 09 ") +                          // fields: alarm, pre, post
           std::string(flags) +
           " 3B 9A CA 00  3B 9A C9 F6  3B 9A CA 05 00 " // alarm, pre and post times
           + std::string(pre) + " " + std::string(post);
}
// A grey wavelet field of 10 words, as the unit sends it.
constexpr std::string_view kWireField = "57 00 00 00  00 01 09 00  00 00 00 02  00 00 00 0A"
                                        " 00 2D 00 24  01 01 00 00  00 00 00 00  00 00 00 00"
                                        " 00 00 00 01  AA BB CC DD";

// A recorder with one alarm: the unit actions say an alarm occurred, the alarm information
// holds the record, and each image request gets the next field from the read pointer, one
// second a field, flagged 0x04 from the alarm up to the post-alarm start.
struct RecorderScript {
    // Flags 1C with 0x2F and 0x1E images available make the download fetch all three sets. Flags
    // 04 with both counts at 00 leave just the main set.
    std::string alarmInfo = "00 02 31 00 " + Record("1C", "2F", "1E");
    std::string firstActions = "01 00 01 00 00 00 00 00"; // recording started, an alarm
    // An Answer is a list of writes, optionally followed by true to close the call after them. An
    // empty Answer means the recorder stays silent.
    std::map<int, Answer> overrides;                      // by request number in the call
    uint32_t unflaggedFrom = kPostTime;                   // fields from here carry no 0x04
    int requests = 0;
    int actions = 0;
    // Recording time of the field under the read pointer. A read pointer request sets it and each
    // scripted image request moves it.
    uint32_t at = 0;

    Answer operator()(uint8_t c, uint8_t t, const Bytes& payload) {
        // Counts each request, overridden or not, so the numbers in overrides are plain positions
        // in the call: 0 for the connection, 1 for the status and so on.
        const int number = requests++;
        // An override is taken before any state moves. Replacing an image reply therefore leaves
        // the read pointer where it was, and replacing a unit actions reply does not use up
        // firstActions.
        if (auto o = overrides.find(number); o != overrides.end()) {
            return o->second;
        }
        if (c == 5 && t == 0) {
            return {{kAccepted}};
        }
        if (c == 5 && t == 1) {
            return {{StatusReply()}};
        }
        // The alarm is reported once; later requests get eight zero bytes. The download asks again
        // after its last set, and this quiet answer is what lets it finish instead of fetching the
        // same alarm again.
        if (c == 6 && t == 1) {
            return {
                {Packet(106, 1, Hex(actions++ == 0 ? firstActions : "00 00 00 00 00 00 00 00"))}};
        }
        if (c == 6 && t == 0) {
            return {{Packet(106, 0, Hex(alarmInfo))}};
        }
        if (c == 6 && t == 2) {
            return {{Packet(106, 2, Hex("01  0A 00 00 19  3B 9A CA 00  05"))}};
        }
        // The first payload byte is the field number and the next four the block, high byte first:
        // 09 00 00 01 10 00 is field 9 of block 0x110, so at becomes kPostTime. The block alone
        // picks the time here. The request gets no reply, and the download goes on to its image
        // requests without waiting for one.
        if (c == 10 && t == 3 && payload.size() == 6) {
            const uint32_t block = uint32_t(payload[1]) << 24 | uint32_t(payload[2]) << 16 |
                                   uint32_t(payload[3]) << 8 | payload[4];
            at = block == 0x110 ? kPostTime : block == 0xF0 ? kPreTime : kAlarmTime;
            return {};
        }
        if (c == 1) {
            // Backward: the field before the pointer; forward: the one at it.
            const uint32_t time = t == 1 ? --at : at++;
            const uint8_t flags = time >= kAlarmTime && time < unflaggedFrom ? 0x04 : 0x00;
            // Nine header bytes come before the field, which makes a 49-byte payload with the 40
            // bytes of kWireField. The second byte numbers the field by its distance from
            // kPreTime: 999999998 gives 8, the field number expected in the pre-alarm row.
            Bytes image{0x02,
                        uint8_t(time - kPreTime),
                        0x01,
                        0x00,
                        uint8_t(time >> 24),
                        uint8_t(time >> 16),
                        uint8_t(time >> 8),
                        uint8_t(time),
                        flags};
            const Bytes field = Hex(kWireField);
            image.insert(image.end(), field.begin(), field.end());
            return {{Packet(101, 0, image)}};
        }
        return {};
    }
};

class frmGetAlarmDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        afx::test::EnsureQtApp();
        ResetLibraryStateForTests();
        // The listen address is static state of VbWinsock, so it is set before the listener is
        // created and put back in TearDown for later tests.
        vb::VbWinsock::SetListenAddress(OwnAddress(1));
        ASSERT_TRUE(database.OpenDatabase(file.string()).ok());
        listener = std::make_unique<frmAlarmListen>(0, std::vector<std::string>{});
        // Each call that comes in gets a window of its own, so several downloads can run side by
        // side on one database. The services are filled when the call arrives, which means a test
        // must change autoDisconnect before it uses Call.
        listener->onCallReceived = [this](int32_t& requestID) {
            frmGetAlarmData::Services services;
            services.database = &database;
            // Caps for the sets: two pre-alarm, three main and two post-alarm images. The record
            // offers 47 and 30 around the alarm, so an undisturbed download stores 2 + 3 + 2 = 7
            // images.
            services.imageCounts = {2, 3, 2};
            services.autoDisconnect = autoDisconnect;
            services.handOver = [this](const AlarmHandOver& h) { handOvers.push_back(h); };
            services.socketEvent = [this](int16_t code, const std::string& value) {
                socketEvents.push_back(std::to_string(code) + " " + value);
            };
            auto window = std::make_unique<frmGetAlarmData>(services);
            window->Show();
            window->Init(requestID);
            downloads.push_back(std::move(window));
        };
        // Before virtual time moves, the recorders get to finish what is already on the sockets.
        // Otherwise the 20-second reply timeout could run out while an answer was still on its
        // way.
        scheduler.beforeTimeMoves = [this](uint64_t) { group.CatchUp(); };
    }
    void TearDown() override {
        // The downloads go first because they hold a pointer to the database and callbacks into
        // this fixture. The listener and the recorders follow, and the database is closed last.
        downloads.clear();
        listener.reset();
        group.recorders.clear();
        (void)database.CloseDatabase();
        vb::VbWinsock::SetListenAddress("0.0.0.0");
    }

    // Starts a recorder that dials the listener and waits until its window exists, so
    // downloads.back() is the new call's download afterwards. The wait compares the two list
    // sizes, so neither list may be trimmed during a test. The returned reference survives later
    // calls because the recorders are held by pointer.
    ScriptedRecorder& Call(int from, alarmcalltest::Script script) {
        recorders.push_back(std::make_unique<ScriptedRecorder>(
            OwnAddress(from), OwnAddress(1), listener->LocalPort(), std::move(script)));
        EXPECT_TRUE(afx::test::PumpUntil([&] { return downloads.size() == recorders.size(); }));
        return *recorders.back();
    }
    // Runs virtual time a millisecond at a time until done, for at most `limitMs`.
    bool RunUntil(const std::function<bool()>& done, int limitMs = 40000) {
        for (int ms = 0; ms < limitMs; ++ms) {
            afx::test::Pump();
            if (done()) {
                return true;
            }
            scheduler.Advance(std::chrono::milliseconds(1));
        }
        return done();
    }
    bool AllFinished() const {
        for (const auto& d : downloads) {
            if (!d->Finished()) {
                return false;
            }
        }
        // With no download at all the answer is false, so a wait for the end cannot succeed before
        // a call has come in.
        return !downloads.empty();
    }
    std::string Sql(const std::string& query) { return Sqlite3(file, query); }

    // The order of the members matters: clock and scheduler refer into rig, file is built from
    // folder, and recorders refers into group. Each source must stay declared above its user.
    alarmcalltest::VirtualTimeRig rig;
    win::FakeClock& clock = rig.clock;
    vb::VirtualScheduler& scheduler = rig.scheduler;
    afx::ScriptedPrompts prompts;
    ScopedTempDir folder;
    std::filesystem::path file = folder.path() / "alarms.mdb";
    clsAlmDBAccess database;
    bool autoDisconnect = true;
    std::vector<AlarmHandOver> handOvers;
    std::vector<std::string> socketEvents;
    std::unique_ptr<frmAlarmListen> listener;
    std::vector<std::unique_ptr<frmGetAlarmData>> downloads;
    alarmcalltest::RecorderGroup group;
    std::vector<std::unique_ptr<ScriptedRecorder>>& recorders = group.recorders;
};

TEST_F(frmGetAlarmDataTest, AnAlarmIsFetchedPreMainAndPostIntoOneGroup) {
    ScriptedRecorder& recorder = Call(2, RecorderScript{});
    ASSERT_TRUE(RunUntil([&] { return AllFinished(); }));
    // Pre-alarm images are read backward from the alarm's own field 5 in block 0x100, not forward
    // from the pre-alarm block 0xF0. That is why this pointer request is expected twice, once for
    // each direction.
    const std::string pointAtAlarm = "FF FF 0A 03 00 00 00 06 05 00 00 01 00 00";
    const std::string backward = "FF FF 01 01 00 00 00 03 03 00 07";
    const std::string forward = "FF FF 01 00 00 00 00 03 03 00 07";
    const std::string actions = "FF FF 06 01 00 00 00 00";
    EXPECT_EQ(recorder.Requests(),
              (std::vector<std::string>{
                  "FF FF 05 00 00 00 00 05 03 00 00 00 00", // connection, priority 3
                  "FF FF 05 01 00 00 00 00",                // unit status
                  actions,                                  // unit actions: an alarm
                  "FF FF 06 00 00 00 00 00",                // alarm information
                  pointAtAlarm, backward, backward,         // pre: 2 back from the alarm
                  pointAtAlarm, forward, forward, forward,  // main: 3 from the alarm
                  "FF FF 0A 03 00 00 00 06 09 00 00 01 10 00", forward, forward, // post
                  actions, // nothing new: done
              }));
    // AlarmType is 1 for the pre-alarm set, 0 for the main set and 2 for the post-alarm set, and
    // the rows are filed in that order under one AlarmGroup. Blocks 256 and 272 are 0x100 and
    // 0x110 from the record.
    EXPECT_EQ(Sql("SELECT AlarmType, AlarmGroup, ImageTotal, ImageCount, BlockNumber, FieldNumber,"
                  " PhoneIP, UnitSerialNumber, CaptureStatus FROM AlarmInfo ORDER BY \"Index\";"),
              "1|1|2|2|256|8|" + OwnAddress(2) + "|SN1234|0\n" + "0|1|3|3|256|5|" + OwnAddress(2) +
                  "|SN1234|0\n" + "2|1|2|2|272|9|" + OwnAddress(2) + "|SN1234|7\n");
    // The pre-alarm images came newest first and are numbered by recording time.
    EXPECT_EQ(Sql("SELECT i.AlarmType, d.ImageNumber, d.Time, d.Flags, length(d.Image)"
                  " FROM AlarmData d JOIN AlarmInfo i ON i.\"Index\" = d.AlarmInfoIndex"
                  " ORDER BY d.rowid;"),
              "1|1|999999999|0|40\n1|0|999999998|0|40\n"
              "0|0|1000000000|4|40\n0|1|1000000001|4|40\n0|2|1000000002|4|40\n"
              "2|0|1000000005|0|40\n2|1|1000000006|0|40\n");
    // Kept with every word's bytes reversed.
    EXPECT_EQ(Sql("SELECT hex(Image) FROM AlarmData LIMIT 1;"), "00000057"
                                                                "00090100"
                                                                "02000000"
                                                                "0A000000"
                                                                "24002D00"
                                                                "00000101"
                                                                "00000000"
                                                                "00000000"
                                                                "01000000"
                                                                "DDCCBBAA\n");
    // The entry carries 1000000000, the unit's time from the status reply, and not the time of the
    // monitor's clock.
    EXPECT_EQ(Sql("SELECT UnitID, DateTime, Log FROM AlarmLog;"),
              OwnAddress(2) + "|1000000000|Recording Started\n");
    EXPECT_EQ(Sql("SELECT count(*) FROM UnitStatus;"), "1\n");
    EXPECT_EQ(IntegrityCheck(file), "ok\n");
    EXPECT_TRUE(recorder.CallClosedByMonitor()) << "the call to the alarm port is closed";
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(frmGetAlarmDataTest, MisbehavingRecordersEndInALogLineAndAClosedCall) {
    // Request numbers of a call: 0 connection, 1 status, 2 actions, 3 alarm information,
    // 4 read pointer, 5 first image.
    const Bytes cutInfo = Packet(106, 0, Hex("00 02 31 00 " + Record("1C", "2F", "1E")));
    struct Case {
        const char* name;
        std::map<int, Answer> overrides;
        // Empty keeps the script's usual first actions. The history case replaces them, and
        // request 3 of that call then asks for the connection history instead of the alarm
        // information.
        std::string firstActions;
        const char* logSays; // in the last log line
        // A set's row is filed before its images are complete. A call that dies inside the first
        // image therefore leaves one alarm row and no image row.
        int alarmRows;
        int imageRows;
    };
    // Most cases end the download at the bad reply. The image with a false length does not: its
    // length word says 0x100A words where 10 were sent, so that one image is dropped and the rest
    // are fetched, giving three rows and 7 - 1 = 6 images. The history case claims three entries
    // and sends four bytes, while a single entry takes nine in the script's normal reply.
    const Case cases[] = {
        {"status without the unit's time",
         {{1, {{Packet(105, 1, Hex("01 02 03"))}}}},
         "",
         "without the unit's time",
         0,
         0},
        {"alarm information with records of 0 bytes",
         {{3, {{Packet(106, 0, Hex("00 02 00 00 " + Record("1C", "2F", "1E")))}}}},
         "",
         "record size 0",
         0,
         0},
        {"alarm information with records of 48 bytes",
         {{3, {{Packet(106, 0, Hex("00 02 30 00 " + Record("1C", "2F", "1E")))}}}},
         "",
         "record size 48",
         0,
         0},
        {"alarm information with a record cut short",
         {{3, {{Packet(106, 0, Hex("00 02 31 00 " + Record("1C", "2F", "1E") + " 03 00"))}}}},
         "",
         "cut short",
         0,
         0},
        {"unit actions under 8 bytes",
         {{2, {{Packet(106, 1, Hex("01 00 01"))}}}},
         "",
         "unit actions",
         0,
         0},
        {"a history count that runs past its end",
         {{3, {{Packet(106, 2, Hex("03 0A 00 00 19"))}}}},
         "40 00 01 00 00 00 00 00",
         "connection history",
         0,
         0},
        {"an alarm reply cut in two and the call closed",
         {{3, {{Bytes(cutInfo.begin(), cutInfo.begin() + 30)}, true}}},
         "",
         "The unit closed the connection",
         0,
         0},
        {"closed in the middle of an image",
         // 49 bytes claimed, 12 sent
         {{5, {{Hex("FF FF 65 00 00 00 00 31  02 07 01 00 3B 9A C9 FF 00 57 00 00")}, true}}},
         "",
         "The unit closed the connection",
         1,
         0},
        {"an image whose length runs past its reply",
         {{5,
           {{Packet(101, 0,
                    Hex("02 07 01 00 3B 9A C9 FF 00 "
                        "57 00 00 00 00 01 09 00 00 00 00 02 00 00 10 0A"
                        "00 2D 00 24 01 01 00 00 00 00 00 00 00 00 00 00"
                        "00 00 00 01 AA BB CC DD"))}}}},
         "",
         "image header",
         3,
         6},
        {"a stalled recorder", {{1, {}}}, "", "No reply from the unit for 20 seconds", 0, 0},
    };
    // Address 1 is the monitor's own. Each case calls from a fresh address because all of them
    // share one database, and the queries tell the cases apart by address.
    int from = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderScript script;
        script.overrides = c.overrides;
        if (!std::string(c.firstActions).empty()) {
            script.firstActions = c.firstActions;
        }
        ScriptedRecorder& recorder = Call(from, script);
        frmGetAlarmData& download = *downloads.back();
        // The limit is 60 virtual seconds so that the stalled recorder reaches its 20-second
        // timeout well inside it.
        ASSERT_TRUE(RunUntil([&] { return download.Finished(); }, 60000));
        // Finished alone would not show that the socket went. The recorder has to see its end of
        // the call-back closed too.
        EXPECT_TRUE(afx::test::PumpUntil([&] { return recorder.CallbackClosed(); }));
        const std::string address = OwnAddress(from);
        const std::string lastLog = Sql("SELECT Log FROM AlarmLog WHERE UnitID = '" + address +
                                        "' ORDER BY rowid DESC LIMIT 1;");
        // The last line by rowid is compared, not the whole log, because a call that got as far as
        // the unit actions has already logged its recording start.
        EXPECT_NE(lastLog.find(c.logSays), std::string::npos) << lastLog;
        EXPECT_EQ(Sql("SELECT count(*) FROM AlarmInfo WHERE PhoneIP = '" + address + "';"),
                  std::to_string(c.alarmRows) + "\n");
        EXPECT_EQ(Sql("SELECT count(*) FROM AlarmData d JOIN AlarmInfo i ON i.\"Index\" ="
                      " d.AlarmInfoIndex WHERE i.PhoneIP = '" +
                      address + "';"),
                  std::to_string(c.imageRows) + "\n");
        ++from;
    }
    // Covers all cases together: no failure may leave an image whose alarm row is missing.
    EXPECT_EQ(Sql("SELECT count(*) FROM AlarmData WHERE AlarmInfoIndex NOT IN"
                  " (SELECT \"Index\" FROM AlarmInfo);"),
              "0\n")
        << "no orphan image";
    EXPECT_EQ(IntegrityCheck(file), "ok\n");
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(frmGetAlarmDataTest, ReadsRepliesHoweverTheyArrive) {
    struct Case {
        const char* name;
        Answer connection;
    };
    const Bytes accepted = kAccepted;
    // The garbage holds a single FF followed by 00, which must not pass for the sync pair. The
    // split after five bytes falls inside the length field of the 8-byte header. The unasked image
    // is well formed and would make an eighth row if it were stored, so the count of 7 below also
    // proves that it is dropped.
    const Case cases[] = {
        {"garbage before the sync bytes", {{Hex("00 13 37 FF 00 42"), accepted}}},
        {"a header split over two arrivals",
         {{Bytes(accepted.begin(), accepted.begin() + 5),
           Bytes(accepted.begin() + 5, accepted.end())}}},
        {"a byte a write", {[&] {
             std::vector<Bytes> writes;
             for (uint8_t b : accepted) {
                 writes.push_back({b});
             }
             return writes;
         }()}},
        {"a reply and an unasked image in one write", {{[&] {
             Bytes both = accepted;
             const Bytes image =
                 Packet(101, 0, Hex("02 07 01 00 3B 9A C9 FF 00 " + std::string(kWireField)));
             both.insert(both.end(), image.begin(), image.end());
             return both;
         }()}}},
    };
    int from = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderScript script;
        // The connection reply is the one to disturb because everything else depends on it: if it
        // is misread, no later request goes out and no image is stored.
        script.overrides[0] = c.connection;
        Call(from, script);
        frmGetAlarmData& download = *downloads.back();
        ASSERT_TRUE(RunUntil([&] { return download.Finished(); }));
        EXPECT_EQ(Sql("SELECT count(*) FROM AlarmData d JOIN AlarmInfo i ON i.\"Index\" ="
                      " d.AlarmInfoIndex WHERE i.PhoneIP = '" +
                      OwnAddress(from) + "';"),
                  "7\n");
        ++from;
    }
    EXPECT_EQ(IntegrityCheck(file), "ok\n");
}

TEST_F(frmGetAlarmDataTest, ARejectedCallIsLoggedAtTheMonitorsTime) {
    RecorderScript script;
    // The same packet as kAccepted except for its payload byte, which is 00 instead of 01.
    script.overrides[0] = {{Hex("FF FF 69 00 00 00 00 01  00")}};
    ScriptedRecorder& recorder = Call(2, script);
    ASSERT_TRUE(RunUntil([&] { return AllFinished(); }));
    // 15/12/2026 03:00:00 of the monitor's clock.
    EXPECT_EQ(Sql("SELECT UnitID, DateTime, Log FROM AlarmLog;"),
              OwnAddress(2) + "|2112922800|Caller rejected the connection!\n");
    // The connection request is the single one sent; the download asks for nothing more after a
    // refusal.
    EXPECT_EQ(recorder.Requests().size(), 1u);
    EXPECT_EQ(Sql("SELECT count(*) FROM AlarmInfo;"), "0\n");
}

// Every status that ends before its serial number's zero byte or byte 99 is logged and stores
// no UnitStatus row, however short; one that holds the whole serial number is stored.
TEST_F(frmGetAlarmDataTest, AStatusCutShortBeforeItsSerialNumberIsLoggedAndNotStored) {
    const struct {
        // The sizes end before the serial number, exactly where it starts at 80, and inside it at
        // 90. At 96 the zero at offset 86 is still there, so the serial number is whole.
        size_t size;
        const char* serial; // in the alarm rows; null: the status is cut short
    } cases[] = {{60, nullptr}, {80, nullptr}, {90, nullptr}, {96, "SN1234"}};
    int from = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const Bytes whole = StatusReply();
        // Skips the 8-byte packet header, since Packet puts a new one with the right length around
        // the shortened payload.
        Bytes payload(whole.begin() + 8, whole.begin() + 8 + std::ptrdiff_t(c.size));
        // StatusReply has zeros from 86 on, so a cut at 90 would still hold a terminated serial
        // number without this overwrite. The size check also keeps begin() + 86 inside the payload
        // for the shorter cases.
        if (c.serial == nullptr && c.size > 86) {
            // No zero byte after "SN1234": the reply ends inside the serial number.
            std::fill(payload.begin() + 86, payload.end(), uint8_t('X'));
        }
        RecorderScript script;
        script.overrides[1] = {{Packet(105, 1, payload)}};
        Call(from, script);
        frmGetAlarmData& download = *downloads.back();
        ASSERT_TRUE(RunUntil([&] { return download.Finished(); }));
        const std::string address = OwnAddress(from++);
        const std::string logged = c.serial != nullptr
                                       ? ""
                                       : "unit status of " + std::to_string(c.size) +
                                             " bytes: serial number at 80 cut short; status "
                                             "not stored\n";
        EXPECT_EQ(Sql("SELECT Log FROM AlarmLog WHERE UnitID = '" + address +
                      "' AND Log LIKE 'unit status%';"),
                  logged);
        // A refused status does not stop the download: the alarm rows are still filed, with an
        // empty serial number and no status row linked. DISTINCT folds them into one line, which
        // also proves that they agree.
        EXPECT_EQ(Sql("SELECT DISTINCT UnitSerialNumber, UnitStatusIndex > 0 FROM AlarmInfo"
                      " WHERE PhoneIP = '" +
                      address + "';"),
                  c.serial != nullptr ? std::string(c.serial) + "|1\n" : "|0\n");
    }
    EXPECT_EQ(Sql("SELECT count(*) FROM UnitStatus;"), "1\n");
    EXPECT_EQ(prompts.Texts().size(), 3u) << "the database refused three statuses";
}

TEST_F(frmGetAlarmDataTest, AMainAlarmEndsAtItsFirstFieldOutsideTheAlarm) {
    RecorderScript script;
    script.alarmInfo = "00 02 31 00 " + Record("04", "00", "00");
    // The third main field has time 1000000002 and so comes without 0x04. It ends the set and is
    // not stored, which gives an ImageTotal of 3 against an ImageCount of 2.
    script.unflaggedFrom = kAlarmTime + 2; // the third field carries no alarm flag
    Call(2, script);
    frmGetAlarmData& download = *downloads.back();
    ASSERT_TRUE(RunUntil([&] { return download.Finished(); }));
    EXPECT_EQ(Sql("SELECT ImageTotal, ImageCount FROM AlarmInfo;"), "3|2\n");
    EXPECT_EQ(Sql("SELECT ImageNumber, Time FROM AlarmData ORDER BY rowid;"),
              "0|1000000000\n1|1000000001\n");
}

TEST_F(frmGetAlarmDataTest, TwoRecordersAtOnceFileTwoGroups) {
    Call(2, RecorderScript{});
    Call(3, RecorderScript{});
    ASSERT_TRUE(RunUntil([&] { return AllFinished(); }));
    // SQLite sorts the addresses as text, so min and max on the strings give the expected order
    // whatever the two addresses look like. Each call must have its three rows in a single group.
    EXPECT_EQ(Sql("SELECT PhoneIP, count(*), count(DISTINCT AlarmGroup) FROM AlarmInfo"
                  " GROUP BY PhoneIP ORDER BY PhoneIP;"),
              std::min(OwnAddress(2), OwnAddress(3)) + "|3|1\n" +
                  std::max(OwnAddress(2), OwnAddress(3)) + "|3|1\n");
    // Two groups over six rows show that the simultaneous calls did not share a group number.
    EXPECT_EQ(Sql("SELECT count(DISTINCT AlarmGroup), count(*) FROM AlarmInfo;"), "2|6\n");
    EXPECT_EQ(Sql("SELECT count(*) FROM AlarmData;"), "14\n");
    EXPECT_EQ(IntegrityCheck(file), "ok\n");
}

TEST_F(frmGetAlarmDataTest, ClosingTheWindowByHandMarksTheAlarm) {
    RecorderScript script;
    // Request 5 is the first pre-alarm image and 6 the second, so the download is left waiting
    // with one image stored.
    script.overrides[6] = {}; // the second image never comes
    Call(2, script);
    frmGetAlarmData& download = *downloads.back();
    // Seven requests mean that numbers 0 to 6 have arrived, so the window is closed while the
    // second image is outstanding and not earlier.
    ASSERT_TRUE(
        RunUntil([&] { return download.State() == 10 && recorders[0]->Requests().size() >= 7; }));
    download.SendMessage(WM_CLOSE, 0, 0);
    // The limit of 10 virtual milliseconds proves that the close itself ends the download, since
    // the reply timeout would need 20 seconds.
    ASSERT_TRUE(RunUntil([&] { return download.Finished(); }, 10));
    EXPECT_EQ(Sql("SELECT AlarmType, ImageCount, CaptureStatus FROM AlarmInfo;"), "1|1|-2\n");
}

TEST_F(frmGetAlarmDataTest, WithoutAutoDisconnectTheCallIsHeldAndKeptAlive) {
    // Must come before Call, because the services copy the flag when the call arrives.
    autoDisconnect = false;
    ScriptedRecorder& recorder = Call(2, RecorderScript{});
    frmGetAlarmData& download = *downloads.back();
    // State 12 is the held call: the alarm is filed and handed over, the window is hidden, and the
    // download is not finished.
    ASSERT_TRUE(RunUntil([&] { return download.State() == 12; }));
    EXPECT_FALSE(download.Finished());
    EXPECT_FALSE(download.IsWindowVisible());
    ASSERT_EQ(handOvers.size(), 1u);
    EXPECT_EQ(handOvers[0].kind, "0");
    EXPECT_EQ(handOvers[0].address, OwnAddress(2));
    EXPECT_EQ(handOvers[0].blockNumber, 0x100u) << "the first entry's place: the pre-alarm set";
    EXPECT_EQ(socketEvents, std::vector<std::string>{"0 " + OwnAddress(2)});
    // A keep-alive every 5 seconds, on the tick count, whatever the time of day.
    clock.SetLocal(win::MakeLocalTime(2026, 12, 15, 23, 59, 58));
    scheduler.Advance(std::chrono::milliseconds(16000));
    EXPECT_EQ(std::count(socketEvents.begin(), socketEvents.end(), "6 0"), 3);
    EXPECT_FALSE(recorder.CallbackClosed());
    // The monitor stopping ends it.
    download.CloseDownload();
    EXPECT_TRUE(download.Finished());
    EXPECT_TRUE(afx::test::PumpUntil([&] { return recorder.CallbackClosed(); }));
}

// A held unit that sends on and on is closed once the unread bytes pass the cap, and logged.
TEST_F(frmGetAlarmDataTest, AHeldConnectionThatPilesUpUnreadDataIsClosed) {
    autoDisconnect = false;
    ScriptedRecorder& recorder = Call(2, RecorderScript{});
    frmGetAlarmData& download = *downloads.back();
    ASSERT_TRUE(RunUntil([&] { return download.State() == 12; }));
    const Bytes chunk(64 * 1024, 0x5A);
    // The loop sends until the total has passed the cap: the test is <=, so one more chunk goes
    // out when sent equals it exactly. It stops early once the download has finished.
    for (int32_t sent = 0; sent <= frmGetAlarmData::kHeldUnreadCapBytes && !download.Finished();
         sent += int32_t(chunk.size())) {
        // A failed send means that the connection is already gone, which may be the expected
        // close, so the loop ends without failing the test and the checks below decide.
        if (!recorder.SendUnasked(chunk)) {
            break;
        }
        // The condition stays false, so this pumps for the full 5 ms and gives the download time
        // to take in the chunk before the next one.
        afx::test::PumpUntil([&] { return false; }, std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(afx::test::PumpUntil([&] { return download.Finished(); }));
    EXPECT_EQ(socketEvents.back(), "3 0") << "the control learns the connection went";
    EXPECT_TRUE(afx::test::PumpUntil([&] { return recorder.CallbackClosed(); }));
    // The byte count is matched with a wildcard because it depends on how the data was split on
    // arrival. Exactly one line must be logged, however many chunks came in.
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM AlarmLog WHERE Log LIKE "
                  "'The held connection had % bytes unread; closed';"),
              "1\n");
}

} // namespace
} // namespace mor::readerctl::test
