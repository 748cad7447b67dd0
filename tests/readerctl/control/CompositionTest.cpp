// The control as the product puts it together: made through its class factory from the library
// "Trevicon.dll", as tools/control-host makes it, driven only through its members and through
// what an operator does on its windows (mouse and keys), against tools/recorder-unit as a
// process of its own and recordings written by the sqlite3 tool. Nothing is faked between its
// rooms here: each step below fails when the control leaves a neighbour's hook unbound.

#include "afx/AfxTestSupport.h"
#include "readerctl/DriveRootFixture.h"
#include "readerctl/control/LiveUnit.h"
#include "readerctl/control/ScriptedControlTest.h"
#include "readerctl/control/ScriptedHost.h"
#include "support/BackgroundProgram.h"
#include "support/LoopbackAddress.h"
#include "tools/control-host/CControlHostWnd.h"
#include "tools/control-host/ControlHostScript.h"

#include "platform/afx/ControlContainer.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/qt/Controls.h"
#include "platform/win/Warning.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using readerctltest::LiveUnit;
using readerctltest::ReadAll;
using readerctltest::WriteSampleRecording;

constexpr const char* kRegister =
    "register {6C2ADAE4-205D-4C79-A9EC-7A0B02F042A7} Trevicon.Vidmora Trevicon.dll\n";

// A text as a recording's "Serial Text" holds it: UTF-16LE, as an SQL blob literal.
std::string SerialTextBlob(const std::string& text) {
    std::string blob = "x'";
    char hex[8];
    for (unsigned char c : text) {
        std::snprintf(hex, sizeof hex, "%02X00", c);
        blob += hex;
    }
    return blob + "'";
}

QWidget* VisibleWindow(const std::string& title) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle().toStdString() == title) {
            return widget;
        }
    }
    return nullptr;
}

using Clock = std::chrono::steady_clock;

// The wait box as the operator meets it, looked at every 20 ms while the test's script runs
// (a modal box runs its own loop: the script waits inside it): when it was first and last seen,
// the text it first showed, and what to do when it is first seen.
struct WaitBoxWatch {
    WaitBoxWatch() {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] { Look(); });
        timer.start();
    }
    void Look() {
        QWidget* box = VisibleWindow("Please Wait...");
        if (box == nullptr) {
            if (first && !wentSeen) {
                wentSeen = true;
                if (onGone) {
                    onGone();
                }
            }
            return;
        }
        last = Clock::now();
        if (first) {
            return;
        }
        first = last;
        for (QLabel* label : box->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) {
                text = label->text().toStdString();
                break;
            }
        }
        if (onFirstSight) {
            onFirstSight();
        }
    }
    void Forget() {
        first.reset();
        last.reset();
        text.clear();
        onFirstSight = nullptr;
        onGone = nullptr;
        wentSeen = false;
    }
    QTimer timer;
    std::optional<Clock::time_point> first;
    std::optional<Clock::time_point> last;
    std::string text;
    std::function<void()> onFirstSight;
    // Called at the first look that finds the box gone after it was seen.
    std::function<void()> onGone;
    bool wentSeen = false;
};

// The unit's clock (ms) of the requests it logged whose hex starts with `head`.
std::vector<uint64_t> RequestTimes(const std::string& log, const std::string& head) {
    std::vector<uint64_t> times;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(" request " + head);
        if (at != std::string::npos) {
            times.push_back(std::stoull(line.substr(0, at)));
        }
    }
    return times;
}

size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// A reply file of recorder-unit: one packet of class 109, this type and no payload.
fs::path ClassNineReply(const fs::path& folder, int type) {
    const fs::path file = folder / ("109-" + std::to_string(type) + ".hex");
    char hex[40];
    std::snprintf(hex, sizeof hex, "FF FF 6D %02X 00 00 00 00\n", type);
    std::ofstream(file) << hex;
    return file;
}

class CompositionTest : public DriveRootTest {
protected:
    void SetUp() override {
        DriveRootTest::SetUp();
        mor::afx::test::EnsureQtApp();
        AfxEnableControlContainer();
        fs::create_directories(DataFolder());
    }
    void TearDown() override {
        mor::afx::SetActiveXHost(nullptr);
        DriveRootTest::TearDown();
    }

