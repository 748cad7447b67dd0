// The alarm monitor as the container and the alarm log window drive it: its commands, the
// log's event handlers, the settings exchange, and what it refuses while a unit is linked.
#include "DaoTestSupport.h"
#include "readerctl/FakeControlContext.h"

#include "afx/AfxTestSupport.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/vb/VbFlexGrid.h"
#include "readerctl/SeamFakes.h"
#include "readerctl/calls/AlarmMonitor.h"
#include "readerctl/calls/AlarmMonitorForms.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/database/clsAlmDBAccess.h"

#include <fstream>

namespace mor::readerctl::test {
namespace {

using daotest::CopyFixture;
using daotest::Sha256;

// Reaches the fake link's options with no object at hand, through the static Options(). The flag
// therefore lives outside the fixture, which is why TearDown sets it down again after each test.
struct LinkWriter : FakeUnitLinkService {
    static void Linked(bool up) { Options().linkUp = up; }
};

// Records what the monitor asks of the log window. Unloading calls back into the monitor, so a
// stop or a change of file runs its whole closing path without a real window.
struct FakeLogWindows : AlarmLogWindows {
    bool loaded = false;
    std::vector<std::string> calls;
    AlarmMonitor* monitor = nullptr;
    bool LogLoaded() const override { return loaded; }
    void ShowLog() override {
        loaded = true;
        calls.push_back("show");
    }
    void BringLogToFront() override { calls.push_back("front"); }
    void UnloadLog() override {
        // Cleared before the monitor is called back, so that a question to LogLoaded() during the
        // closing below already gets false.
        loaded = false;
        calls.push_back("unload");
        // Saves the place first, then closes. The real log window's close box is held to the same
        // order in AlarmMonitorFormsTest.
        if (monitor != nullptr) {
            WindowPosition at{10, 20, 0};
            monitor->SaveFormInfo("frmAlarmLog", at);
            monitor->CloseTheAlarmMachine();
        }
    }
    void ShowSettingsModal() override { calls.push_back("settings"); }
};

// Writes into a list the fixture owns, because the monitor takes this object over through a
// unique_ptr and the test keeps no pointer to it.
struct FakeCallWindows : FakeAlarmCallWindows {
    std::vector<std::string>& calls;
    bool listening = false;
    explicit FakeCallWindows(std::vector<std::string>& log) : calls(log) {}
    bool ListenerLoaded() const override { return listening; }
    void LoadListener() override {
        listening = true;
        calls.push_back("listen");
    }
    void UnloadListener() override {
        listening = false;
        calls.push_back("stop listening");
    }
    void CloseAllDownloads() override { calls.push_back("close downloads"); }
};

class AlarmMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Library state outlives a fixture, so it is reset on the way in as well as on the way
        // out; a test does not depend on what ran before it.
        ResetLibraryStateForTests();
        afx::test::EnsureQtApp();
        control.unitLink.ResetOptions();
        // Without this pointer UnloadLog only drops its flag, and the tests that stop the monitor
        // with the log shown would not see the rest of the closing.
        log.monitor = &monitor;
        monitor.SetLogWindows(&log);
        monitor.SetCallWindows(std::make_unique<FakeCallWindows>(callLog));
        // The neighbours write to the same list as the listener and the downloads, so one
        // comparison checks the order across all of them, as in "stop listening", "close
        // downloads", "stop play".
        AlarmMonitor::Neighbours n;
        // Keeps the pointer last handed over; the tests expect it to equal Database() while the
        // monitor is open and to be null once it has closed.
        n.setPlaybackDatabase = [this](clsAlmDBAccess* db) { playbackDatabase = db; };
        n.startPlayForward = [this] { callLog.push_back("play"); };
        n.stopPlay = [this] { callLog.push_back("stop play"); };
        n.connectTo = [this](const std::string& address, int32_t block, uint8_t field) {
            callLog.push_back("connect " + address + " " + std::to_string(block) + ":" +
                              std::to_string(field));
        };
        monitor.SetNeighbours(std::move(n));
    }
    void TearDown() override {
        LinkWriter::Linked(false);
        ResetLibraryStateForTests();
    }
    // The text is a copy, so whatever the monitor writes into it is lost. A test that wants the
    // name back from command 4 calls AlarmMonitorCommand with a string of its own.
    int32_t Command(int32_t command, std::string text = {}) {
        return monitor.AlarmMonitorCommand(command, text);
    }
    // Opens a copy of the alarm log fixture, then forgets the events and calls of the opening, so
    // that a test compares only what it caused itself. log.calls is not cleared. A failed ASSERT
    // here leaves only this helper; the test itself goes on.
    void OpenFixture() {
        Command(0, CopyFixture(folder, "alarm-log", "log.mdb").string());
        ASSERT_EQ(Command(1), 0);
        control.events.rows.clear();
        callLog.clear();
    }
    // The numbers of the GenericCommand rows alone; rows of other kinds, such as
    // GenericStringCommand, are passed over and need checks of their own.
    std::vector<int16_t> GenericCommands() const {
        std::vector<int16_t> commands;
        for (const auto& r : control.events.Of<row::GenericCommand>()) {
            commands.push_back(r.command);
        }
        return commands;
    }

