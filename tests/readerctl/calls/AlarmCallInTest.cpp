// A recorder process (tools/recorder-unit --call-in) calls the monitor on loopback and serves
// the call-back on its port 1024; the monitor downloads the call into a fresh alarm database,
// read back with the sqlite3 tool. The unit's misbehaviours end the download cleanly.
#include "DaoTestSupport.h"
#include "readerctl/FakeControlContext.h"
#include "readerctl/calls/AlarmCallTestSupport.h"
#include "readerctl/unitlink/RecorderPeer.h"

#include "afx/AfxTestSupport.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/vb/VirtualScheduler.h"
#include "platform/win/Clock.h"
#include "platform/win/Warning.h"
#include "readerctl/calls/AlarmCalls.h"
#include "readerctl/calls/AlarmMonitor.h"
#include "readerctl/core/OwnedState.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace mor::readerctl::test {
namespace {

using daotest::CopyFixture;
using daotest::IntegrityCheck;
using daotest::Sqlite3;

struct Mode {
    const char* name;
    std::vector<std::string> options;
    bool whole; // every image stored; else the download ends early
};

class AlarmCallInRig : public ::testing::Test {
protected:
    void SetUp() override {
        afx::test::EnsureQtApp();
        ResetLibraryStateForTests();
        vb::VbWinsock::SetListenAddress(address);
        control.settings.Bandwidth.AlarmListenPort = alarmcalltest::FreePort(address);
        auto made = MakeAlarmCalls(monitor, control, {}, {});
        calls = made.get();
        monitor.SetCallWindows(std::move(made));
        std::string name = file.string();
        monitor.AlarmMonitorCommand(0, name);
        ASSERT_EQ(monitor.AlarmMonitorCommand(1, name), 0);
    }
    void TearDown() override {
        monitor.SetCallWindows(nullptr);
        peer.reset();
        vb::VbWinsock::SetListenAddress("0.0.0.0");
        ResetLibraryStateForTests();
    }
    void StartRecorder(std::vector<std::string> misbehaviour) {
        std::vector<std::string> options{
            "--listen",     address + ":1024",
            "--call-in",    address + ":" + std::to_string(calls->Listener()->LocalPort()),
            "--alarm-info", std::string(RECORDER_UNIT_FIXTURES) + "/alarm/one-alarm.hex"};
        options.insert(options.end(), misbehaviour.begin(), misbehaviour.end());
        peer = std::make_unique<recorderpeer::RecorderPeer>(address, options);
        scheduler.beforeTimeMoves = [this](uint64_t ms) { peer->MoveTime(ms); };
    }