    // One host window for the whole test, its script runner, and the lines it printed.
    void OpenHost() {
        readerctltest::ScriptedHost opened = readerctltest::OpenScriptedHost(m_lines);
        m_log = std::move(opened.log);
        m_host = std::move(opened.host);
        m_runner = std::move(opened.runner);
        ASSERT_NE(m_runner, nullptr);
        EXPECT_EQ(m_runner->Run(kRegister), 0);
    }
    void CloseHost() {
        if (m_runner) {
            m_runner->Run("destroy v\n");
            m_runner.reset();
        }
        if (m_host) {
            m_host->DestroyWindow();
            m_host.reset();
        }
        m_log.reset();
    }
    int Run(const std::string& script) { return m_runner->Run(script); }
    // The script that makes the control, links it to the unit on `port` over a fast link and
    // plays the unit's recording.
    static std::string PlayUnit(int port) {
        return "create v Trevicon.Vidmora at 0 0 720 600\n"
               "call v Connect \"127.0.0.1\" | " +
               std::to_string(port) +
               "\ncall v Custom 125 | 1 | 0\n"
               "call v Enter_Playback_Mode\n"
               "call v Play\n";
    }
    // Processes messages (timers tick) until `done`, at most `limit`.
    bool WaitFor(const std::function<bool()>& done,
                 std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            m_runner->RunLine("wait 100");
        }
        return true;
    }
    bool Heard(const std::string& line) const {
        return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
    }
    size_t Count(const std::string& line) const {
        return size_t(std::count(m_lines.begin(), m_lines.end(), line));
    }
    std::string Joined() const {
        std::string all;
        for (const std::string& l : m_lines) {
            all += l + "\n";
        }
        return all;
    }
    // The "row" lines printed between two echoed markers.
    Lines RowsBetween(const std::string& marker, const std::string& end) const {
        Lines rows;
        auto at = std::find(m_lines.begin(), m_lines.end(), marker);
        for (; at < m_lines.end() && *at != end; ++at) {
            if (at->rfind("row ", 0) == 0) {
                rows.push_back(at->substr(4));
            }
        }
        return rows;
    }
    // The screen rectangle the host printed for a control of a window ("control NAME X Y W H").
    QRect ControlOnScreen(const std::string& window, const std::string& name) {
        m_lines.clear();
        m_runner->RunLine("controls " + window);
        for (const std::string& line : m_lines) {
            std::istringstream in(line);
            std::string word, found;
            int x = 0, y = 0, w = 0, h = 0;
            if (in >> word >> found >> x >> y >> w >> h && word == "control" && found == name) {
                return QRect(x, y, w, h);
            }
        }
        return {};
    }
    // A recorder's recording (".rdb") written by the sqlite3 tool from the test's script: the
    // fixtures' tables, and one row per text, camera n for the n-th row, a second apart.
    fs::path WriteRecording(const std::string& name, const std::vector<std::string>& texts) {
        const fs::path file = DataFolder() / name;
        std::string sql = ".read _dao_objects.sql\n.read _rdb_tables.sql\n"
                          "INSERT INTO \"RecordStream\"(\"Time\",\"Flags\",\"Camera Number\","
                          "\"Camera Titles Index\",\"Serial Text\",\"Image Data\") VALUES\n";
        for (size_t i = 0; i < texts.size(); ++i) {
            sql += (i == 0 ? "  (" : ", (") + std::to_string(1000 + i) + ", 0, " +
                   std::to_string(i) + ", 1, " + SerialTextBlob(texts[i]) + ", x'00')\n";
        }
        sql += ";\nINSERT INTO \"Camera Titles\"(\"Camera Title Data\") VALUES (x'4341');\n";
        const fs::path script = root.path() / (name + ".sql");
        {
            std::ofstream out(script);
            out << sql;
        }
        const std::string command = "cd '" + std::string(ALARM_FIXTURES) + "' && '" + DAO_SQLITE3 +
                                    "' -bail '" + file.string() + "' < '" + script.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << sql;
        return file;
    }

    // The first block of the sample recording (WriteSampleRecording) starts here; the next
    // a minute later each.
    static constexpr uint32_t kSampleStart = 0x2A300000u + 9 * 3600u;
    // The colour at the top left of a control of a window, as the screen shows it: what lies
    // there when the control is hidden.
    QRgb ColourOnScreen(const std::string& window, const std::string& name) {
        const Lines kept = m_lines;
        const QRect rect = ControlOnScreen(window, name);
        m_lines = kept;
        const QPoint at = rect.topLeft() + QPoint(2, 2);
        QWidget* shown = QApplication::widgetAt(at);
        if (rect.isEmpty() || shown == nullptr) {
            return 0;
        }
        return shown->grab().toImage().pixel(shown->mapFromGlobal(at)) & 0xFFFFFFu;
    }

    Lines m_lines;
    std::unique_ptr<mor::win::ScopedWarningHandler> m_log;
    std::unique_ptr<CControlHostWnd> m_host;
    std::unique_ptr<ControlHostScript> m_runner;
};

// A recorder's database named as the container names it, searched three times in the one
// results window: each search lists its own hits under the window's six columns and plays its
// first hit (the shown record's text reaches the container).
TEST_F(CompositionTest, ARecordingByItsWindowsNameSearchedThreeTimesPlaysEachFirstHit) {
    WriteRecording("rec.rdb", {"ALPHA", "VOID 1", "BETA", "VOID 2"});
    OpenHost();
    ASSERT_EQ(Run("create v Trevicon.Vidmora\n"
                  "put v WaveletDisplayEnable False\n"
                  "call v CustomWithString 0 | 0 | 0 | \"c:\\data\"\n"
                  "call v OpenFile \"c:\\data\\rec.rdb\"\n"),
              0)
        << Joined();
    ASSERT_TRUE(Heard("v.OpenFile(\"c:\\data\\rec.rdb\") = 0")) << Joined();
    struct Search {
        const char* text;
        const char* played;
        size_t hits;
    };
    const Search searches[] = {
        {"VOID", "Cam 2:> VOID 1", 2},
        {"BETA", "Cam 3:> BETA", 1},
        {"ALPHA", "Cam 1:> ALPHA", 1},
    };
    for (const Search& s : searches) {
        SCOPED_TRACE(s.text);
        m_lines.clear();
        EXPECT_EQ(Run(std::string("call v CustomWithString 127 | 0 | 0 | \"") + s.text +
                      "\"\n"
                      "call v Custom 127 | 0 | -1\n"),
                  0)
            << Joined();
        // The first hit plays as the control's messages are processed: on a loaded machine
        // that may come after the call returned.
        const std::string played =
            std::string("event v.GenericStringCommand(4, \"") + s.played + "\")";
        EXPECT_TRUE(WaitFor([&] { return Count(played) > 0; })) << Joined();
        EXPECT_EQ(Run("echo listed\n"
                      "rows File Search Results\n"
                      "echo end\n"),
                  0)
            << Joined();
        EXPECT_EQ(Count(played), 1u) << Joined();
        const Lines rows = RowsBetween("listed", "end");
        ASSERT_EQ(rows.size(), s.hits + 1) << Joined();
        for (const std::string& row : rows) {
            EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 5) << row;
        }
        EXPECT_EQ(Joined().find("click err"), std::string::npos) << Joined();
    }
    CloseHost();
}

// What the container passes by reference comes back changed where the control changes it, and
// the control host shows it after the call.
TEST_F(CompositionTest, ByReferenceArgumentsComeBackToTheContainer) {
    OpenHost();
    EXPECT_EQ(Run("create v Trevicon.Vidmora\n"
                  "call v Set_Play_Position 70000\n"
                  "call v Set_Play_Position 1234\n"
                  "call v Set_Image_Quality 9 | 1\n"
                  "call v CustomWithString 132 | 0 | 0 | \"c:\\data\\alarms.mdb\"\n"
                  "call v CustomWithString 132 | 4 | 0 | \"\"\n"),
              0)
        << Joined();
    for (const char* expected : {
             "v.Set_Play_Position(0) = Empty",
             "v.Set_Play_Position(1234) = Empty",
             "v.Set_Image_Quality(4, 1) = Empty",
             "v.CustomWithString(132, 4, 0, \"c:\\data\\alarms.mdb\") = 0",
         }) {
        EXPECT_TRUE(Heard(expected)) << expected << "\n" << Joined();
    }
    CloseHost();
}

