// Live view as an operator gets it: the control host loads the control from its library and
// connects it to tools/recorder-unit, a process of its own serving the 16-camera sample
// recording live. The sixteen cells fill with pictures (a screenshot is kept for people to look
// at), a mobile unit's sound reaches the wave file exactly as sox decodes the mu-law the unit
// served, and a clip recorded from the unit's disk holds exactly the blocks it served and plays.

#include "afx/AfxTestSupport.h"
#include "readerctl/DriveRootFixture.h"
#include "readerctl/control/LiveUnit.h"
#include "support/ProgramRunner.h"
#include "tools/control-host/CControlHostWnd.h"
#include "tools/control-host/ControlHostScript.h"

#include "platform/afx/ControlContainer.h"
#include "platform/afx/WindowRows.h"
#include "platform/afx/qt/Controls.h"
#include "platform/win/Warning.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr const char* kRegister =
    "register {6C2ADAE4-205D-4C79-A9EC-7A0B02F042A7} Trevicon.Vidmora Trevicon.dll\n";

constexpr const char* kSox = "/usr/bin/sox";

using readerctltest::LiveUnit;
using readerctltest::ReadAll;

class LiveViewTest : public DriveRootTest {
protected:
    void SetUp() override {
        DriveRootTest::SetUp();
        mor::afx::test::EnsureQtApp();
        AfxEnableControlContainer();
        m_folder = root.path() / "live";
        fs::create_directories(m_folder);
        const int made = programrunner::RunProgram(
            SAMPLE_RECORDING_PATH, {"--folder", m_folder.string(), "--cameras", "16"},
            m_folder / "sample.txt");
        ASSERT_EQ(made, 0) << ReadAll(m_folder / "sample.txt");
    }
    void TearDown() override {
        mor::afx::SetActiveXHost(nullptr);
        DriveRootTest::TearDown();
    }

    // Runs the script's lines in a host window, then waits (pumping messages, 200 ms a round)
    // until `done` says so or a minute has gone, then runs `after`.
    bool RunUntil(const std::string& script, const std::function<bool(ControlHostScript&)>& done,
                  const std::string& after) {
        return RunPhases({{std::string(kRegister) + script, done}}, after) == 1;
    }
    // The phases one after another in one host window: each phase's script, then its wait as
    // in RunUntil; a phase not reached ends the run. How many phases were reached.
    struct Phase {
        std::string script;
        std::function<bool(ControlHostScript&)> done;
    };
    int RunPhases(const std::vector<Phase>& phases, const std::string& after) {
        auto print = [&](const std::string& line) { m_lines.push_back(line); };
        mor::win::ScopedWarningHandler log(
            [&](std::string_view text) { m_lines.push_back("log: " + std::string(text)); });
        CControlHostWnd host(print);
        EXPECT_TRUE(host.Create(nullptr));
        int reached = 0;
        {
            ControlHostScript runner(host, print);
            for (const Phase& phase : phases) {
                EXPECT_EQ(runner.Run(phase.script), 0) << Joined();
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
                bool done = false;
                while (!(done = phase.done(runner)) &&
                       std::chrono::steady_clock::now() < deadline) {
                    runner.RunLine("wait 200");
                }
                if (!done) {
                    break;
                }
                ++reached;
            }
            runner.Run(after);
        }
        host.DestroyWindow();
        return reached;
    }
    bool Heard(const std::string& line) const {
        return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
    }
    std::string Joined() const {
        std::string all;
        for (const std::string& l : m_lines) {
            all += l + "\n";
        }
        return all;
    }
    std::string Connect(int port) const {
        return "call v SetVideoStandard 0\n"
               "put v Multi_Screen_Mode 2\n"
               "call v Connect \"127.0.0.1\" | " +
               std::to_string(port) +
               "\n"
               "call v Enter_Live_Look_In_Mode\n"
               "call v Play\n";
    }

    // What sox, the independent decoder, makes of mu-law the unit served: 16-bit little-endian
    // samples at 8 kHz; empty, and the test failed, when it cannot.
    std::string SoxDecoded(const fs::path& served) const {
        const fs::path decoded = m_folder / "served.s16";
        const int sox =
            programrunner::RunProgram(kSox,
                                      {"-t", "ul", "-r", "8000", "-c", "1", served.string(), "-t",
                                       "raw", "-e", "signed", "-b", "16", "-L", decoded.string()},
                                      m_folder / "sox.txt");
        EXPECT_EQ(sox, 0) << ReadAll(m_folder / "sox.txt");
        return sox == 0 ? ReadAll(decoded) : std::string();
    }

    fs::path m_folder;
    Lines m_lines;
};

struct CellRect {
    int x = 0, y = 0, w = 0, h = 0;
    int camera = 0;
    // The cell's centre on the screen.
    int screenX = 0, screenY = 0;
};

// The cells the host printed: "cell N camera C at X Y W H screen SX SY".
std::vector<CellRect> CellsOf(const Lines& lines) {
    std::vector<CellRect> cells;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string word, at, screen;
        int n = 0;
        CellRect r;
        if (in >> word >> n >> word >> r.camera >> at >> r.x >> r.y >> r.w >> r.h && at == "at") {
            in >> screen >> r.screenX >> r.screenY;
            cells.push_back(r);
        }
    }
    return cells;
}

// A person's click on the screen point, on the window that is there.
bool ClickOnScreen(int x, int y) {
    QWidget* target = QApplication::widgetAt(QPoint(x, y));
    if (target == nullptr) {
        return false;
    }
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFromGlobal(QPoint(x, y)));
    return true;
}