    const std::string address = recorderpeer::OwnLoopbackAddress();
    alarmcalltest::VirtualTimeRig rig;
    win::FakeClock& clock = rig.clock;
    vb::VirtualScheduler& scheduler = rig.scheduler;
    afx::ScriptedPrompts prompts;
    ScopedTempDir folder;
    std::filesystem::path file = folder.path() / "alarms.mdb";
    FakeControlContext control;
    AlarmMonitor monitor{control};
    AlarmCalls* calls = nullptr;
    std::unique_ptr<recorderpeer::RecorderPeer> peer;
};

class AlarmCallInTest : public AlarmCallInRig, public ::testing::WithParamInterface<Mode> {};

TEST_P(AlarmCallInTest, TheCallIsDownloadedIntoTheAlarmDatabase) {
    const Mode& mode = GetParam();
    StartRecorder(mode.options);
    ASSERT_TRUE(afx::test::PumpUntil([&] { return calls->Downloads().size() == 1; }));
    for (int ms = 0; ms < 60000 && calls->RunningDownloads() > 0; ++ms) {
        scheduler.Advance(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(calls->RunningDownloads(), 0u);
    EXPECT_EQ(IntegrityCheck(file), "ok\n");
    EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM AlarmData WHERE AlarmInfoIndex NOT IN"
                            " (SELECT \"Index\" FROM AlarmInfo);"),
              "0\n");
    EXPECT_TRUE(prompts.Messages().empty());
    if (!mode.whole) {
        EXPECT_LT(std::stoi(Sqlite3(file, "SELECT count(*) FROM AlarmData;")), 15);
        return;
    }
    const std::string status = "FF FF 05 01 00 00 00 00";
    const std::string actions = "FF FF 06 01 00 00 00 00";
    const std::string atAlarm = "FF FF 0A 03 00 00 00 06 05 00 00 01 00 00";
    const std::string backward = "FF FF 01 01 00 00 00 03 03 00 07";
    const std::string forward = "FF FF 01 00 00 00 00 03 03 00 07";
    std::vector<std::string> expected{"FF FF 05 00 00 00 00 05 03 00 00 00 00",
                                      status,
                                      actions,
                                      "FF FF 06 02 00 00 00 00",
                                      "FF FF 06 00 00 00 00 00",
                                      atAlarm};
    expected.insert(expected.end(), 5, backward); // the 5 fields before the alarm
    expected.push_back(atAlarm);
    expected.insert(expected.end(), 6, forward); // the sixth is past the alarm: the main set ends
    expected.push_back("FF FF 0A 03 00 00 00 06 09 00 00 01 10 00");
    expected.insert(expected.end(), 5, forward);
    expected.push_back(actions);
    std::vector<std::string> requests;
    for (const std::string& line : peer->Requests()) {
        requests.push_back(line);
    }
    EXPECT_EQ(requests, expected);
    EXPECT_EQ(Sqlite3(file, "SELECT AlarmType, AlarmGroup, ImageTotal, ImageCount, CaptureStatus,"
                            " UnitSerialNumber FROM AlarmInfo ORDER BY \"Index\";"),
              "1|1|5|5|0|SIM0001\n0|1|10|5|0|SIM0001\n2|1|5|5|7|SIM0001\n");
    EXPECT_EQ(Sqlite3(file, "SELECT min(Time), max(Time), count(*) FROM AlarmData;"),
              "999999995|1000000009|15\n");
    // The same picture whatever the form; the alarm's fields flagged 0x04, or with event code
    // 1 from a mobile unit.
    EXPECT_EQ(Sqlite3(file, "SELECT count(DISTINCT hex(Image)) FROM AlarmData;"), "1\n");
    const bool mobile =
        std::find(mode.options.begin(), mode.options.end(), "01 00 00 40") != mode.options.end();
    EXPECT_EQ(Sqlite3(file, "SELECT DISTINCT Flags FROM AlarmData WHERE Time >= 1000000000"
                            " AND Time < 1000000005;"),
              mobile ? "1\n" : "4\n");
    EXPECT_EQ(Sqlite3(file, "SELECT Log FROM AlarmLog ORDER BY rowid;"),
              "Recording Started\n"
              "127.0.0.1 Connect  Normal 9/9/1991 1:45:40 AM\n");
}

// A status that ends before its serial number stores no UnitStatus row: the download logs
// it, the operator is told once, and the alarm's images still come, filed without a serial.
TEST_F(AlarmCallInRig, AShortUnitStatusStoresNoRowAndTheDownloadSaysSo) {
    StartRecorder(
        {"--reply", "5/1=" + std::string(RECORDER_UNIT_FIXTURES) + "/alarm/status-60-bytes.hex"});
    ASSERT_TRUE(afx::test::PumpUntil([&] { return calls->Downloads().size() == 1; }));
    for (int ms = 0; ms < 60000 && calls->RunningDownloads() > 0; ++ms) {
        scheduler.Advance(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(calls->RunningDownloads(), 0u);
    EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM UnitStatus;"), "0\n");
    EXPECT_EQ(Sqlite3(file, "SELECT Log FROM AlarmLog WHERE Log LIKE 'unit status%';"),
              "unit status of 60 bytes: serial number at 80 cut short; status not stored\n");
    ASSERT_EQ(prompts.Texts().size(), 1u);
    EXPECT_EQ(prompts.Texts()[0].rfind("AddUnitStatusToDatabase: ", 0), 0u) << prompts.Texts()[0];
    EXPECT_EQ(Sqlite3(file, "SELECT AlarmType, ImageCount, UnitSerialNumber, UnitStatusIndex"
                            " FROM AlarmInfo ORDER BY \"Index\";"),
              "1|5||0\n0|5||0\n2|5||0\n");
    EXPECT_EQ(IntegrityCheck(file), "ok\n");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AlarmCallInTest,
    ::testing::Values(Mode{"plain", {}, true},
                      // The images in the form of the unit's kind: 101/100, and 101/102 of a
                      // mobile unit, whose alarm fields carry event code 1.
                      Mode{"images_of_kind_d", {"--connect-reply", "01 00 00 64"}, true},
                      Mode{"images_of_a_mobile_unit", {"--connect-reply", "01 00 00 40"}, true},
                      Mode{"junk_before_every_reply", {"--junk", "7"}, true},
                      Mode{"three_bytes_a_write", {"--write-bytes", "3"}, true},
                      Mode{"two_replies_a_write", {"--two-per-write"}, true},
                      Mode{"drip", {"--drip-ms", "1", "--write-bytes", "1"}, true},
                      Mode{"closed_mid_image", {"--close-on", "1/0"}, false},
                      Mode{"reset_mid_image", {"--reset-on", "1/1"}, false},
                      Mode{"stalled", {"--stall-at", "300"}, false}),
    [](const ::testing::TestParamInfo<Mode>& info) { return std::string(info.param.name); });

} // namespace
} // namespace mor::readerctl::test

namespace mor::readerctl::test {
namespace {

// The monitor's database refuses the call's first entry (its pre-alarm row), as it refuses a
// row whose caller address is longer than its field.
class AlarmCallInRefusedEntryTest : public AlarmCallInRig {
protected:
    void SetUp() override {
        CopyFixture(folder, "alarm-refusing-pre-alarms", "alarms.mdb");
        AlarmCallInRig::SetUp();
    }
};

// An entry whose row cannot be stored fetches no images: none is filed under another entry,
// the operator is told once, the log says why, and the next entries come whole.
TEST_F(AlarmCallInRefusedEntryTest, AnEntryWithoutItsRowFetchesNoImagesAndTheNextComeWhole) {
    StartRecorder({});
    ASSERT_TRUE(afx::test::PumpUntil([&] { return calls->Downloads().size() == 1; }));
    for (int ms = 0; ms < 60000 && calls->RunningDownloads() > 0; ++ms) {
        scheduler.Advance(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(calls->RunningDownloads(), 0u);
    ASSERT_EQ(prompts.Texts().size(), 1u);
    EXPECT_EQ(prompts.Texts()[0].rfind("AddAlarmInfoToDatabase: ", 0), 0u) << prompts.Texts()[0];
    // No request for the refused entry's place or images: the main and post-alarm ones only.
    const std::string atAlarm = "FF FF 0A 03 00 00 00 06 05 00 00 01 00 00";
    const std::string backward = "FF FF 01 01 00 00 00 03 03 00 07";
    const std::vector<std::string> requests = peer->Requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), backward), 0);
    EXPECT_EQ(std::count(requests.begin(), requests.end(), atAlarm), 1);
    EXPECT_EQ(Sqlite3(file, "SELECT AlarmType, AlarmGroup, ImageTotal, ImageCount FROM AlarmInfo "
                            "ORDER BY \"Index\";"),
              "0|1|10|5\n2|1|5|5\n");
    // Every image under its own entry, numbered 0, 1, 2 ... without a gap or a repeat.
    EXPECT_EQ(Sqlite3(file, "SELECT i.AlarmType, count(*), min(d.ImageNumber), "
                            "max(d.ImageNumber), count(DISTINCT d.ImageNumber) FROM AlarmData d "
                            "JOIN AlarmInfo i ON i.\"Index\" = d.AlarmInfoIndex GROUP BY "
                            "d.AlarmInfoIndex ORDER BY d.AlarmInfoIndex;"),
              "0|5|0|4|5\n2|5|0|4|5\n");
    EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM AlarmData WHERE AlarmInfoIndex NOT IN"
                            " (SELECT \"Index\" FROM AlarmInfo);"),
              "0\n");
    EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM AlarmLog WHERE Log = 'Alarm entry 1 could not "
                            "be stored; its images were not fetched';"),
              "1\n");
    EXPECT_EQ(IntegrityCheck(file), "ok\n");
}

} // namespace
} // namespace mor::readerctl::test