    // Declared before the monitor and so destroyed after it: a test may end with its database
    // still open, and the folder must not go first.
    ScopedTempDir folder;
    afx::ScriptedPrompts prompts;
    // The monitor is built on this context, so it has to be declared before the monitor.
    FakeControlContext control;
    AlarmMonitor monitor{control};
    FakeLogWindows log;
    std::vector<std::string> callLog;
    clsAlmDBAccess* playbackDatabase = nullptr;
};

// The commands as used here: 0 sets the file name, 4 gives it back, 1 opens, 3 shows the log, 6
// brings it to the front, 5 shows the settings and 2 stops.
TEST_F(AlarmMonitorTest, CommandsOpenShowAndStopTheMonitor) {
    const std::string name = (folder / "new.mdb").string();
    EXPECT_EQ(Command(0, name), 0);
    std::string asked;
    // Only the return value counts here, as the answer goes into Command's own copy; the next call
    // reads the name itself.
    EXPECT_EQ(Command(4, "x"), 0);
    EXPECT_EQ(monitor.AlarmMonitorCommand(4, asked), 0);
    EXPECT_EQ(asked, name);
    EXPECT_EQ(Command(3), 0); // closed: shows nothing
    EXPECT_EQ(Command(6), 0);
    EXPECT_TRUE(log.calls.empty());

    EXPECT_EQ(Command(1), 0);
    EXPECT_TRUE(monitor.IsOpen());
    EXPECT_TRUE(std::filesystem::exists(name));
    EXPECT_EQ(playbackDatabase, monitor.Database());
    EXPECT_EQ(GenericCommands(), std::vector<int16_t>{10});
    // Opening again succeeds but raises no second 10, and the call list further down holds
    // "listen" just once.
    EXPECT_EQ(Command(1), 0); // already open
    EXPECT_EQ(GenericCommands(), std::vector<int16_t>{10});
    EXPECT_EQ(Command(3), 0);
    EXPECT_EQ(Command(6), 0);
    EXPECT_EQ(Command(5), 0);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"show", "front", "settings"}));

    // Stop: the listener, then the log, whose unloading closes the rest.
    EXPECT_EQ(Command(2), 0);
    // "stop listening" comes twice: once from the stop command itself, then again from
    // CloseTheAlarmMachine, which the unloading log calls. The second one must do no harm with the
    // listener already gone.
    EXPECT_EQ(callLog, (std::vector<std::string>{"listen", "stop listening", "stop listening",
                                                 "close downloads"}));
    EXPECT_FALSE(monitor.IsOpen());
    EXPECT_EQ(monitor.DatabaseName(), "");
    EXPECT_EQ(monitor.Database(), nullptr);
    EXPECT_EQ(playbackDatabase, nullptr);
    // One 131 for the whole stop, although the closing is reached through the log's unloading and
    // not directly from the command.
    EXPECT_EQ(GenericCommands(), (std::vector<int16_t>{10, 131}));
    EXPECT_TRUE(prompts.Texts().empty());
}