// A cell shows a picture: an empty cell is one flat colour, the sample's pictures are
// gradients with a caption.
bool ShowsAPicture(const QImage& image, const CellRect& cell) {
    std::set<QRgb> colours;
    for (int y = cell.y; y < cell.y + cell.h && y < image.height(); y += 3) {
        for (int x = cell.x; x < cell.x + cell.w && x < image.width(); x += 3) {
            colours.insert(image.pixel(x, y));
        }
    }
    return colours.size() > 20;
}

// The host window saved to `shot`; the script's word in quotes, as the build's path may hold
// blanks.
bool TakeScreenshot(ControlHostScript& runner, const fs::path& shot) {
    return runner.RunLine("screenshot \"" + shot.string() + "\"");
}

// The host printed sixteen cells, and each shows a picture in a screenshot taken now.
bool AllSixteenCellsShowPictures(const Lines& lines, ControlHostScript& runner,
                                 const fs::path& shot) {
    const std::vector<CellRect> cells = CellsOf(lines);
    if (cells.size() != 16 || !TakeScreenshot(runner, shot)) {
        return false;
    }
    const QImage image(QString::fromStdString(shot.string()));
    return std::all_of(cells.begin(), cells.end(),
                       [&](const CellRect& cell) { return ShowsAPicture(image, cell); });
}

TEST_F(LiveViewTest, SixteenCamerasOfARecorderFillTheSixteenCells) {
    LiveUnit unit(m_folder,
                  {"--live", (m_folder / "sample.raw").string(), "--connect-reply", "01 00 00 41"});
    ASSERT_NE(unit.Port(), 0);
    const fs::path shot = fs::path(MOR_TEST_OUTPUT_DIR) / "live-view-16.png";
    fs::remove(shot);
    const bool filled = RunUntil(
        "size 740 620\n"
        "create v Trevicon.Vidmora at 0 0 720 600\n"
        "cells v\n" +
            Connect(unit.Port()),
        [&](ControlHostScript& runner) {
            return AllSixteenCellsShowPictures(m_lines, runner, shot);
        },
        "destroy v\n");
    EXPECT_TRUE(filled) << "not every cell shows a picture; see " << shot << "\n"
                        << Joined() << unit.Log().substr(0, 4000);
    EXPECT_EQ(CellsOf(m_lines).size(), 16u) << Joined();
    // The unit saw the connection, then image requests of every camera (100) forward.
    const std::string log = unit.Log();
    EXPECT_NE(log.find("request FF FF 05 00"), std::string::npos) << log;
    EXPECT_NE(log.find("request FF FF 01 00 00 00 00 02 64"), std::string::npos) << log;
    EXPECT_EQ(Joined().find("dropped"), std::string::npos) << Joined();
}

// A recorded file opened and played with sound (the default wave output plays silently): the
// cells of its cameras fill, also those whose fields carry no sound. The 4-camera sample holds
// cameras 1-4 (with sound on camera 1), 17-20 (no cell in this layout) and 5-8.
TEST_F(LiveViewTest, ARecordedFilePlaysInTheCellsOfItsCameras) {
    struct Case {
        const char* cameras;
        size_t cellsFilled;
    };
    for (const Case& c : {Case{"4", 8}, Case{"16", 16}}) {
        SCOPED_TRACE(std::string(c.cameras) + " cameras");
        const fs::path folder = m_folder / (std::string("file-") + c.cameras);
        ASSERT_EQ(programrunner::RunProgram(SAMPLE_RECORDING_PATH,
                                            {"--folder", folder.string(), "--cameras", c.cameras},
                                            m_folder / "sample.txt"),
                  0)
            << ReadAll(m_folder / "sample.txt");
        const fs::path shot =
            fs::path(MOR_TEST_OUTPUT_DIR) / (std::string("file-cells-") + c.cameras + ".png");
        fs::remove(shot);
        m_lines.clear();
        std::vector<bool> filled;
        const bool played = RunUntil(
            "size 740 620\n"
            "create v Trevicon.Vidmora at 0 0 720 600\n"
            "call v OpenFile \"" +
                (folder / "sample.raw").string() +
                "\"\n"
                "cells v\n" // laid out for the file's video standard
                "call v Play\n",
            [&](ControlHostScript& runner) {
                const std::vector<CellRect> cells = CellsOf(m_lines);
                if (cells.size() != 16 || !TakeScreenshot(runner, shot)) {
                    return false;
                }
                const QImage image(QString::fromStdString(shot.string()));
                filled.clear();
                for (const CellRect& cell : cells) {
                    filled.push_back(ShowsAPicture(image, cell));
                }
                return size_t(std::count(filled.begin(), filled.end(), true)) >= c.cellsFilled;
            },
            "call v Stop_Play\ndestroy v\n");
        EXPECT_TRUE(played) << "see " << shot << "\n" << Joined();
        // The cameras' own cells, the first ones, and no other.
        std::vector<bool> expected(16, false);
        std::fill(expected.begin(), expected.begin() + long(c.cellsFilled), true);
        EXPECT_EQ(filled, expected) << "see " << shot << "\n" << Joined();
    }
}