// The alarm monitor stopped before its log was ever shown lets its database go while the host
// still runs: no lock is left beside it, a second control opens it, and the first control's next
// name opens the next file.
TEST_F(CompositionTest, StoppingTheAlarmMonitorLetsItsDatabaseGoAtOnce) {
    // Two controls cannot both listen on the alarm port: that message is not this test's.
    mor::afx::ScriptedPrompts prompts;
    const auto entries = [this] {
        Lines names;
        for (const auto& entry : fs::directory_iterator(DataFolder())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    OpenHost();
    ASSERT_EQ(Run("create v Trevicon.Vidmora\n"
                  "create w Trevicon.Vidmora\n"
                  "call v CustomWithString 132 | 0 | 0 | \"c:\\data\\first.mdb\"\n"
                  "call v CustomWithString 132 | 1 | 0 | \"\"\n"),
              0)
        << Joined();
    ASSERT_TRUE(Heard("v.CustomWithString(132, 1, 0, \"\") = 0")) << Joined();
    EXPECT_EQ(entries(), (Lines{"first.mdb", "first.mdb-lock"}));

    EXPECT_EQ(Run("call v CustomWithString 132 | 2 | 0 | \"\"\n"), 0) << Joined();
    EXPECT_TRUE(Heard("event v.GenericCommand(131)")) << Joined();
    EXPECT_EQ(entries(), Lines{"first.mdb"});

    EXPECT_EQ(Run("call w CustomWithString 132 | 0 | 0 | \"c:\\data\\first.mdb\"\n"
                  "call w CustomWithString 132 | 1 | 0 | \"\"\n"
                  "call v CustomWithString 132 | 0 | 0 | \"c:\\data\\second.mdb\"\n"
                  "call v CustomWithString 132 | 1 | 0 | \"\"\n"
                  "call v CustomWithString 132 | 4 | 0 | \"\"\n"),
              0)
        << Joined();
    EXPECT_TRUE(Heard("w.CustomWithString(132, 1, 0, \"\") = 0")) << Joined();
    EXPECT_TRUE(Heard("v.CustomWithString(132, 4, 0, \"c:\\data\\second.mdb\") = 0")) << Joined();
    EXPECT_EQ(entries(), (Lines{"first.mdb", "first.mdb-lock", "second.mdb", "second.mdb-lock"}));
    std::vector<std::string> texts = prompts.Texts();
    std::erase_if(texts, [](const std::string& text) { return text.ends_with("1027!"); });
    EXPECT_TRUE(texts.empty()) << ::testing::PrintToString(texts);

    EXPECT_EQ(Run("call w CustomWithString 132 | 2 | 0 | \"\"\n"
                  "call v CustomWithString 132 | 2 | 0 | \"\"\n"),
              0)
        << Joined();
    EXPECT_EQ(entries(), (Lines{"first.mdb", "second.mdb"}));
    CloseHost();
}

// Our viewer against our server: trevicon-probe serve as a process of its own answers the
// control's connection request (its mode and password digest), so the control takes the unit's
// own answer instead of waiting out the reply's time-out.
TEST_F(CompositionTest, TheControlConnectsToTreviconProbeServeByItsAnswer) {
    const fs::path folder = root.path() / "served";
    const fs::path raw = WriteSampleRecording(folder);
    const std::string address = ProcessLoopbackAddress(3);
    const fs::path served = folder / "served.txt";
    programrunner::BackgroundProgram probe(
        {TREVICON_PROBE_PATH, "serve", raw.string(), "--address", address, "--seconds", "120"},
        served);
    ASSERT_TRUE(probe.Started());
    OpenHost();
    ASSERT_TRUE(WaitFor([&] { return ReadAll(served).find("serving ") != std::string::npos; }))
        << ReadAll(served);
    EXPECT_EQ(Run("create v Trevicon.Vidmora\n"
                  "call v Connect \"" +
                  address + "\" | 1024\n"),
              0)
        << Joined();
    EXPECT_TRUE(Heard("v.Connect(\"" + address + "\", 1024) = 1")) << Joined();
    // The three-byte reply: accepted, no kind byte.
    EXPECT_TRUE(Heard("event v.GenericStringDataCommand(3, \"\", 0, 0, 0)")) << Joined();
    EXPECT_TRUE(Heard("event v.GenericStringDataCommand(21, \"\", 0, 0, 0)")) << Joined();
    EXPECT_EQ(Joined().find("taken as accepted"), std::string::npos) << Joined();
    EXPECT_TRUE(Run("call v Disconnect\n") == 0) << Joined();
    EXPECT_EQ(probe.Wait(), 0);
    const std::string messages = ReadAll(served);
    EXPECT_NE(messages.find("Connection Request"), std::string::npos) << messages;
    EXPECT_EQ(messages.find("over the cap"), std::string::npos) << messages;
    CloseHost();
}

// Against a recorder: its disk map shows the disk view, and a click on its bars opens the view's
// menu on the screen, whose "Play", chosen with the keys, puts the unit's read pointer there.
// The unit's log asked for (Custom 156): while the unit works the wait box is modal beside the
// disk view, has no minimise button and refuses to close; the request's time-out takes it down.
// Then the motion search: Custom 152 makes Custom 127 ask 149 with the grid editor's table
// (empty, camera bit 1), and a new link starts without that mode, its 127 asking 126.
TEST_F(CompositionTest, ARecordersDiskViewMenuWaitBoxAndMotionSearch) {
    const fs::path folder = root.path() / "unit";
    fs::create_directories(folder);
    ASSERT_EQ(programrunner::RunProgram(SAMPLE_RECORDING_PATH,
                                        {"--folder", folder.string(), "--cameras", "16"},
                                        folder / "sample.txt"),
              0)
        << ReadAll(folder / "sample.txt");
    const fs::path sample = folder / "sample.raw";
    LiveUnit unit(folder, {"--live", sample.string(), "--recording", sample.string(), "--disk-map",
                           "--connect-reply", "01 00 00 41"});
    ASSERT_NE(unit.Port(), 0);
    // A fast link: the disk map comes first in playback mode.
    const std::string connect = "call v Connect \"127.0.0.1\" | " + std::to_string(unit.Port()) +
                                "\ncall v Custom 125 | 1 | 0\n";
    OpenHost();
    ASSERT_EQ(Run("size 740 620\n"
                  "create v Trevicon.Vidmora at 0 0 720 600\n"
                  "cells v\n"
                  "call v SetVideoStandard 0\n" +
                  connect +
                  "call v Enter_Playback_Mode\n"
                  "call v Play\n"),
              0)
        << Joined();
    // The control's picture under its first cell ("cell N camera C at X Y W H screen SX SY"),
    // to see whether it takes input.
    QPoint onControl;
    for (const std::string& line : m_lines) {
        std::istringstream in(line);
        std::string word, screen;
        int n = 0, camera = 0, x = 0, y = 0, w = 0, h = 0, sx = 0, sy = 0;
        if (in >> word >> n >> word >> camera >> word >> x >> y >> w >> h >> screen >> sx >> sy &&
            screen == "screen") {
            onControl = QPoint(sx, sy);
            break;
        }
    }
    ASSERT_FALSE(onControl.isNull()) << Joined();
    // Taken now: the disk view may cover that point later.
    QWidget* controlWidget = QApplication::widgetAt(onControl);
    ASSERT_NE(controlWidget, nullptr);
    // The unit's disk map (two blocks), then the container asks for the disk view.
    ASSERT_TRUE(WaitFor([&] { return Heard("event v.New2MBBlockLoaded(0, 0, 2)"); }))
        << Joined() << unit.Log().substr(0, 4000);
    EXPECT_EQ(Run("call v Custom 151 | 0 | 0\n"), 0);
    ASSERT_TRUE(
        WaitFor([] { return VisibleWindow("Disk Analysis") != nullptr; }, std::chrono::seconds(10)))
        << Joined() << unit.Log().substr(0, 4000);
    QWidget* diskView = VisibleWindow("Disk Analysis");

    // A click on the bars selects a column; the menu comes up where the button went up.
    const QRect bars = ControlOnScreen("Disk Analysis", "picContainer");
    ASSERT_FALSE(bars.isEmpty()) << Joined();
    const QPoint at(bars.left() + 12, bars.top() + 20);
    QWidget* target = QApplication::widgetAt(at);
    ASSERT_NE(target, nullptr);
    auto menu = mor::afx::test::PickInNextPopup("Play", mor::afx::test::MenuPick::Keys);
    const size_t beforeMenu = unit.Log().size();
    const QPoint local = target->mapFromGlobal(at);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, local);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, local);
    ASSERT_FALSE(menu->items.empty()) << "the disk view's menu did not open";
    EXPECT_EQ(menu->items.front(), "Play");
    EXPECT_TRUE(WaitFor([&] {
        return unit.Log().find("request FF FF 01 66", beforeMenu) != std::string::npos;
    })) << "Play in the menu did not put the read pointer\n"
        << unit.Log().substr(beforeMenu, 4000);

    // The box, as the operator meets it while the unit makes its log.
    struct BoxSeen {
        bool seen = false;
        bool controlTakesInput = true;
        bool minimiseButton = true;
        bool stayedAfterClose = false;
        QPoint offsetFromDiskView;
    };
    auto box = std::make_shared<BoxSeen>();
    auto* watch = new QTimer(QCoreApplication::instance());
    watch->setInterval(20);
    QObject::connect(watch, &QTimer::timeout, watch, [watch, box, diskView, controlWidget] {
        QWidget* shown = VisibleWindow("Please Wait...");
        if (shown == nullptr) {
            return;
        }
        watch->stop();
        watch->deleteLater();
        box->seen = true;
        box->controlTakesInput = controlWidget->isEnabled();
        box->minimiseButton = (shown->windowFlags() & Qt::WindowMinimizeButtonHint) != 0;
        box->offsetFromDiskView = shown->pos() - diskView->pos();
        shown->close();
        box->stayedAfterClose = shown->isVisible();
    });
    watch->start();
    const size_t beforeLog = unit.Log().size();
    mor::afx::ScriptedPrompts prompts;
    EXPECT_EQ(Run("call v Custom 156 | 0 | 0\n"), 0);
    // The request goes out on the engine's tick; the box is up until the unit answers, and this
    // one never does.
    EXPECT_TRUE(WaitFor([&] { return box->seen; })) << Joined();
    EXPECT_NE(unit.Log().find("request FF FF 09 02", beforeLog), std::string::npos)
        << unit.Log().substr(beforeLog, 4000);
    EXPECT_FALSE(box->controlTakesInput) << "the box is not modal";
    EXPECT_FALSE(box->minimiseButton);
    EXPECT_TRUE(box->stayedAfterClose) << "the wait box closed at the operator's request";
    EXPECT_GT(box->offsetFromDiskView.x(), 0);
    EXPECT_EQ(box->offsetFromDiskView.x(), box->offsetFromDiskView.y());
    EXPECT_TRUE(WaitFor([] { return VisibleWindow("Please Wait...") == nullptr; },
                        std::chrono::seconds(30)))
        << "the wait box stayed after its bound";
    EXPECT_EQ(prompts.Texts(),
              Lines{"The unit did not answer within 10 seconds. No log was received."});

    // Motion search on: 127 asks 149 with the editor's empty grid and camera bit 1.
    const std::string motion = "request FF FF 0D 00 00 00 02 0B 00 00 00 00 FF FF FF FF 00 01 00";
    const size_t beforeMotion = unit.Log().size();
    EXPECT_EQ(Run("call v Custom 152 | 1 | 0\n"
                  "call v Custom 127 | 0 | -1\n"),
              0);
    EXPECT_TRUE(WaitFor([&] { return unit.Log().find(motion, beforeMotion) != std::string::npos; }))
        << unit.Log().substr(beforeMotion, 6000);
    // A new link: no motion search mode carried over from the last one.
    EXPECT_EQ(Run("call v Disconnect\n" + connect + "call v Enter_Playback_Mode\ncall v Play\n"),
              0);
    const size_t beforeSearch = unit.Log().size();
    EXPECT_EQ(Run("call v Custom 127 | 0 | -1\n"), 0);
    EXPECT_TRUE(WaitFor([&] {
        return unit.Log().find("request FF FF 00 04", beforeSearch) != std::string::npos;
    })) << unit.Log().substr(beforeSearch, 6000);
    EXPECT_EQ(unit.Log().find("request FF FF 0D 00", beforeSearch), std::string::npos);
    CloseHost();
}