// Stop with no log ever shown closes as the log's unloading would: the file and its lock go,
// and a second name then opens the second file.
TEST_F(AlarmMonitorTest, StopWithoutTheLogReleasesTheDatabase) {
    const std::filesystem::path first = folder / "first.mdb";
    const std::filesystem::path second = folder / "second.mdb";
    Command(0, first.string());
    ASSERT_EQ(Command(1), 0);
    ASSERT_NE(monitor.Database(), nullptr);
    EXPECT_EQ(Command(2), 0);
    // Command 3 was never sent, so there is no loaded log whose unloading could close the monitor;
    // command 2 has to get there without it.
    EXPECT_FALSE(log.loaded);
    EXPECT_FALSE(monitor.IsOpen());
    EXPECT_EQ(monitor.Database(), nullptr);
    EXPECT_EQ(playbackDatabase, nullptr);
    EXPECT_EQ(monitor.DatabaseName(), "");
    EXPECT_EQ(GenericCommands(), (std::vector<int16_t>{10, 131}));
    // The list must match exactly, so a lock or journal file left beside the database would fail
    // here.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"first.mdb"});

    Command(0, second.string());
    ASSERT_EQ(Command(1), 0);
    std::string named;
    monitor.AlarmMonitorCommand(4, named);
    EXPECT_EQ(named, second.string());
    EXPECT_EQ(playbackDatabase, monitor.Database());
    // A stop while closed raises nothing more.
    control.events.rows.clear();
    // The second database is still open, so the first stop closes it and raises 131; the next one
    // finds the monitor closed and adds nothing.
    Command(2);
    Command(2);
    EXPECT_EQ(GenericCommands(), std::vector<int16_t>{131});
    EXPECT_TRUE(prompts.Texts().empty());
}

TEST_F(AlarmMonitorTest, AFileOfTheOlderFormatIsRefusedUnchanged) {
    const auto jet = folder / "old.mdb";
    {
        // The length 4 is needed because the text begins with a zero byte: without it the string
        // would end there and be empty.
        std::string bytes("\x00\x01\x00\x00", 4);
        bytes += "Standard Jet DB";
        // Pads to 2048 bytes in all: 4 and 15 are already there, so 2029 zeros follow.
        bytes += std::string(2048 - bytes.size(), '\0');
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its hash is taken.
        std::ofstream(jet, std::ios::binary) << bytes;
    }
    const std::string before = Sha256(jet);
    Command(0, jet.string());
    EXPECT_EQ(Command(1), 1);
    // The reason on a line of its own, as the README words it.
    EXPECT_EQ(prompts.Texts(),
              std::vector<std::string>{
                  "There was a problem opening this file: \"" + jet.string() + "\"\r\n'" +
                  jet.string() +
                  "' is a database in an older format (Jet), which this version cannot read. "
                  "See README, \"Older database files\"."});
    EXPECT_EQ(prompts.Messages().at(0).caption, "Message");
    EXPECT_FALSE(monitor.IsOpen());
    // A refused name is not kept: the monitor is as it was before command 0.
    EXPECT_EQ(monitor.DatabaseName(), "");
    EXPECT_EQ(Sha256(jet), before);
    EXPECT_TRUE(GenericCommands().empty());
    // The listener stays.
    EXPECT_EQ(callLog, std::vector<std::string>{"listen"});
}

// Unlike the older format, this file can be read as SQLite; it is refused for whose it is, and the
// message has to say so.
TEST_F(AlarmMonitorTest, AnotherProgramsDatabaseIsRefusedWithItsReasonAndUnchanged) {
    const auto other = CopyFixture(folder, "other-app", "notes.mdb");
    const std::string before = Sha256(other);
    Command(0, other.string());
    EXPECT_EQ(Command(1), 1);
    EXPECT_EQ(prompts.Texts(),
              std::vector<std::string>{"There was a problem opening this file: \"" +
                                       other.string() + "\"\r\n'" + other.string() +
                                       "' is an SQLite database, but not one written by this "
                                       "program."});
    EXPECT_FALSE(monitor.IsOpen());
    EXPECT_EQ(Sha256(other), before);
    // Looking into the file must leave nothing beside it either.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"notes.mdb"});
}