// The disk view of a recorder: the control starts with its link SLOW (a modem's), where it asks
// for the disk map only while it records a clip; told the link is fast, playback mode asks for
// the map at once, and Custom 151 shows the disk's three blocks in "Disk Analysis".
TEST_F(LiveViewTest, OverAFastLinkPlaybackModeBringsTheDiskMapIntoTheDiskView) {
    const std::string sample = (m_folder / "sample.raw").string();
    LiveUnit unit(m_folder, {"--live", sample, "--recording", sample, "--disk-map",
                             "--connect-reply", "01 00 00 41"});
    ASSERT_NE(unit.Port(), 0);
    const fs::path shot = fs::path(MOR_TEST_OUTPUT_DIR) / "disk-view.png";
    fs::remove(shot);
    int presentPixels = 0;
    const int reached = RunPhases(
        {{std::string(kRegister) +
              "create v Trevicon.Vidmora at 0 0 400 330\n"
              "call v Connect \"127.0.0.1\" | " +
              std::to_string(unit.Port()) +
              "\n"
              "call v Custom 125 | 1 | 0\n"
              "call v Enter_Playback_Mode\n",
          [&](ControlHostScript&) { return Heard("event v.New2MBBlockLoaded(0, 0, 2)"); }},
         {"call v Custom 151 | 0 | 0\nwait 300\n",
          [&](ControlHostScript&) {
              CWnd* view = AfxFindTopLevelWindow("Disk Analysis");
              if (view == nullptr || !view->SaveScreenshot(shot.string())) {
                  return false;
              }
              // The cameras' bars of the disk's blocks, in the window's middle, green where
              // a camera is present (the legend's green lies above).
              const QImage image(QString::fromStdString(shot.string()));
              presentPixels = 0;
              for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y) {
                  for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x) {
                      presentPixels += image.pixel(x, y) == qRgb(0, 255, 0) ? 1 : 0;
                  }
              }
              return presentPixels > 1000;
          }}},
        "call v Stop_Play\ncall v Disconnect\ndestroy v\n");
    EXPECT_EQ(reached, 2) << "see " << shot << "\n" << Joined() << unit.Log().substr(0, 4000);
    // Asked for by playback mode, before anything else of the disk.
    const std::string log = unit.Log();
    const size_t map = log.find("request FF FF 00 00");
    EXPECT_NE(map, std::string::npos) << log.substr(0, 4000);
    EXPECT_EQ(log.find("request FF FF 01 67"), std::string::npos) << log.substr(0, 4000);
}