// The motion grid opened over the container's mosaic: Full_Screen_Mode reads as the control acts
// on it, and the grid's camera fills the picture alone, the container told before (19) and after
// (17) the change and then of the camera (18); another camera picked in the grid follows alone.
TEST_F(CompositionTest, TheMotionGridOverAMosaicShowsItsCameraAlone) {
    OpenHost();
    ASSERT_EQ(Run("size 740 620\n"
                  "create v Trevicon.Vidmora at 0 0 720 600\n"
                  "call v SetVideoStandard 0\n"
                  "put v PlayCamera 5\n"
                  "put v Multi_Screen_Mode 30\n"
                  "echo mosaic\n"
                  "get v Full_Screen_Mode\n"
                  "cells v\n"
                  "echo grid\n"
                  "call v Custom 149 | 0 | 0\n"
                  "echo opened\n"
                  "get v Full_Screen_Mode\n"
                  "cells v\n"
                  "echo end\n"),
              0)
        << Joined();
    const auto between = [&](const std::string& from, const std::string& to,
                             const std::string& head) {
        Lines found;
        auto at = std::find(m_lines.begin(), m_lines.end(), from);
        for (; at < m_lines.end() && *at != to; ++at) {
            if (at->starts_with(head)) {
                found.push_back(*at);
            }
        }
        return found;
    };
    EXPECT_EQ(between("mosaic", "grid", "v.Full_Screen_Mode"), Lines{"v.Full_Screen_Mode = 0"})
        << Joined();
    EXPECT_EQ(between("mosaic", "grid", "cell ").size(), 16u) << Joined();
    EXPECT_EQ(between("grid", "opened", "event v.GenericCommand("),
              (Lines{"event v.GenericCommand(19)", "event v.GenericCommand(17)",
                     "event v.GenericCommand(18)"}))
        << Joined();
    EXPECT_EQ(between("opened", "end", "v.Full_Screen_Mode"), Lines{"v.Full_Screen_Mode = 1"})
        << Joined();
    const Lines alone = between("opened", "end", "cell ");
    ASSERT_EQ(alone.size(), 1u) << Joined();
    EXPECT_NE(alone[0].find(" camera 5 "), std::string::npos) << alone[0];
    ASSERT_TRUE(WaitFor([] { return VisibleWindow("Motion Search Grid Setup") != nullptr; },
                        std::chrono::seconds(10)));

    // Camera 10 picked in the grid's list, as the operator clicks it.
    QWidget* grid = VisibleWindow("Motion Search Grid Setup");
    QListWidget* list = grid->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->count(), 9);
    m_lines.clear();
    list->scrollToItem(list->item(9));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(9)).center());
    ASSERT_TRUE(
        WaitFor([&] { return Heard("event v.GenericCommand(18)"); }, std::chrono::seconds(10)))
        << Joined();
    EXPECT_FALSE(Heard("event v.GenericCommand(19)")) << Joined();
    EXPECT_EQ(Run("echo picked\ncells v\necho end\n"), 0);
    const Lines picked = between("picked", "end", "cell ");
    ASSERT_EQ(picked.size(), 1u) << Joined();
    EXPECT_NE(picked[0].find(" camera 9 "), std::string::npos) << picked[0];
    CloseHost();
}