TEST_F(AlarmMonitorTest, TheContainerReachesItThroughCustomWithString132) {
    CommandRows rows = monitor.Commands();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].entry, CommandEntry::CustomWithString);
    EXPECT_EQ(rows[0].command, 132);
    const std::string name = (folder / "a.mdb").string();
    // The second number is the monitor's own command and the text its argument: 0 sets the name
    // here, and the 1 further down opens it.
    EXPECT_EQ(rows[0].act(control, {132, 0, 0, name}).value(), 0);
    EXPECT_EQ(monitor.DatabaseName(), name);
    std::ofstream(folder / "not-a-database.mdb") << "plain text";
    EXPECT_EQ(rows[0].act(control, {132, 0, 0, (folder / "not-a-database.mdb").string()}).value(),
              0);
    // Command 0 accepted the plain text file by name without looking at it; the refusal, 1, comes
    // only on opening.
    EXPECT_EQ(rows[0].act(control, {132, 1, 0, ""}).value(), 1);
}

// One text with the event expected for it, as command and raised, and the text expected
// afterwards.
struct DescriptionCase {
    const char* text;
    int16_t command;
    std::string raised;
    std::string after;
};

// OPEN and CLOSE have commands of their own, 103 and 104, raised with no text. Other texts go out
// with 102, and the container may replace them in place.
TEST_F(AlarmMonitorTest, UnitDescriptionsAreAskedOfTheContainer) {
    AlarmMonitor::Neighbours n;
    n.describeUnit = [](std::string& text) {
        if (text == "10.0.0.5") {
            text = "North gate";
        }
    };
    monitor.SetNeighbours(std::move(n));
    const DescriptionCase cases[] = {
        {"OPEN", 103, "", "OPEN"},
        {"CLOSE", 104, "", "CLOSE"},
        {"10.0.0.5", 102, "10.0.0.5", "North gate"},
        {"10.0.0.6", 102, "10.0.0.6", "10.0.0.6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case expects exactly one row, so those of the case before have to go.
        control.events.rows.clear();
        std::string text = c.text;
        monitor.GetUnitDescription(text);
        EXPECT_EQ(control.events.Of<row::GenericStringCommand>(),
                  (std::vector<row::GenericStringCommand>{{c.command, c.raised}}));
        EXPECT_EQ(text, c.after);
    }
}

TEST_F(AlarmMonitorTest, SettingsAreReadWithTheirDefaultsAndWrittenBack) {
    WindowPosition at{5, 6, 0};
    // SetUp gave no readSetting and no readPosition, so the defaults must stand, and the position
    // goes out as the 5 and 6 passed in.
    monitor.LoadFormInfo("frmAlarmLog", at);
    EXPECT_EQ(monitor.Settings(), AlarmMonitorSettings{});
    using R = row::GenericStringDataCommand;
    // Command 0 asks for the window's place and 10 for a setting. A setting's default stands in
    // both of the first two numbers, as in 5, 5 for PreAlarmImages.
    EXPECT_EQ(control.events.Of<R>(), (std::vector<R>{{0, "frmAlarmLog", 5, 6, 0},
                                                      {10, "AlarmGridView", 0, 0, 0},
                                                      {10, "ShowAlarmProgress", 0, 0, 0},
                                                      {10, "AutoDisconnect", 1, 1, 0},
                                                      {10, "PreAlarmImages", 5, 5, 0},
                                                      {10, "MainAlarmImages", 10, 10, 0},
                                                      {10, "PostAlarmImages", 5, 5, 0}}));

    // The container's answers, a count out of range among them.
    AlarmMonitor::Neighbours n;
    // ShowAlarmProgress and PostAlarmImages are not named here, so they fall through to the
    // default they are asked with, 0 and 5.
    n.readSetting = [](const std::string& key, int32_t defaultValue) {
        if (key == "AlarmGridView") {
            return 1;
        }
        if (key == "AutoDisconnect") {
            return 0;
        }
        if (key == "PreAlarmImages") {
            return 20;
        }
        if (key == "MainAlarmImages") {
            return 300;
        }
        return defaultValue;
    };
    n.readPosition = [](const std::string&, WindowPosition& p) {
        p.left = 120;
        p.top = 240;
    };
    monitor.SetNeighbours(std::move(n));
    monitor.LoadFormInfo("frmAlarmLog", at);
    EXPECT_EQ(at.left, 120);
    EXPECT_EQ(at.top, 240);
    // PreAlarmImages takes the 20 it was given, but 300 for MainAlarmImages is refused and its
    // default 10 stands. AutoDisconnect turns from 0 into false.
    const AlarmMonitorSettings expected{1, 0, false, 20, 10, 5};
    EXPECT_EQ(monitor.Settings(), expected);
    // Loading also hands the settings to the current link. Its counts are uint8_t, in which an
    // unchecked 300 would have become 44.
    EXPECT_EQ(CurrentLink().alarmImageCounts, (std::array<uint8_t, 3>{20, 10, 5}));
    EXPECT_FALSE(CurrentLink().autoDisconnect);

    control.events.rows.clear();
    // Only names the file; the monitor stays closed, and the name is still saved in the last row
    // below, under command 12.
    Command(0, "c:\\alarms\\site.mdb");
    monitor.SaveFormInfo("frmAlarmLog", {120, 240, 0});
    // Saving mirrors loading with 1 for the place and 11 for the settings, now with the value in
    // the first number only. MainAlarmImages is written as the 10 in use, not as the 300 once
    // answered.
    EXPECT_EQ(control.events.Of<R>(), (std::vector<R>{{1, "frmAlarmLog", 120, 240, 0},
                                                      {11, "AlarmGridView", 1, 0, 0},
                                                      {11, "ShowAlarmProgress", 0, 0, 0},
                                                      {11, "AutoDisconnect", 0, 0, 0},
                                                      {11, "PreAlarmImages", 20, 0, 0},
                                                      {11, "MainAlarmImages", 10, 0, 0},
                                                      {11, "PostAlarmImages", 5, 0, 0},
                                                      {12, "c:\\alarms\\site.mdb", 1, 0, 0}}));
}

TEST_F(AlarmMonitorTest, ConnectingToAnAlarmsSite) {
    OpenFixture();
    LinkWriter::Linked(true);
    // With a unit linked the request ends at the message: no neighbour is called.
    monitor.AlarmMonitorConnect(5);
    EXPECT_EQ(prompts.Texts(),
              std::vector<std::string>{"Already connected to a unit. Please disconnect first."});
    EXPECT_TRUE(callLog.empty());
    LinkWriter::Linked(false);

    monitor.AlarmMonitorConnect(5);
    // The caller gives only the alarm's number, 5; address, block and field are looked up in the
    // open database.
    EXPECT_EQ(callLog, std::vector<std::string>{"connect 10.0.0.5 200:2"});
    EXPECT_EQ(GenericCommands(), std::vector<int16_t>{20});
    EXPECT_EQ(control.events.Of<row::GenericStringCommand>(),
              (std::vector<row::GenericStringCommand>{{7, "10.0.0.5"}}));

    // A group whose site cannot be read: the message, and no connection.
    control.events.rows.clear();
    callLog.clear();
    monitor.AlarmMonitorConnect(99);
    EXPECT_EQ(prompts.Texts().size(), 2u);
    // rfind with position 0 tests whether the text starts with these words. Index 1, because the
    // refusal from the first part of the test is still at 0.
    EXPECT_EQ(prompts.Texts()[1].rfind("There has been a problem retrieving", 0), 0u);
    EXPECT_TRUE(callLog.empty());
    EXPECT_TRUE(control.events.rows.empty());
}

TEST_F(AlarmMonitorTest, PlayingTheAlarmDatabase) {
    OpenFixture();
    // Turning play off when it is not on must not reach stopPlay.
    monitor.AlarmPlayMode(false);
    EXPECT_TRUE(callLog.empty());
    LinkWriter::Linked(true);
    monitor.AlarmPlayMode(true);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Alarm play is not available because "
                                                        "you are currently connected to a unit."});
    EXPECT_NE(control.Source().kind, SourceKind::AlarmDatabase);
    LinkWriter::Linked(false);

    monitor.AlarmPlayMode(true);
    EXPECT_EQ(control.Source().kind, SourceKind::AlarmDatabase);
    EXPECT_TRUE(control.Source().open);
    EXPECT_EQ(callLog, std::vector<std::string>{"play"});
    // Play raises 23 and then 10, the number also raised when the database is opened.
    EXPECT_EQ(GenericCommands(), (std::vector<int16_t>{23, 10}));
    // While it plays: a reload's false changes nothing, a new Play plays on.
    monitor.AlarmPlayMode(false);
    monitor.AlarmPlayMode(true);
    EXPECT_EQ(callLog, (std::vector<std::string>{"play", "play"}));

    // Closing the monitor ends alarm play.
    control.events.rows.clear();
    callLog.clear();
    monitor.CloseTheAlarmMachine();
    // Play is stopped last, after the listener and the downloads have been ended.
    EXPECT_EQ(callLog,
              (std::vector<std::string>{"stop listening", "close downloads", "stop play"}));
    // The control must not stay on the alarm database as its source once the monitor has closed
    // it.
    EXPECT_EQ(control.Source().kind, SourceKind::RawFile);
    EXPECT_FALSE(control.Source().open);
    // 22 for the end of play comes before the 131 of the closing.
    EXPECT_EQ(GenericCommands(), (std::vector<int16_t>{22, 131}));
    EXPECT_EQ(playbackDatabase, nullptr);
}