TEST_F(LiveViewTest, AMobileUnitsSoundIsPlayedAsSoxDecodesWhatItServed) {
    const fs::path served = m_folder / "served.ul";
    const fs::path wave = m_folder / "heard.wav";
    LiveUnit unit(m_folder, {"--live", (m_folder / "sample.raw").string(), "--served-audio",
                             served.string(), "--connect-reply", "01 00 00 40"});
    ASSERT_NE(unit.Port(), 0);
    setenv("MOR_WAVE_OUT", ("wav:" + wave.string()).c_str(), 1);
    // A second of sound played (the wave file is written at the real rate, beside its name).
    const fs::path part = wave.string() + ".part";
    const bool heard = RunUntil(
        "create v Trevicon.Vidmora at 0 0 720 600\n" + Connect(unit.Port()),
        [&](ControlHostScript&) {
            std::error_code error;
            return fs::file_size(part, error) >= 44 + 16'000 && !error;
        },
        "destroy v\n");
    unsetenv("MOR_WAVE_OUT");
    ASSERT_TRUE(heard) << Joined() << unit.Log().substr(0, 4000);

    const std::string played = ReadAll(wave);
    ASSERT_GT(played.size(), 44u + 16'000u);
    // What sox makes of the served mu-law, the independent decoder.
    if (!fs::exists(kSox)) {
        GTEST_SKIP() << "sox is not installed (scripts/install-deps.sh installs it)";
    }
    const std::string expected = SoxDecoded(served);
    // Everything played came from the unit, in its order, with nothing dropped or doubled; the
    // sound still queued when the control closed is not played.
    const std::string samples = played.substr(44);
    ASSERT_LE(samples.size(), expected.size());
    EXPECT_TRUE(expected.compare(0, samples.size(), samples) == 0)
        << "the wave file's " << samples.size() << " bytes differ from sox's decoding";
    // Sound came both with pictures (101/102) and alone (111/0).
    const std::string log = unit.Log();
    EXPECT_NE(log.find("request FF FF 0B 00"), std::string::npos) << log;
    EXPECT_NE(log.find("request FF FF 01 00"), std::string::npos) << log;
}

TEST_F(LiveViewTest, AClipOfThreeBlocksIsWhatTheUnitServedAndPlaysWhenOpened) {
    const fs::path sample = m_folder / "sample.raw";
    const fs::path served = m_folder / "served.bin";
    LiveUnit unit(m_folder,
                  {"--live", sample.string(), "--recording", sample.string(), "--disk-map",
                   "--served-blocks", served.string(), "--connect-reply", "01 00 00 41"});
    ASSERT_NE(unit.Port(), 0);
    fs::create_directories(root.path() / "c" / "clips");
    const fs::path clip = root.path() / "c" / "clips" / "evidence.60D";
    const fs::path shot = fs::path(MOR_TEST_OUTPUT_DIR) / "clip-playback-16.png";
    fs::remove(shot);
    // Connected, nothing playing: the clip starts at the block of the one image that
    // Start_Recording_60D asks for, the first of the unit's disk.
    const std::string record = std::string(kRegister) +
                               "size 740 620\n"
                               "create v Trevicon.Vidmora at 0 0 720 600\n"
                               "call v SetVideoStandard 0\n"
                               "put v Multi_Screen_Mode 2\n"
                               "call v Connect \"127.0.0.1\" | " +
                               std::to_string(unit.Port()) +
                               "\n"
                               "call v Open_Record_File_60D \"c:\\clips\\evidence.60D\" | False\n"
                               "call v Start_Recording_60D 3 | False\n";
    const std::string play = "call v Disconnect\n"
                             "call v OpenFile \"" +
                             clip.string() +
                             "\"\n"
                             "cells v\n"
                             "call v Play\n";
    const int reached = RunPhases(
        {{record,
          [&](ControlHostScript&) {
              return std::any_of(m_lines.begin(), m_lines.end(), [](const std::string& l) {
                  return l.starts_with("event v.RecordingStopped60D(");
              });
          }},
         {play,
          [&](ControlHostScript& runner) {
              return AllSixteenCellsShowPictures(m_lines, runner, shot);
          }}},
        "call v Stop_Play\n"
        "destroy v\n");
    ASSERT_GE(reached, 1) << "the clip did not stop\n" << Joined() << unit.Log().substr(0, 4000);

    // Three blocks, each reported, then the stop with all three.
    for (const char* line :
         {"v.Open_Record_File_60D(\"c:\\clips\\evidence.60D\", False) = 0",
          "v.Start_Recording_60D(3, False) = 0", "event v.RecordingStopped60D(3)"}) {
        EXPECT_TRUE(Heard(line)) << line << "\n" << Joined();
    }
    std::vector<std::string> blocks;
    for (const std::string& line : m_lines) {
        if (line.starts_with("event v.Recorded60DBlock(")) {
            blocks.push_back(line.substr(0, line.find(',', line.find(',') + 1)));
        }
    }
    EXPECT_EQ(blocks, (Lines{"event v.Recorded60DBlock(1, 3", "event v.Recorded60DBlock(2, 3",
                             "event v.Recorded60DBlock(3, 3"}))
        << Joined();
    EXPECT_EQ(Joined().find("RecordingError"), std::string::npos) << Joined();
    // The clip is, byte for byte, the blocks the unit served, the first three of its disk.
    std::error_code error;
    EXPECT_EQ(fs::file_size(clip, error), 3u * 2'097'152u);
    EXPECT_EQ(programrunner::RunProgram("/usr/bin/cmp", {clip.string(), served.string()},
                                        m_folder / "cmp.txt"),
              0)
        << ReadAll(m_folder / "cmp.txt");
    EXPECT_EQ(programrunner::RunProgram("/usr/bin/cmp", {clip.string(), sample.string()},
                                        m_folder / "cmp-sample.txt"),
              0)
        << ReadAll(m_folder / "cmp-sample.txt");

    // Opened, the clip plays: its three blocks, block 0 first, and every cell a picture.
    EXPECT_EQ(reached, 2) << "not every cell shows a picture; see " << shot << "\n" << Joined();
    EXPECT_TRUE(Heard("v.OpenFile(\"" + clip.string() + "\") = 0")) << Joined();
    EXPECT_TRUE(Heard("event v.New2MBBlockLoaded(0, 0, 2)")) << Joined();
}

// A recorder of kind 'P' that reports 32 cameras with its volume list shows cameras 17 to 32 in
// the paged layout of the second sixteen: the camera count chooses the page, as the 32-camera
// kinds' do, and every one of those cells fills with the unit's pictures.
TEST_F(LiveViewTest, AThirtyTwoCameraRecorderOfKindPShowsCameras17To32) {
    LiveUnit unit(m_folder,
                  {"--live", (m_folder / "sample.raw").string(), "--upper-cameras",
                   "--connect-reply", "01 00 00 50", "--reply",
                   "10/0=" + std::string(RECORDER_UNIT_FIXTURES) + "/recorder-p32/10-0.hex"});
    ASSERT_NE(unit.Port(), 0);
    const fs::path shot = fs::path(MOR_TEST_OUTPUT_DIR) / "live-view-17-32.png";
    fs::remove(shot);
    const int reached =
        RunPhases({{std::string(kRegister) +
                        "size 740 620\n"
                        "create v Trevicon.Vidmora at 0 0 720 600\n"
                        "call v SetVideoStandard 0\n"
                        "call v Connect \"127.0.0.1\" | " +
                        std::to_string(unit.Port()) + "\n",
                    [&](ControlHostScript&) {
                        return Heard("event v.GenericStringDataCommand(3, \"\", 80, 32, 0)");
                    }},
                   {"put v Multi_Screen_Mode 21\n"
                    "cells v\n"
                    "call v Enter_Live_Look_In_Mode\n"
                    "call v Play\n",
                    [&](ControlHostScript& runner) {
                        return AllSixteenCellsShowPictures(m_lines, runner, shot);
                    }}},
                  "destroy v\n");
    EXPECT_EQ(reached, 2) << "see " << shot << "\n" << Joined() << unit.Log().substr(0, 4000);
    std::vector<int> cameras;
    for (const CellRect& cell : CellsOf(m_lines)) {
        cameras.push_back(cell.camera);
    }
    std::vector<int> upper(16);
    std::iota(upper.begin(), upper.end(), 16);
    EXPECT_EQ(cameras, upper) << Joined();
}

// A click on a cell shows its camera alone and asks the unit for the full-screen quality that
// Custom 124 keeps beside the quality of the multi-screen views.
TEST_F(LiveViewTest, AClickOnACellAsksTheFullScreenQuality) {
    LiveUnit unit(m_folder,
                  {"--live", (m_folder / "sample.raw").string(), "--connect-reply", "01 00 00 41"});
    ASSERT_NE(unit.Port(), 0);
    // Quality 1 for the cells (code 3), 3 for one camera alone (code 1).
    const std::string multiScreenAsked = "request FF FF 01 05 00 00 00 01 03";
    const std::string fullScreenAsked = "request FF FF 01 05 00 00 00 01 01";
    bool clicked = false;
    const int reached = RunPhases(
        {{std::string(kRegister) + "size 740 620\ncreate v Trevicon.Vidmora at 0 0 720 600\n" +
              Connect(unit.Port()) + "call v Custom 124 | 1 | 3\ncells v\n",
          [&](ControlHostScript&) {
              return unit.Log().find(multiScreenAsked) != std::string::npos &&
                     unit.Log().find("request FF FF 01 00") != std::string::npos;
          }},
         {"echo click\n",
          [&](ControlHostScript&) {
              const std::vector<CellRect> cells = CellsOf(m_lines);
              if (!clicked && cells.size() == 16) {
                  clicked = ClickOnScreen(cells[5].screenX, cells[5].screenY);
              }
              return unit.Log().find(fullScreenAsked) != std::string::npos;
          }}},
        "destroy v\n");
    EXPECT_TRUE(clicked) << Joined();
    EXPECT_EQ(reached, 2) << Joined() << unit.Log().substr(0, 6000);
    // The cell's camera was chosen with the container told before and after.
    EXPECT_TRUE(Heard("event v.GenericCommand(19)")) << Joined();
    EXPECT_TRUE(Heard("event v.GenericCommand(17)")) << Joined();
    // The dome hears of the camera on the screen (0, then the cell's) only once the unit was
    // asked for live look-in.
    const std::string log = unit.Log();
    const size_t liveLookIn = log.find("request FF FF 00 02");
    const size_t firstDome = log.find("request FF FF 07 00");
    ASSERT_NE(liveLookIn, std::string::npos) << log.substr(0, 3000);
    ASSERT_NE(firstDome, std::string::npos) << log.substr(0, 3000);
    EXPECT_GT(firstDome, liveLookIn) << log.substr(0, 3000);
}

// The container's SLOW setting is its own: a mobile unit on a slow link stretches its own
// requests, and a recorder connected next still gets the FAST link the container chose, its
// disk map asked for.
TEST_F(LiveViewTest, AMobileUnitsSlowLinkLeavesTheContainersFastSettingToTheNextUnit) {
    const fs::path mobileFolder = m_folder / "mobile";
    const fs::path recorderFolder = m_folder / "recorder";
    fs::create_directories(mobileFolder);
    fs::create_directories(recorderFolder);
    const std::string sample = (m_folder / "sample.raw").string();
    // '@' whose reply sets the slow-link bit (bit 4 of byte 1).
    LiveUnit mobile(mobileFolder,
                    {"--live", sample, "--connect-reply", "01 10 00 40", "--reply",
                     "5/1=" + std::string(RECORDER_UNIT_FIXTURES) + "/mobile/5-1.hex"});
    LiveUnit recorder(recorderFolder, {"--live", sample, "--recording", sample, "--disk-map",
                                       "--connect-reply", "01 00 00 41"});
    ASSERT_NE(mobile.Port(), 0);
    ASSERT_NE(recorder.Port(), 0);
    // The call's database goes to c:\data.
    (void)DataFolder();
    const int reached = RunPhases(
        {{std::string(kRegister) +
              "create v Trevicon.Vidmora at 0 0 720 600\n"
              "call v CustomWithString 0 | 0 | 0 | \"c:\\data\"\n"
              "call v Custom 111 | 0 | 0\n"
              "call v Custom 125 | 1 | 0\n" +
              Connect(mobile.Port()),
          [&](ControlHostScript&) {
              // The mobile unit's image requests carry its slow-link mark (7).
              return mobile.Log().find("request FF FF 01 00 00 00 00 03") != std::string::npos;
          }},
         {"call v Disconnect\n"
          "call v CustomWithString 141 | 0 | 0 | \"127.0.0.1\"\n"
          "call v Connect \"\" | " +
              std::to_string(recorder.Port()) + "\ncall v Play\n",
          [&](ControlHostScript&) {
              return recorder.Log().find("request FF FF 00 00") != std::string::npos;
          }}},
        "destroy v\n");
    EXPECT_EQ(reached, 2) << Joined() << "mobile:\n"
                          << mobile.Log().substr(0, 3000) << "recorder:\n"
                          << recorder.Log().substr(0, 3000);
    const std::string log = mobile.Log();
    const size_t request = log.find("request FF FF 01 00 00 00 00 03");
    ASSERT_NE(request, std::string::npos) << log;
    EXPECT_EQ(log.substr(request + 38, 2), "07") << log.substr(request, 60);
}

// A disk chosen on one recorder of several disks is not asked of the next: the connection
// reply of a unit that addresses disks starts it at disk 0.
TEST_F(LiveViewTest, TheNextRecorderOfSeveralDisksStartsAtItsFirstDisk) {
    const fs::path firstFolder = m_folder / "first";
    const fs::path nextFolder = m_folder / "next";
    fs::create_directories(firstFolder);
    fs::create_directories(nextFolder);
    const std::string sample = (m_folder / "sample.raw").string();
    const std::string volumes = std::string(RECORDER_UNIT_FIXTURES) + "/recorder-p32/10-0.hex";
    const std::vector<std::string> options{"--live",      sample,    "--connect-reply",
                                           "01 00 00 50", "--reply", "10/0=" + volumes};
    LiveUnit first(firstFolder, options);
    LiveUnit next(nextFolder, options);
    ASSERT_NE(first.Port(), 0);
    ASSERT_NE(next.Port(), 0);
    const std::string secondDiskMap = "request FF FF 0A 04 00 00 00 01 01";
    const std::string firstDiskMap = "request FF FF 0A 04 00 00 00 01 00";
    const int reached = RunPhases(
        {{std::string(kRegister) +
              "create v Trevicon.Vidmora at 0 0 720 600\n"
              "call v Custom 125 | 1 | 0\n"
              "call v Connect \"127.0.0.1\" | " +
              std::to_string(first.Port()) + "\n",
          [&](ControlHostScript&) {
              return first.Log().find("request FF FF 0A 00") != std::string::npos;
          }},
         {"wait 500\ncall v Custom 1003 | 1 | 0\ncall v Play\n",
          [&](ControlHostScript&) { return first.Log().find(secondDiskMap) != std::string::npos; }},
         {"call v Disconnect\n"
          "call v CustomWithString 141 | 0 | 0 | \"127.0.0.1\"\n"
          "call v Connect \"\" | " +
              std::to_string(next.Port()) + "\ncall v Play\n",
          [&](ControlHostScript&) {
              return next.Log().find("request FF FF 0A 04") != std::string::npos;
          }}},
        "destroy v\n");
    EXPECT_EQ(reached, 3) << Joined() << "first:\n"
                          << first.Log().substr(0, 3000) << "next:\n"
                          << next.Log().substr(0, 3000);
    EXPECT_NE(next.Log().find(firstDiskMap), std::string::npos) << next.Log().substr(0, 3000);
    EXPECT_EQ(next.Log().find(secondDiskMap), std::string::npos) << next.Log().substr(0, 3000);
}

// A recording taken from a recorder and played back: the control records the unit's live
// pictures into a recorder's database through the record-database command, closes it, and a
// second control opens the file and plays it. The rows hold what the unit served: every camera,
// times in arrival order, pictures that decode into the cells again.
TEST_F(LiveViewTest, ALiveRecordingIntoARecordersDatabasePlaysBack) {
    LiveUnit unit(m_folder,
                  {"--live", (m_folder / "sample.raw").string(), "--connect-reply", "01 00 00 41"});
    ASSERT_NE(unit.Port(), 0);
    const fs::path rdb = m_folder / "evidence.rdb";
    const fs::path liveShot = fs::path(MOR_TEST_OUTPUT_DIR) / "live-recorded.png";
    const fs::path playShot = fs::path(MOR_TEST_OUTPUT_DIR) / "recording-played.png";
    fs::remove(liveShot);
    fs::remove(playShot);
    auto sawLine = [&](const std::string& expected) {
        return std::find(m_lines.begin(), m_lines.end(), expected) != m_lines.end();
    };

    // Recording until every cell has shown a picture, and a little more.
    const bool recorded = RunUntil(
        "size 740 620\n"
        "create v Trevicon.Vidmora at 0 0 720 600\n"
        "cells v\n"
        "call v CustomWithString 129 | 0 | 0 | \"" +
            rdb.string() +
            "\"\n"
            "call v CustomWithString 129 | 1 | 0 | \"\"\n" +
            Connect(unit.Port()),
        [&](ControlHostScript& runner) {
            return AllSixteenCellsShowPictures(m_lines, runner, liveShot);
        },
        "wait 1000\n"
        "call v CustomWithString 129 | 2 | 0 | \"\"\n"
        "destroy v\n");
    ASSERT_TRUE(recorded) << Joined() << unit.Log().substr(0, 4000);
    EXPECT_TRUE(sawLine("event v.GenericStringCommand(1, \"\")")) << Joined();
    EXPECT_TRUE(sawLine("event v.GenericStringCommand(2, \"\")")) << Joined();
    ASSERT_TRUE(fs::exists(rdb));

    // The rows as the database engine's own tool reads them: the order they were added in.
    const fs::path rowsText = m_folder / "rows.txt";
    ASSERT_EQ(programrunner::RunProgram("/usr/bin/sqlite3",
                                        {"-readonly", "-separator", " ", rdb.string(),
                                         "SELECT \"Camera Number\", \"Time\", "
                                         "length(\"Image Data\") FROM RecordStream ORDER BY rowid"},
                                        rowsText),
              0)
        << ReadAll(rowsText);
    std::istringstream rows(ReadAll(rowsText));
    std::set<int> cameras;
    int64_t camera = 0, time = 0, bytes = 0, lastTime = -1, earliest = -1, count = 0;
    while (rows >> camera >> time >> bytes) {
        ++count;
        EXPECT_TRUE(camera >= 0 && camera < 16) << "row " << count << ": camera " << camera;
        // The unit serves its file round and round: time goes back only to the file's start.
        EXPECT_TRUE(time >= lastTime || time <= earliest)
            << "row " << count << " is older than the row before it: " << time << " after "
            << lastTime << ", the file starting at " << earliest;
        earliest = earliest < 0 ? time : std::min(earliest, time);
        EXPECT_GT(bytes, 0) << "row " << count << " has no picture";
        cameras.insert(int(camera));
        lastTime = time;
    }
    EXPECT_GE(count, 16) << ReadAll(rowsText);
    EXPECT_EQ(cameras.size(), 16u) << ReadAll(rowsText);
    // The unit's camera titles went in as a title row, and the pictures point at it.
    const fs::path titlesText = m_folder / "titles.txt";
    ASSERT_EQ(programrunner::RunProgram(
                  "/usr/bin/sqlite3",
                  {"-readonly", "-separator", " ", rdb.string(),
                   "SELECT count(*), sum(instr(\"Camera Title Data\", CAST('CAM 16' AS BLOB)) > 0) "
                   "FROM \"Camera Titles\"; SELECT count(*) FROM RecordStream WHERE "
                   "\"Camera Titles Index\" IN (SELECT \"Index\" FROM \"Camera Titles\")"},
                  titlesText),
              0)
        << ReadAll(titlesText);
    std::istringstream titles(ReadAll(titlesText));
    int64_t titleRows = 0, titledWithCam16 = 0, rowsWithTitles = 0;
    titles >> titleRows >> titledWithCam16 >> rowsWithTitles;
    EXPECT_GE(titleRows, 1) << ReadAll(titlesText);
    EXPECT_GE(titledWithCam16, 1) << ReadAll(titlesText);
    EXPECT_GT(rowsWithTitles, 0) << ReadAll(titlesText);

    // Played back by a control of its own: the file opens as a recorder's database and its
    // pictures decode into every cell.
    m_lines.clear();
    const bool played = RunUntil(
        "size 740 620\n"
        "create w Trevicon.Vidmora at 0 0 720 600\n"
        "cells w\n"
        "call w SetVideoStandard 0\n"
        "put w Multi_Screen_Mode 2\n"
        "call w OpenFile \"" +
            rdb.string() +
            "\"\n"
            "call w Play\n",
        [&](ControlHostScript& runner) {
            return AllSixteenCellsShowPictures(m_lines, runner, playShot);
        },
        "call w Stop_Play\n"
        "destroy w\n");
    EXPECT_TRUE(sawLine("w.OpenFile(\"" + rdb.string() + "\") = 0")) << Joined();
    EXPECT_TRUE(sawLine("event w.GenericStringDataCommand(15, \"\", 1, 0, 0)")) << Joined();
    EXPECT_TRUE(played) << "not every cell shows a recorded picture; see " << playShot << "\n"
                        << Joined();
}

// The rows of a mobile unit's recording database as the sqlite3 tool reads them, a line each:
// the "Camera Number", a space, the hex of the column asked for.
std::vector<std::pair<int, std::string>> RowsOf(const fs::path& rqb, const std::string& column,
                                                const fs::path& scratch) {
    std::vector<std::pair<int, std::string>> rows;
    if (programrunner::RunProgram(
            "/usr/bin/sqlite3",
            {"-readonly", "-separator", " ", rqb.string(),
             "SELECT \"Camera Number\", hex(" + column + ") FROM RecordStream ORDER BY ID"},
            scratch) != 0) {
        ADD_FAILURE() << ReadAll(scratch);
        return rows;
    }
    std::istringstream in(ReadAll(scratch));
    int camera = 0;
    std::string hex;
    while (in >> camera >> hex) {
        rows.emplace_back(camera, hex);
    }
    return rows;
}

std::string HexOf(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char c : bytes) {
        hex += kDigits[uint8_t(c) >> 4];
        hex += kDigits[uint8_t(c) & 15];
    }
    return hex;
}