// Custom 122 on a raw recording in the single view: a field at the time asked for is played
// through the search results' jump, which tells the container the camera shown
// (GenericStringDataCommand 2); a time between the blocks plays the nearest block's first field
// without it.
TEST_F(CompositionTest, GoingToATimeOfARawRecordingTellsTheCameraOfAnExactHit) {
    const fs::path sample = WriteSampleRecording(root.path() / "rec");
    const uint32_t start = kSampleStart;
    OpenHost();
    ASSERT_EQ(Run("create v Trevicon.Vidmora at 0 0 720 600\n"
                  "call v OpenFile \"" +
                  sample.string() +
                  "\"\n"
                  "put v Full_Screen_Mode 1\n"
                  "cells v\n"),
              0)
        << Joined();
    ASSERT_TRUE(Heard("v.OpenFile(\"" + sample.string() + "\") = 0")) << Joined();
    struct Case {
        const char* name;
        uint32_t time;
        bool exact;
    };
    for (const Case& c :
         {Case{"a field's time", start + 1, true}, Case{"between two blocks", start + 30, false},
          Case{"the first field", start, true}}) {
        SCOPED_TRACE(c.name);
        m_lines.clear();
        EXPECT_EQ(Run("call v Custom 122 | " + std::to_string(c.time) + " | 0\n"), 0) << Joined();
        EXPECT_TRUE(Heard("v.Custom(122, " + std::to_string(c.time) + ", 0) = 0")) << Joined();
        const auto told = std::count_if(m_lines.begin(), m_lines.end(), [](const std::string& l) {
            return l.starts_with("event v.GenericStringDataCommand(2, \"\", ");
        });
        EXPECT_EQ(told, c.exact ? 1 : 0) << Joined();
        if (c.exact) {
            EXPECT_TRUE(Heard("event v.GenericStringDataCommand(2, \"\", 0, 0, 0)")) << Joined();
        }
        EXPECT_TRUE(Heard("event v.GenericStringCommand(6, \"\")")) << Joined();
    }
    CloseHost();
}

// The disk view of a recorder shows the new-data box the flags of the unit's block replies
// ask for: a block the clip recording fetches carries flag 2 (red), which the images of the
// disk (flag 0) never raise.
TEST_F(CompositionTest, TheDiskViewShowsTheNewDataFlagsOfTheUnitsBlocks) {
    const fs::path folder = root.path() / "unit";
    const fs::path sample = WriteSampleRecording(folder);
    LiveUnit unit(folder, {"--live", sample.string(), "--recording", sample.string(), "--disk-map",
                           "--block-flags", "2", "--connect-reply", "01 00 00 41"});
    ASSERT_NE(unit.Port(), 0);
    fs::create_directories(root.path() / "c" / "clips");
    OpenHost();
    ASSERT_EQ(Run("size 740 620\n"
                  "create v Trevicon.Vidmora at 0 0 720 600\n"
                  "call v SetVideoStandard 0\n"
                  "call v Connect \"127.0.0.1\" | " +
                  std::to_string(unit.Port()) +
                  "\ncall v Custom 125 | 1 | 0\n"
                  "call v Enter_Playback_Mode\n"),
              0)
        << Joined();
    ASSERT_TRUE(WaitFor([&] { return Heard("event v.New2MBBlockLoaded(0, 0, 2)"); }))
        << Joined() << unit.Log().substr(0, 4000);
    EXPECT_EQ(Run("call v Custom 151 | 0 | 0\n"), 0);
    ASSERT_TRUE(
        WaitFor([] { return VisibleWindow("Disk Analysis") != nullptr; }, std::chrono::seconds(10)))
        << Joined();
    const QRgb red = qRgb(255, 0, 0) & 0xFFFFFFu;
    EXPECT_NE(ColourOnScreen("Disk Analysis", "picNewData"), red) << "shown before any block";

    const size_t beforeClip = unit.Log().size();
    EXPECT_EQ(Run("call v Open_Record_File_60D \"c:\\clips\\new.60D\" | False\n"
                  "call v Start_Recording_60D 1 | False\n"),
              0)
        << Joined();
    EXPECT_TRUE(WaitFor([&] {
        return std::any_of(m_lines.begin(), m_lines.end(), [](const std::string& l) {
            return l.starts_with("event v.RecordingStopped60D(");
        });
    })) << Joined()
        << unit.Log().substr(beforeClip, 4000);
    EXPECT_TRUE(WaitFor([&] { return ColourOnScreen("Disk Analysis", "picNewData") == red; },
                        std::chrono::seconds(10)))
        << "the disk view did not show the block's new-data flag\n"
        << Joined();
    CloseHost();
}