TEST_F(AlarmMonitorTest, OpeningAnotherFileReopensTheMonitorOnIt) {
    OpenFixture();
    // The log has to be shown first, since its unloading is what closes the old file in this test.
    Command(3);
    log.calls.clear();
    const std::string other = (folder / "other.mdb").string();
    monitor.OpenNewDatabase(other);
    // The unloading closes the monitor on the old file before the new one is opened, and the log
    // is shown again at the end.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"unload", "show"}));
    EXPECT_TRUE(monitor.IsOpen());
    EXPECT_EQ(monitor.DatabaseName(), other);
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_EQ(playbackDatabase, monitor.Database());
}

TEST_F(AlarmMonitorTest, TheSelectionReachesTheDatabase) {
    OpenFixture();
    // Picks alarm 2 alone; the first image then read is number 0 of the camera "Gate".
    monitor.SetAlarmLogSelection({2});
    AlarmImage image;
    ASSERT_EQ(monitor.Database()->GetNextImageFromDatabase(image), 0);
    EXPECT_EQ(image.imageNumber, 0);
    EXPECT_EQ(image.cameraTitle, "Gate");
}

// The database class shows nothing itself: the monitor tells its failures, in the class's words.
TEST_F(AlarmMonitorTest, TheDatabasesFailuresAreToldByTheMonitor) {
    OpenFixture();
    monitor.SetAlarmLogSelection({});
    AlarmImage image;
    EXPECT_EQ(monitor.Database()->GetNextImageFromDatabase(image), 1);
    ASSERT_EQ(prompts.Texts().size(), 2u);
    // The reason comes first, from the step that reads the selection; the message of the call that
    // failed because of it follows.
    EXPECT_EQ(prompts.Texts()[0],
              "InitDBPlayback: Syntax error in the selection: it names no alarm.");
    EXPECT_EQ(prompts.Texts()[1].rfind("GetNextImageFromDatabase: ", 0), 0u) << prompts.Texts()[1];
}