// A field as the unit sends it, in hex, turned into the form the databases keep: the bytes of
// each 32-bit word reversed.
std::string StoredFormOf(const std::string& wireHex) {
    std::string stored;
    for (size_t word = 0; word + 8 <= wireHex.size(); word += 8) {
        for (int byte = 3; byte >= 0; --byte) {
            stored += wireHex.substr(word + size_t(byte) * 2, 2);
        }
    }
    return stored;
}

// A mobile unit's call recorded as it happens: the control connects to tools/recorder-unit as
// an '@' unit with AutoRecord 1 (the default), so the link makes the call's database and fills it
// with the pictures and sound the unit serves; tearing the control down closes it. The file then
// opens as a mobile unit's recording and plays with its sound.
TEST_F(LiveViewTest, AMobileUnitsCallIsRecordedIntoItsDatabaseAndPlaysBackWithItsSound) {
    const fs::path servedAudio = m_folder / "served.ul";
    const fs::path servedFields = m_folder / "served-fields.txt";
    LiveUnit unit(m_folder, {"--live", (m_folder / "sample.raw").string(), "--served-audio",
                             servedAudio.string(), "--served-fields", servedFields.string(),
                             "--connect-reply", "01 00 00 40"});
    ASSERT_NE(unit.Port(), 0);
    auto linesIn = [](const fs::path& file) {
        const std::string text = ReadAll(file);
        return size_t(std::count(text.begin(), text.end(), '\n'));
    };
    // Recording until the unit has served twenty pictures and sound alone (111/0) at least once.
    // The settings come from c:\data, where the call's database goes too.
    const fs::path data = DataFolder();
    const bool served = RunUntil(
        "create v Trevicon.Vidmora at 0 0 720 600\n"
        "call v CustomWithString 0 | 0 | 0 | \"c:\\data\"\n"
        "call v Custom 111 | 0 | 0\n" +
            Connect(unit.Port()),
        [&](ControlHostScript&) {
            return linesIn(servedFields) >= 20 &&
                   unit.Log().find("request FF FF 0B 00") != std::string::npos;
        },
        "wait 500\n"
        "destroy v\n");
    ASSERT_TRUE(served) << Joined() << unit.Log().substr(0, 4000);

    const fs::path rqb = data / "rq9.rqb";
    ASSERT_TRUE(fs::exists(rqb)) << Joined();
    const fs::path scratch = m_folder / "sqlite.txt";
    ASSERT_EQ(programrunner::RunProgram("/usr/bin/sqlite3",
                                        {"-readonly", rqb.string(),
                                         "PRAGMA integrity_check; SELECT value FROM "
                                         "_dao_properties WHERE name = 'Video Format'; "
                                         "SELECT count(*) FROM \"Camera Titles\" WHERE "
                                         "instr(\"Camera Title Data\", CAST('CAM 16' AS BLOB)); "
                                         "SELECT count(*) FROM RecordStream WHERE "
                                         "\"Camera Titles Index\" NOT IN "
                                         "(SELECT \"Index\" FROM \"Camera Titles\")"},
                                        scratch),
              0)
        << ReadAll(scratch);
    // Whole, "Video Format" set once by the first row with sound, the unit's titles stored and
    // every row pointing at them.
    EXPECT_EQ(ReadAll(scratch), "ok\n1\n1\n0\n");

    // Every picture row holds, byte for byte, a field the unit served, in the order served.
    std::vector<std::pair<int, std::string>> fields;
    {
        std::istringstream in(ReadAll(servedFields));
        int camera = 0;
        std::string hex;
        while (in >> camera >> hex) {
            fields.emplace_back(camera, StoredFormOf(hex));
        }
    }
    const auto images = RowsOf(rqb, "\"Image Data\"", scratch);
    size_t next = 0, pictures = 0, sounds = 0;
    for (const auto& [camera, hex] : images) {
        if (camera == 99) {
            ++sounds;
            EXPECT_EQ(hex, "00") << "a sound row carries a picture";
            continue;
        }
        while (next < fields.size() && fields[next] != std::pair(camera, hex)) {
            ++next;
        }
        ASSERT_LT(next, fields.size())
            << "picture row " << pictures + sounds + 1 << " (camera " << camera
            << ") is no field the unit served after the row before it";
        ++next;
        ++pictures;
    }
    EXPECT_GE(pictures, 16u);
    EXPECT_GE(sounds, 1u);

    // Each camera-99 row carries a piece of the sound the unit served, as sox decodes it, in the
    // order served.
    if (!fs::exists(kSox)) {
        GTEST_SKIP() << "sox is not installed (scripts/install-deps.sh installs it)";
    }
    const std::string servedHex = HexOf(SoxDecoded(servedAudio));
    ASSERT_FALSE(servedHex.empty());
    const auto sound = RowsOf(rqb, "AudioData", scratch);
    size_t at = 0;
    for (const auto& [camera, hex] : sound) {
        if (camera != 99) {
            continue;
        }
        ASSERT_GT(hex.size(), 2u) << "a sound row without sound";
        size_t found = servedHex.find(hex, at);
        while (found != std::string::npos && found % 2 != 0) {
            found = servedHex.find(hex, found + 1);
        }
        ASSERT_NE(found, std::string::npos) << "a sound row holds sound the unit did not serve";
        at = found + hex.size();
    }

    // Opened, the file is a mobile unit's recording: its image log, then play with sound. What
    // reaches the wave file is the rows' sound, whole rows in the rows' order.
    std::vector<std::string> rowSound;
    for (const auto& [camera, hex] : sound) {
        if (hex.size() > 2) {
            rowSound.push_back(hex);
        }
    }
    ASSERT_FALSE(rowSound.empty());
    m_lines.clear();
    const fs::path wave = m_folder / "played.wav";
    setenv("MOR_WAVE_OUT", ("wav:" + wave.string()).c_str(), 1);
    const fs::path part = wave.string() + ".part";
    const bool played = RunUntil(
        "size 740 620\n"
        "create w Trevicon.Vidmora at 0 0 720 600\n"
        "call w OpenFile \"" +
            rqb.string() +
            "\"\n"
            "call w Play\n",
        [&](ControlHostScript&) {
            std::error_code error;
            return fs::file_size(part, error) >= 44 + 16'000 && !error;
        },
        "call w Stop_Play\n"
        "destroy w\n");
    unsetenv("MOR_WAVE_OUT");
    EXPECT_TRUE(Heard("w.OpenFile(\"" + rqb.string() + "\") = 0")) << Joined();
    EXPECT_TRUE(Heard("event w.GenericStringDataCommand(15, \"\", 0, 0, 0)")) << Joined();
    ASSERT_TRUE(played) << "no sound played\n" << Joined();
    const std::string playedHex = HexOf(ReadAll(wave).substr(44));
    // The rows' sound, round and round as play wraps at the end; a row whose sound found the
    // buffers full is passed over whole.
    size_t pos = 0, row = 0, passedOver = 0;
    while (pos < playedHex.size() && passedOver < rowSound.size()) {
        const std::string& piece = rowSound[row % rowSound.size()];
        if (playedHex.compare(pos, piece.size(), piece) == 0 ||
            (pos + piece.size() > playedHex.size() &&
             piece.compare(0, playedHex.size() - pos, playedHex, pos) == 0)) {
            pos += piece.size();
            passedOver = 0;
        } else {
            ++passedOver;
        }
        ++row;
    }
    EXPECT_GE(pos, playedHex.size())
        << "the wave file's sound differs from the rows' at byte " << pos / 2;
}

} // namespace