// Protect, unprotect and erase without the disk view, against a recorder whose disk holds the
// blocks 100, 101 and 102: refused, and nothing sent, before the unit's map is read; then each
// names the blocks of the entries chosen, also after the class-109 reply of the one before made
// the control read the map again; an entry past the map is refused again.
TEST_F(CompositionTest, BlockOperationsNameTheChosenBlocksBeforeAndAfterTheMapIsReadAgain) {
    const fs::path folder = root.path() / "unit";
    WriteSampleRecording(folder);
    const std::string clip = (folder / "SAMPLE.60D").string(); // blocks 100, 101, 102
    LiveUnit unit(folder, {"--live", clip, "--recording", clip, "--disk-map", "--connect-reply",
                           "01 00 00 41", "--reply", "9/0=" + ClassNineReply(folder, 0).string(),
                           "--reply", "9/6=" + ClassNineReply(folder, 6).string(), "--reply",
                           "9/11=" + ClassNineReply(folder, 11).string()});
    ASSERT_NE(unit.Port(), 0);
    mor::afx::ScriptedPrompts prompts;
    OpenHost();
    ASSERT_EQ(Run("create v Trevicon.Vidmora at 0 0 720 600\n"
                  "call v Connect \"127.0.0.1\" | " +
                  std::to_string(unit.Port()) +
                  "\ncall v Custom 125 | 1 | 0\n"
                  "call v Custom 165 | 1 | 2\n"),
              0)
        << Joined();
    EXPECT_EQ(prompts.Texts(), Lines{"The disk map of the connected unit has not been read yet. "
                                     "Nothing was sent to the unit."});
    const std::string mapRequest = "request FF FF 00 00 00 00 00 00";
    const std::string mapLoaded = "event v.New2MBBlockLoaded(0, 0, 2)";
    EXPECT_EQ(Run("call v Enter_Playback_Mode\n"), 0);
    ASSERT_TRUE(WaitFor([&] { return Heard(mapLoaded); })) << Joined() << unit.Log();

    struct Step {
        const char* call;
        const char* logged;
    };
    const Step steps[] = {
        {"call v Custom 165 | 1 | 2\n", "protect blocks 101 to 102"},
        {"call v Custom 162 | 0 | 1\n", "unprotect blocks 100 to 101"},
        {"call v Custom 173 | 2 | 2\n", "erase blocks 102 to 102"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.call);
        const size_t maps = Occurrences(unit.Log(), mapRequest);
        const size_t loaded = Count(mapLoaded);
        EXPECT_EQ(Run(step.call), 0);
        EXPECT_TRUE(WaitFor([&] { return unit.Log().find(step.logged) != std::string::npos; }))
            << unit.Log();
        // The unit's answer has the map read again before the next step.
        EXPECT_TRUE(WaitFor([&] {
            return Occurrences(unit.Log(), mapRequest) > maps && Count(mapLoaded) > loaded;
        })) << Joined();
    }
    EXPECT_EQ(Run("call v Custom 173 | 0 | 3\n"), 0);
    EXPECT_EQ(prompts.Texts().back(),
              "Entry 3 is not in the unit's disk map of 3 blocks. Nothing was sent to the unit.");
    EXPECT_EQ(Run("call v Disconnect\n"), 0);
    const std::string log = unit.Log();
    EXPECT_EQ(Occurrences(log, " blocks "), 3u) << log;
    EXPECT_EQ(Occurrences(log, "request FF FF 09 "), 3u) << log;
    CloseHost();
}

// A link to the stored address shows "Building disk map..." while the unit builds its map (3 s
// here) and takes it down when the map comes; on the next such link the unit drops the
// connection while it builds, and the box goes with the link.
TEST_F(CompositionTest, TheDiskMapsBoxShowsUntilTheMapComesOrTheLinkGoes) {
    const fs::path folder = root.path() / "unit";
    const std::string sample = WriteSampleRecording(folder).string();
    LiveUnit unit(folder, {"--live", sample, "--recording", sample, "--disk-map", "--delay",
                           "0/0=3000", "--connect-reply", "01 00 00 41"});
    ASSERT_NE(unit.Port(), 0);
    const std::string connect = "call v Connect \"\" | " + std::to_string(unit.Port()) +
                                "\ncall v Custom 125 | 1 | 0\ncall v Play\n";
    const std::string mapLoaded = "event v.New2MBBlockLoaded(0, 0, 2)";
    WaitBoxWatch box;
    // The control takes the box down and raises the map's event in one handler, so the first
    // look that finds the box gone must find the event already heard, however loaded the
    // machine is.
    std::optional<bool> mapHeardWhenBoxWent;
    box.onGone = [&] { mapHeardWhenBoxWent = Heard(mapLoaded); };
    OpenHost();
    ASSERT_EQ(Run("create v Trevicon.Vidmora at 0 0 720 600\n"
                  "call v CustomWithString 141 | 0 | 0 | \"127.0.0.1\"\n" +
                  connect),
              0)
        << Joined();
    ASSERT_TRUE(WaitFor([&] { return Heard(mapLoaded); })) << Joined() << unit.Log();
    EXPECT_TRUE(WaitFor([] { return VisibleWindow("Please Wait...") == nullptr; }))
        << "the box stayed after the map came";
    ASSERT_TRUE(box.first.has_value()) << "no box while the map was built";
    EXPECT_EQ(box.text, "Building disk map...");
    ASSERT_TRUE(WaitFor([&] { return mapHeardWhenBoxWent.has_value(); }));
    EXPECT_TRUE(*mapHeardWhenBoxWent) << "the box went before the map came";

    box.Forget();
    box.onFirstSight = [&unit] { unit.Command("close"); };
    m_lines.clear();
    EXPECT_EQ(Run("call v Disconnect\n" + connect), 0) << Joined();
    EXPECT_TRUE(WaitFor([&] { return box.first && !VisibleWindow("Please Wait..."); }))
        << "the box stayed after the link went\n"
        << Joined();
    EXPECT_FALSE(Heard(mapLoaded)) << Joined();
    CloseHost();
}