TEST_F(AlarmMonitorTest, AFileThatCannotBeMadeIsToldThenRefused) {
    const auto file = folder / "no-such-folder" / "new.mdb";
    Command(0, file.string());
    EXPECT_EQ(Command(1), 1);
    ASSERT_EQ(prompts.Texts().size(), 2u);
    EXPECT_EQ(prompts.Texts()[0].rfind("Create DataBase Error: ", 0), 0u) << prompts.Texts()[0];
    // Some reason must follow the prefix, but its wording is left open.
    EXPECT_GT(prompts.Texts()[0].size(), std::string("Create DataBase Error: ").size());
    EXPECT_EQ(prompts.Texts()[1], "There was a problem opening this file: \"" + file.string() +
                                      "\"\r\n'" + file.string() + "' could not be created.");
    EXPECT_FALSE(monitor.IsOpen());
    // The missing folder must not be made on the way to the file.
    EXPECT_TRUE(folder.Entries().empty());
}

} // namespace
} // namespace mor::readerctl::test

namespace mor::readerctl::test {
namespace {

// The monitor with its real windows.
class AlarmMonitorFormsTest : public ::testing::Test {
protected:
    // No call windows and no neighbours are set here, so the monitor has to open, show and close
    // with only the log windows.
    void SetUp() override {
        ResetLibraryStateForTests();
        afx::test::EnsureQtApp();
        control.unitLink.ResetOptions();
        monitor.SetLogWindows(&forms);
    }
    void TearDown() override { ResetLibraryStateForTests(); }

