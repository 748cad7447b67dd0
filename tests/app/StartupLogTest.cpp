// Start-up then shutdown writes its log lines in their order, for each role and back-end.

#include "app/AppTestSupport.h"

#include "console/devices/CSerialLink.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/AppFlags.h"
#include "support/ScopedUmask.h"

#include <fstream>
#include <iterator>

namespace mor::app::test {
namespace {

// Runs the console from Start to Stop in several builds and reads the log file it leaves, along
// with the message boxes shown. Site, profile and port are prepared before Start, and the log is
// read after Stop because the closing lines are written during the exit. The log file outlives a
// run and is written on by the next, so the table tests remove it before each row. Whether the
// serial link opened decides which exit lines are expected, so tests that need it open call
// UsePortPty first.
class StartupLog : public AppTest {};

TEST_F(StartupLog, EachBuildWritesItsLinesInOrder) {
    struct Case {
        const char* name;
        Build build;
        // A selection that has to appear in this order, not the whole log.
        std::vector<std::string> lines;
        std::vector<std::string> absent;
        // Each must be among the messages shown; further messages do not fail the row.
        std::vector<std::string> messages;
    };
    const std::string opened = "COM port initialization\tOK";
    const std::string closing = "Set CloseSerial event in ExitInstance";
    // The roles differ in two lines above all. "Serial Deleted" is expected from the standalone,
    // master and DirectShow builds and must be missing from both slaves. "InitializeNet()" is
    // expected from the master alone, ahead of the line for the opened port.
    const Case cases[] = {
        {"standalone",
         Build::Standalone3D,
         {"Enabling longlogfile", opened, closing, "Serial Deleted",
          "Calling CWinApp::ExitInstance"},
         {"InitializeNet()", "Radeon card not initialized"},
         {}},
        {"slave: the network closes after the link, without \"Serial Deleted\"",
         Build::Slave3D,
         {"Enabling longlogfile", opened, closing, "Calling CWinApp::ExitInstance"},
         {"Serial Deleted", "InitializeNet()"},
         {"Problems establishing Network communication"}},
        {"master: the network before the link, the blink thread logged",
         Build::Master,
         {"Enabling longlogfile", "InitializeNet()", opened, "pSerial -> OpenCOMportN()",
          "(CLocatorView*)pView)->StartBlinkThread()", closing, "Serial Deleted",
          "Calling CWinApp::ExitInstance"},
         {},
         {}},
        {"DirectShow: the font width and the capture object after start-up",
         Build::StandaloneDX,
         {"Enabling longlogfile", opened, "Font width size 6", "Running WinNT or Win 2000",
          "Radeon card not initialized", closing, "Serial Deleted",
          "Calling CWinApp::ExitInstance"},
         {"InitializeNet()"},
         {}},
        {"DirectShow slave",
         Build::SlaveDX,
         {"Enabling longlogfile", opened, "Font width size 6", "Radeon card not initialized",
          closing, "Calling CWinApp::ExitInstance"},
         {"Serial Deleted"},
         {"Problems establishing Network communication"}},
    };
    WriteSite();
    UsePortPty();
    // No camera, whatever the machine has: the DirectShow builds run without video.
    WriteProfile("Settings", "CaptureSource", std::string("/nonexistent/video0"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lines left by the previous row could satisfy this row's list or turn up among its absent
        // lines. On the first row there may be no file, which remove accepts.
        std::filesystem::remove(LogPath());
        prompts.emplace();
        ASSERT_TRUE(Start(c.build));
        // Asked while the console runs: the "Set CloseSerial" line expected below is written only
        // for a link that opened.
        EXPECT_TRUE(app->SerialLink()->IsRunning());
        EXPECT_EQ(Stop(), 0);
        const std::vector<std::string> log = LogLines();
        EXPECT_TRUE(InOrder(log, c.lines));
        // The exit's last line is the framework's.
        ASSERT_FALSE(log.empty());
        // back() needs a non-empty list, hence the ASSERT just before it.
        EXPECT_EQ(log.back(), "Calling CWinApp::ExitInstance");
        for (const std::string& line : c.absent) {
            EXPECT_FALSE(Contains(log, line)) << line;
        }
        const std::vector<std::string> texts = prompts->Texts();
        for (const std::string& message : c.messages) {
            EXPECT_NE(std::find(texts.begin(), texts.end(), message), texts.end()) << message;
        }
    }
}

// With the full log on the log file holds every user's activity lines and the names tried at
// failed logins: the console makes it for its owner alone under the umask of a default system,
// and an earlier log keeps its mode and is written on.
TEST_F(StartupLog, TheLogFileIsTheOwnersAloneAndAnEarlierOneKeepsItsMode) {
    // Under this mask a file asked for with 0666 ends up as 0644, so finding 0600 shows that the
    // console itself asked for the narrower mode.
    ScopedUmask mask(022);
    struct Case {
        const char* name;
        int earlierMode; // -1: no earlier log
        int mode;
    };
    // 0640 differs from both 0600 and 0644, so a console that reset an earlier log to either mode
    // would fail that row.
    const Case cases[] = {
        {"made by the console", -1, 0600},
        {"an earlier log readable by all", 0644, 0644},
        {"an earlier log of the owner and the group", 0640, 0640},
    };
    const std::string earlier = "Dec 01 08:00:00 an earlier run\r\n";
    WriteSite();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(LogPath());
        if (c.earlierMode >= 0) {
            // The temporary stream closes at the end of the statement, so the text is on disk
            // before the mode is set. Setting permissions afterwards gives the exact mode, which
            // the umask does not reduce.
            std::ofstream(LogPath(), std::ios::binary) << earlier;
            std::filesystem::permissions(LogPath(), std::filesystem::perms(c.earlierMode));
        }
        prompts.emplace();
        ASSERT_TRUE(Start(Build::Standalone3D));
        EXPECT_EQ(Stop(), 0);
        EXPECT_EQ(ModeOf(LogPath().c_str()), c.mode);
        std::ifstream in(LogPath(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        // rfind from position 0 tests for a prefix only. An earlier log must still begin with its
        // old line, which shows it was appended to and not truncated; a new log must not.
        EXPECT_EQ(bytes.rfind(earlier, 0) == 0, c.earlierMode >= 0);
        // Without this, an earlier log the console never touched would pass both the mode and the
        // prefix checks.
        EXPECT_TRUE(Contains(LogLines(), "Calling CWinApp::ExitInstance"));
    }
}

TEST_F(StartupLog, WithoutFullLogOnlyTheSwitchLineIsWritten) {
    WriteProfile("datafile", "fullogfile", "No");
    WriteSite();
    UsePortPty();
    ASSERT_TRUE(Start(Build::Standalone3D));
    EXPECT_FALSE(TestAppFlags(AppFlag::LongLog));
    Stop();
    // The whole log is compared, so the exit lines must be missing too, even though the link had a
    // port to open.
    EXPECT_EQ(LogLines(), std::vector<std::string>{"Disabling longlogfile"});
}

// No port is set up here. Start still succeeds with the link not running, and at exit the link is
// deleted without the close event being set.
TEST_F(StartupLog, ALinkThatDidNotOpenIsNotSignalledAtExit) {
    WriteSite();
    ASSERT_TRUE(Start(Build::Standalone3D));
    EXPECT_FALSE(app->SerialLink()->IsRunning());
    Stop();
    const std::vector<std::string> log = LogLines();
    EXPECT_FALSE(Contains(log, "Set CloseSerial event in ExitInstance"));
    EXPECT_TRUE(
        InOrder(log, {"Enabling longlogfile", "Serial Deleted", "Calling CWinApp::ExitInstance"}));
}

TEST_F(StartupLog, RepairsOfTheSiteReachTheLogOnceItIsOn) {
    // The site is read before the log is switched on; a repaired file must still be told.
    WriteSite();
    UsePortPty();
    // The copy follows WriteSite so that the orphan schedule is what Start reads. Without
    // overwrite_existing, copy_file throws when the target is already there.
    std::filesystem::copy_file(std::filesystem::path(MOR_SOURCE_DIR) /
                                   "fuzz/corpus/data_files/schedule-orphan.3rd",
                               folder() / "drives/c/korvan32/data/kor.3rd",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(Start(Build::Standalone3D));
    ASSERT_NE(app->SiteDocument(), nullptr);
    // Copied while the console is up, so the comparison after Stop does not need the document.
    const std::vector<std::string> repairs = app->SiteDocument()->Repairs();
    Stop();
    // With no repairs the loop below would check nothing and the test would pass.
    ASSERT_FALSE(repairs.empty());
    const std::vector<std::string> log = LogLines();
    for (const std::string& repair : repairs) {
        // Each repair is checked separately against the switch line, so the order of the repairs
        // among themselves is left open.
        EXPECT_TRUE(InOrder(log, {"Enabling longlogfile", repair})) << repair;
    }
}

} // namespace
} // namespace mor::app::test