// An erase the unit answers 3 s later: its box is up for all that time and goes with the answer
// (not at a time-out, which would say so), and the control asks for no picture until the
// answer has come; then play goes on.
TEST_F(CompositionTest, ADiskOperationsBoxWaitsForASlowUnitAndHoldsThePictures) {
    const fs::path folder = root.path() / "unit";
    const std::string sample = WriteSampleRecording(folder).string();
    LiveUnit unit(folder, {"--live", sample, "--recording", sample, "--disk-map", "--connect-reply",
                           "01 00 00 41", "--reply", "9/4=" + ClassNineReply(folder, 4).string(),
                           "--delay", "9/4=3000"});
    ASSERT_NE(unit.Port(), 0);
    mor::afx::ScriptedPrompts prompts;
    OpenHost();
    ASSERT_EQ(Run(PlayUnit(unit.Port())), 0) << Joined();
    ASSERT_TRUE(WaitFor([&] { return Heard("event v.New2MBBlockLoaded(0, 0, 2)"); })) << Joined();
    const std::string picture = "FF FF 01 0"; // 1/0 forward, 1/1 reverse
    ASSERT_TRUE(WaitFor([&] { return RequestTimes(unit.Log(), picture).size() > 3; }))
        << "play never asked for pictures\n"
        << unit.Log();

    WaitBoxWatch box;
    EXPECT_EQ(Run("call v Custom 164 | 0 | 0\n"), 0);
    EXPECT_TRUE(WaitFor([&] { return box.first && !VisibleWindow("Please Wait..."); }))
        << "no box, or one that stayed";
    ASSERT_TRUE(box.first && box.last);
    EXPECT_GE(*box.last - *box.first, std::chrono::milliseconds(1500))
        << "the box went before the unit answered";
    EXPECT_TRUE(prompts.Texts().empty()) << ::testing::PrintToString(prompts.Texts());

    const std::vector<uint64_t> erase = RequestTimes(unit.Log(), "FF FF 09 04");
    ASSERT_EQ(erase.size(), 1u) << unit.Log();
    const uint64_t answered = erase[0] + 3000;
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<uint64_t> times = RequestTimes(unit.Log(), picture);
        return !times.empty() && times.back() > answered;
    })) << "play did not go on after the answer\n"
        << unit.Log();
    for (uint64_t at : RequestTimes(unit.Log(), picture)) {
        EXPECT_FALSE(at > erase[0] && at < answered)
            << "a picture asked for at " << at << " while the unit erased";
    }
    CloseHost();
}

// A unit that never answers a disk operation: the box goes at its bound and the operator is
// told; when the unit drops the link instead, the box goes with it, nothing more is said, and
// the control answers its container.
TEST_F(CompositionTest, ADiskOperationNeverAnsweredEndsAtItsBoundOrWithTheLink) {
    const fs::path folder = root.path() / "unit";
    const std::string sample = WriteSampleRecording(folder).string();
    LiveUnit unit(folder, {"--live", sample, "--recording", sample, "--disk-map", "--connect-reply",
                           "01 00 00 41"});
    ASSERT_NE(unit.Port(), 0);
    mor::afx::ScriptedPrompts prompts;
    OpenHost();
    ASSERT_EQ(Run("create v Trevicon.Vidmora at 0 0 720 600\n"
                  "call v Connect \"127.0.0.1\" | " +
                  std::to_string(unit.Port()) +
                  "\ncall v Custom 125 | 1 | 0\n"
                  "call v Enter_Playback_Mode\n"),
              0)
        << Joined();
    ASSERT_TRUE(WaitFor([&] { return Heard("event v.New2MBBlockLoaded(0, 0, 2)"); })) << Joined();

    WaitBoxWatch box;
    EXPECT_EQ(Run("call v Custom 157 | 0 | 0\n"), 0);
    EXPECT_TRUE(WaitFor([&] { return box.first && !VisibleWindow("Please Wait..."); }));
    EXPECT_EQ(prompts.Texts(),
              Lines{"The unit did not answer within 5 seconds. Whether it did what was asked is "
                    "not known: look at its disk map again before you go on."});

    box.Forget();
    box.onFirstSight = [&unit] { unit.Command("close"); };
    EXPECT_EQ(Run("call v Custom 164 | 0 | 0\n"), 0);
    EXPECT_TRUE(WaitFor([&] { return box.first && !VisibleWindow("Please Wait..."); }))
        << "the box stayed after the link went";
    EXPECT_EQ(prompts.Texts().size(), 1u) << ::testing::PrintToString(prompts.Texts());
    m_lines.clear();
    EXPECT_EQ(Run("call v Custom 151 | 0 | 0\n"), 0);
    EXPECT_TRUE(Heard("v.Custom(151, 0, 0) = 0")) << Joined();
    CloseHost();
}

} // namespace