    ScopedTempDir folder;
    afx::ScriptedPrompts prompts;
    FakeControlContext control;
    AlarmMonitor monitor{control};
    // Built on the monitor, so declared after it and destroyed before it.
    AlarmMonitorForms forms{monitor};
};

TEST_F(AlarmMonitorFormsTest, OpeningAFileFromTheLogAndClosingIt) {
    std::string name = CopyFixture(folder, "alarm-log", "log.mdb").string();
    monitor.AlarmMonitorCommand(0, name);
    ASSERT_EQ(monitor.AlarmMonitorCommand(1, name), 0);
    monitor.AlarmMonitorCommand(3, name);
    ASSERT_TRUE(forms.LogLoaded());
    // Used only up to FileOpen, which unloads the log and shows it anew; from then on the test
    // asks forms.Log() again.
    frmAlarmLog& log = *forms.Log();
    // One row is there even with no alarms, as the empty database below shows, so 4 rows mean
    // three alarms.
    EXPECT_EQ(log.FlexGrid("Grid")->Rows(), 4);

    // File > Open on a name that does not exist: an empty database, the log shown again.
    const std::string fresh = (folder / "fresh.mdb").string();
    // The answer has to be waiting beforehand, as the dialog is asked for inside FileOpen.
    prompts.AnswerFileDialog(fresh);
    log.FileOpen();
    EXPECT_TRUE(std::filesystem::exists(fresh));
    EXPECT_EQ(monitor.DatabaseName(), fresh);
    ASSERT_TRUE(forms.LogLoaded());
    EXPECT_EQ(forms.Log()->FlexGrid("Grid")->Rows(), 1);
    using R = row::GenericStringDataCommand;
    // Each showing asked for the window's place; the unloading between saved it.
    int asked = 0, savedPlace = 0;
    // Counts only the rows for the window's place; the settings rows share this type under other
    // commands.
    for (const R& r : control.events.Of<R>()) {
        asked += r.command == 0 ? 1 : 0;
        savedPlace += r.command == 1 ? 1 : 0;
    }
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(savedPlace, 1);

    // The close box: the settings saved, then the monitor closed.
    control.events.rows.clear();
    forms.Log()->SendMessage(WM_CLOSE, 0, 0);
    EXPECT_FALSE(forms.LogLoaded());
    EXPECT_FALSE(monitor.IsOpen());
    // Keeps both kinds of row in one sequence, so that the order between them can be checked: the
    // saved place comes first, the closing 131 last.
    const auto rows = control.events.Only<R, row::GenericCommand>();
    // An ASSERT, because front() and back() below may not be called on an empty list.
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(std::get<R>(rows.front()).command, 1);
    EXPECT_EQ(std::get<row::GenericCommand>(rows.back()).command, 131);
}

} // namespace
} // namespace mor::readerctl::test