// The container's camera masks reach the unit as their low 16 bits: -1 (&HFFFF passed as a
// 16-bit Integer) and 0x1FFFF are all sixteen cameras, through the live view's custom mask, the
// search properties and CustomWithString 127. A block that a unit without a kind byte cannot
// carry in its 16-bit field is refused: the container is told why, and the unit gets nothing.
TEST_F(CompositionTest, MasksGoOutAsTheirLow16BitsAndATooWideBlockIsRefusedAloud) {
    const fs::path folder = root.path() / "unit";
    const std::string sample = WriteSampleRecording(folder).string();
    const fs::path pages = folder / "pages";
    fs::create_directories(pages);
    std::ofstream(pages / "page-0.hex") << "FF FF 64 04 00 00 00 01 00 # reply 100/4, no results\n";
    // No kind byte in the connection reply: the one-mask forms and the 16-bit block fields.
    LiveUnit unit(folder, {"--live", sample, "--recording", sample, "--disk-map", "--search-pages",
                           pages.string()});
    ASSERT_NE(unit.Port(), 0);
    OpenHost();
    ASSERT_EQ(Run(PlayUnit(unit.Port())), 0) << Joined();
    ASSERT_TRUE(Heard("event v.GenericStringDataCommand(3, \"\", 0, 0, 0)")) << Joined();

    const std::string search = "request FF FF 00 04 00 00 00 40 ";
    struct Case {
        const char* mask;
        const char* sent;  // the mask's two bytes on the wire
        const char* alarm; // an alarm search of no camera asks for camera 1
    };
    const Case cases[] = {
        {"-1", "FF FF", "FF FF"},
        {"131071", "FF FF", "FF FF"}, // 0x1FFFF
        {"65535", "FF FF", "FF FF"},
        {"0", "00 00", "00 01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        const std::string m = c.mask;
        struct Step {
            std::string script;
            std::string request;
        };
        // A search without results stops play; the mask goes out on play's next step. Camera 9
        // alone first, so that the mask seen next is the one this case set.
        const std::string live = "request FF FF 01 04 00 00 00 02 ";
        const Step steps[] = {
            {"call v Set_Custom_Camera_Mask True | 256 | 0\ncall v Play\n", live + "01 00"},
            {"call v Set_Custom_Camera_Mask True | " + m + " | 0\ncall v Play\n", live + c.sent},
            {"put v Search_Camera_Mask_16 " + m + "\nput v Search_Camera_Mask_32 0\n" +
                 "call v Start_Event_Search\n",
             search + "00 00 " + c.sent},
            {"call v Start_Alarm_Search\n", search + c.alarm + " 00 00"},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.script);
            const size_t before = unit.Log().size();
            EXPECT_EQ(Run(step.script), 0) << Joined();
            EXPECT_TRUE(WaitFor([&] {
                return unit.Log().find(step.request, before) != std::string::npos;
            })) << unit.Log().substr(before, 4000)
                << Joined();
        }
    }
    EXPECT_EQ(Joined().find("not sent"), std::string::npos) << Joined();

    // Block 65536 would be cut to block 0: refused aloud. Block 65535 goes out.
    const std::string position = "request FF FF 01 02 ";
    const size_t before = unit.Log().size();
    m_lines.clear();
    EXPECT_EQ(Run("call v Custom 103 | 65536 | 0\n"), 0) << Joined();
    EXPECT_TRUE(Heard("event v.DisplayMessage(\"unit request 103: p1 65536 is outside -32768 to "
                      "65535: not sent\")"))
        << Joined();
    EXPECT_EQ(Run("call v Custom 103 | 65535 | 0\n"), 0) << Joined();
    EXPECT_TRUE(WaitFor([&] {
        return unit.Log().find(position + "00 00 00 03 00 FF FF", before) != std::string::npos;
    })) << unit.Log().substr(before, 4000);
    EXPECT_EQ(Occurrences(unit.Log().substr(before), position), 1u)
        << unit.Log().substr(before, 4000);

    // CustomWithString 127's masks, as they are: 65537 is camera 1, -1 every camera. (Its search
    // keeps a progress window asking the unit, so it comes last.)
    const size_t beforeSearch = unit.Log().size();
    EXPECT_EQ(Run("call v Play\n"
                  "call v CustomWithString 127 | 65537 | -1 | \"\"\n"
                  "call v Custom 127 | 0 | -1\n"),
              0)
        << Joined();
    EXPECT_TRUE(WaitFor([&] {
        return unit.Log().find(search + "00 01 FF FF", beforeSearch) != std::string::npos;
    })) << unit.Log().substr(beforeSearch, 4000);
    CloseHost();
}

// A container written with 16-bit Integers holds blocks and play positions from 32768 up as
// negatives (block 40000 as -25536). Each reaches a unit without a kind byte as its 16-bit
// pattern, through the read pointer (103), the 2 MB block (104) and the play position (123); a
// value that no 16 bits hold would ask for another block: it is refused aloud and never sent.
TEST_F(CompositionTest, SixteenBitBlocksAndPositionsTakeANegativeAsItsPattern) {
    const fs::path folder = root.path() / "unit";
    const std::string sample = WriteSampleRecording(folder).string();
    LiveUnit unit(folder, {"--live", sample, "--recording", sample, "--disk-map"});
    ASSERT_NE(unit.Port(), 0);
    OpenHost();
    ASSERT_EQ(Run(PlayUnit(unit.Port())), 0) << Joined();

    struct Request {
        int code;
        std::string head; // the request up to its 16-bit field
    };
    const Request requests[] = {
        {103, "request FF FF 01 02 00 00 00 03 00 "}, // field 0, then the block
        {104, "request FF FF 01 03 00 00 00 02 "},
        {123, "request FF FF 01 07 00 00 00 02 "},
    };
    struct Case {
        const char* value;
        const char* sent; // the field's two bytes, or nullptr when refused
    };
    const Case cases[] = {
        {"-25536", "9C 40"}, {"-1", "FF FF"},    {"-32768", "80 00"},
        {"65535", "FF FF"},  {"65536", nullptr}, {"-32769", nullptr},
    };
    for (const Request& r : requests) {
        const std::string custom = "call v Custom " + std::to_string(r.code) + " | ";
        for (const Case& c : cases) {
            SCOPED_TRACE(custom + c.value);
            const size_t before = unit.Log().size();
            m_lines.clear();
            EXPECT_EQ(Run(custom + c.value + " | 0\n"), 0) << Joined();
            if (c.sent != nullptr) {
                EXPECT_TRUE(WaitFor([&] {
                    return unit.Log().find(r.head + c.sent, before) != std::string::npos;
                })) << unit.Log().substr(before, 4000)
                    << Joined();
                continue;
            }
            // 123 waits for play's next step, so its refusal too.
            const std::string refusal = "event v.DisplayMessage(\"unit request " +
                                        std::to_string(r.code) + ": p1 " + c.value +
                                        " is outside -32768 to 65535: not sent\")";
            EXPECT_TRUE(WaitFor([&] { return Heard(refusal); })) << Joined();
            // The next value that fits goes out, and it alone.
            EXPECT_EQ(Run(custom + "7 | 0\n"), 0) << Joined();
            EXPECT_TRUE(WaitFor([&] {
                return unit.Log().find(r.head + "00 07", before) != std::string::npos;
            })) << unit.Log().substr(before, 4000);
            EXPECT_EQ(Occurrences(unit.Log().substr(before), r.head), 1u)
                << unit.Log().substr(before, 4000);
        }
    }
    CloseHost();
}
