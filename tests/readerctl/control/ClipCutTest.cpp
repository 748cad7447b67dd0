// A clip cut short, through the control made by its class factory against tools/recorder-unit as
// a process of its own: whatever ends it (the recorder closing or resetting its link halfway
// through a block, the recorder killed, the container disconnecting or destroying the control),
// the clip's file holds exactly the whole blocks that came, byte for byte as the recording the
// recorder serves holds them, and the container, unless it destroyed the control, hears the
// clip's end with their count. A clip cut before its first block leaves its name as it was. The
// export window says the same of a download cut short.

#include "readerctl/control/LiveUnit.h"
#include "readerctl/control/ScriptedControlTest.h"

#include "platform/afx/ScriptedPrompts.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using readerctltest::LiveUnit;
using readerctltest::ReadAll;

constexpr size_t kBlockBytes = 2'097'152;
constexpr const char* kRegister =
    "register {6C2ADAE4-205D-4C79-A9EC-7A0B02F042A7} Trevicon.Vidmora Trevicon.dll\n";
constexpr const char* kBlockRequest = "1/103"; // a recorder of kind 'A' asks a block so
// The name the container gives, and where it lies under the drive root.
constexpr const char* kClipName = "c:\\clips\\nuit \u00E9.60D";
constexpr const char* kStopped = "event v.RecordingStopped60D(";

// The first `count` blocks of a recording, read from its file.
std::string FirstBlocks(const fs::path& recording, size_t count) {
    std::string bytes(count * kBlockBytes, '\0');
    std::ifstream in(recording, std::ios::binary);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

class ClipCutTest : public readerctltest::ScriptedControlTest {
protected:
    void SetUp() override {
        readerctltest::ScriptedControlTest::SetUp();
        fs::create_directories(Clips());
        ASSERT_EQ(Run(kRegister), 0);
    }
    fs::path Clips() const { return root.path() / "c" / "clips"; }
    fs::path ClipFile() const { return Clips() / "nuit \u00E9.60D"; }
    // A unit serving the sample recording as its disk, misbehaving as asked.
    std::unique_ptr<LiveUnit> StartUnit(const fs::path& folder, const Lines& misbehaviour) {
        const std::string sample = readerctltest::WriteSampleRecording(folder).string();
        Lines options{"--live",          sample,       "--recording", sample, "--disk-map",
                      "--connect-reply", "01 00 00 41"};
        options.insert(options.end(), misbehaviour.begin(), misbehaviour.end());
        return std::make_unique<LiveUnit>(folder, options);
    }
    // A control linked to the unit records a clip of the first three blocks of its disk (the
    // block of the one picture Start_Recording_60D asks for, nothing playing).
    void StartClip(int port, bool overwrite = false) {
        ASSERT_EQ(Run("create v Trevicon.Vidmora at 0 0 720 600\n"
                      "call v Connect \"127.0.0.1\" | " +
                      std::to_string(port) + "\ncall v Open_Record_File_60D \"" + kClipName +
                      "\" | " + (overwrite ? "True" : "False") +
                      "\ncall v Start_Recording_60D 3 | False\n"),
                  0)
            << Joined();
        ASSERT_TRUE(Heard(std::string("v.Start_Recording_60D(3, False) = 0"))) << Joined();
    }
    Lines Starting(const std::string& head) const {
        Lines found;
        std::copy_if(m_lines.begin(), m_lines.end(), std::back_inserter(found),
                     [&](const std::string& line) { return line.starts_with(head); });
        return found;
    }
    // The blocks the container was told of: "event v.Recorded60DBlock(N, TOTAL".
    Lines BlocksTold() const {
        Lines told;
        for (const std::string& line : Starting("event v.Recorded60DBlock(")) {
            told.push_back(line.substr(0, line.find(',', line.find(',') + 1)));
        }
        return told;
    }
    static QWidget* Window(const std::string& title) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->windowTitle().toStdString() == title) {
                return widget;
            }
        }
        return nullptr;
    }
    // The screen rectangle the host prints for a control of a window.
    QRect ControlOnScreen(const std::string& window, const std::string& name) {
        const Lines kept = m_lines;
        m_runner->RunLine("controls " + window);
        QRect found;
        for (size_t i = kept.size(); i < m_lines.size(); ++i) {
            std::istringstream in(m_lines[i]);
            std::string word, control;
            int x = 0, y = 0, w = 0, h = 0;
            if (in >> word >> control >> x >> y >> w >> h && word == "control" && control == name) {
                found = QRect(x, y, w, h);
            }
        }
        m_lines = kept;
        return found;
    }
    // The texts the window shows, as the host prints them ("row TEXT").
    Lines Rows(const std::string& window) {
        const Lines kept = m_lines;
        m_runner->RunLine("rows " + window);
        Lines rows;
        for (size_t i = kept.size(); i < m_lines.size(); ++i) {
            if (m_lines[i].starts_with("row ")) {
                rows.push_back(m_lines[i].substr(4));
            }
        }
        m_lines = kept;
        return rows;
    }
    void Click(const std::string& window, const std::string& control) {
        const QPoint at = ControlOnScreen(window, control).center();
        if (QWidget* target = QApplication::widgetAt(at)) {
            QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFromGlobal(at));
        }
    }
    // The left button pressed at the left end of `area`, moved to its right end and let go.
    static void DragOver(const QRect& area) {
        const QPoint from(area.left() + 2, area.top() + area.height() / 2);
        const QPoint to(area.right() - 2, from.y());
        QWidget* target = QApplication::widgetAt(from);
        ASSERT_NE(target, nullptr);
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, target->mapFromGlobal(from));
        QMouseEvent move(QEvent::MouseMove, QPointF(target->mapFromGlobal(to)), QPointF(to),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, target->mapFromGlobal(to));
    }
    Lines NamesInClips() const {
        Lines names;
        for (const auto& entry : fs::directory_iterator(Clips())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
};

struct CutCase {
    const char* name;
    Lines misbehaviour;
    // What cuts the clip once its first block is told; none: the unit cuts it itself.
    std::function<void(LiveUnit&)> cut;
    // The container hears the end: one that destroys the control has stopped listening first.
    bool heard = true;
};

TEST_F(ClipCutTest, ACutAfterABlockLeavesTheWholeBlocksAndTellsTheEnd) {
    // A unit that holds each block 6 s gives the cut time to come between two blocks; on a
    // loaded machine the second may still come first, and then it is kept too.
    const Lines slow{"--delay", std::string(kBlockRequest) + "=6000"};
    const CutCase cases[] = {
        {"the recorder closes its link halfway through the second block",
         {"--close-on", kBlockRequest, "--cut-after", "1"},
         nullptr},
        {"the recorder resets its link halfway through the second block",
         {"--reset-on", kBlockRequest, "--cut-after", "1"},
         nullptr},
        {"the recorder is killed", slow, [](LiveUnit& unit) { unit.Kill(); }},
        {"the container disconnects", slow,
         [this](LiveUnit&) { EXPECT_EQ(Run("call v Disconnect\n"), 0); }},
        {"the container destroys the control", slow,
         [this](LiveUnit&) { EXPECT_EQ(Run("destroy v\n"), 0); }, false},
    };
    int n = 0;
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_lines.clear();
        fs::remove(ClipFile());
        const fs::path folder = root.path() / ("unit" + std::to_string(++n));
        std::unique_ptr<LiveUnit> unit = StartUnit(folder, c.misbehaviour);
        ASSERT_NE(unit->Port(), 0);
        StartClip(unit->Port());
        if (c.cut) {
            ASSERT_TRUE(WaitFor([&] { return HeardStart("event v.Recorded60DBlock(1, 3,"); }))
                << Joined() << unit->Log().substr(0, 4000);
            c.cut(*unit);
        }
        if (c.heard) {
            ASSERT_TRUE(WaitFor([&] { return HeardStart(kStopped); }))
                << Joined() << unit->Log().substr(0, 4000);
        }
        const Lines told = BlocksTold();
        const size_t blocks = told.size();
        if (c.cut) {
            EXPECT_TRUE(blocks == 1 || blocks == 2) << Joined();
        } else {
            EXPECT_EQ(blocks, 1u) << Joined();
        }
        for (size_t i = 0; i < blocks; ++i) {
            EXPECT_EQ(told[i], "event v.Recorded60DBlock(" + std::to_string(i + 1) + ", 3");
        }
        EXPECT_EQ(Starting(kStopped),
                  c.heard ? Lines{kStopped + std::to_string(blocks) + ")"} : Lines{})
            << Joined();
        // The blocks told, as the recording holds them; nothing of the block that was cut, and
        // no temporary file beside them.
        const std::string clip = ReadAll(ClipFile());
        EXPECT_EQ(clip.size(), blocks * kBlockBytes);
        EXPECT_TRUE(clip == FirstBlocks(folder / "sample.raw", blocks))
            << "not the recording's blocks";
        EXPECT_EQ(NamesInClips(), Lines{"nuit \u00E9.60D"});
        if (c.cut == nullptr) {
            EXPECT_TRUE(HeardStart("event v.GenericCommand(11)")) << Joined();
        }
        Run("destroy v\n");
    }
}

// Cut before its first block, the clip leaves the name as Open_Record_File_60D left it: the
// empty file it made, or the old one byte for byte; the container still hears the end, with no
// block.
TEST_F(ClipCutTest, ACutBeforeAnyBlockLeavesTheNameAsItWas) {
    const char* const olds[] = {nullptr, "an older clip"};
    int n = 0;
    for (const char* old : olds) {
        SCOPED_TRACE(old ? "an old file" : "no old file");
        m_lines.clear();
        fs::remove(ClipFile());
        if (old) {
            std::ofstream(ClipFile(), std::ios::binary) << old;
        }
        const fs::path folder = root.path() / ("unit" + std::to_string(++n));
        std::unique_ptr<LiveUnit> unit = StartUnit(folder, {"--close-on", kBlockRequest});
        ASSERT_NE(unit->Port(), 0);
        StartClip(unit->Port(), true);
        ASSERT_TRUE(WaitFor([&] { return HeardStart(kStopped); }))
            << Joined() << unit->Log().substr(0, 4000);
        EXPECT_EQ(Starting(kStopped), Lines{"event v.RecordingStopped60D(0)"}) << Joined();
        EXPECT_TRUE(BlocksTold().empty()) << Joined();
        EXPECT_NE(unit->Log().find("request FF FF 01 67"), std::string::npos) << unit->Log();
        if (old) {
            EXPECT_EQ(NamesInClips(), Lines{"nuit \u00E9.60D"});
            EXPECT_EQ(ReadAll(ClipFile()), old);
        } else {
            EXPECT_EQ(NamesInClips(), Lines{"nuit \u00E9.60D"});
            EXPECT_TRUE(fs::is_regular_file(ClipFile()));
            EXPECT_EQ(ReadAll(ClipFile()), "");
        }
        Run("destroy v\n");
    }
}

// The export window "Save an Image Sequence" over the same recorder: the operator selects the
// disk view's whole span and saves it; the recorder goes halfway through the second block. The
// window says the link ended and how much it kept, and the file holds the first block whole.
TEST_F(ClipCutTest, TheExportWindowSaysTheLinkEndedAndKeepsItsWholeBlocks) {
    const fs::path folder = root.path() / "unit";
    std::unique_ptr<LiveUnit> unit =
        StartUnit(folder, {"--close-on", kBlockRequest, "--cut-after", "1"});
    ASSERT_NE(unit->Port(), 0);
    ASSERT_EQ(Run("size 740 620\n"
                  "create v Trevicon.Vidmora at 0 0 720 600\n"
                  "call v Connect \"127.0.0.1\" | " +
                  std::to_string(unit->Port()) +
                  "\ncall v Custom 125 | 1 | 0\n"
                  "call v Enter_Playback_Mode\n"),
              0)
        << Joined();
    ASSERT_TRUE(WaitFor([&] { return Heard("event v.New2MBBlockLoaded(0, 0, 2)"); }))
        << Joined() << unit->Log().substr(0, 4000);
    ASSERT_EQ(Run("call v Custom 151 | 0 | 0\n"), 0);
    ASSERT_TRUE(WaitFor([] { return Window("Disk Analysis") != nullptr; })) << Joined();
    const QRect bars = ControlOnScreen("Disk Analysis", "picContainer");
    ASSERT_FALSE(bars.isEmpty()) << Joined();

    // The operator's part, while the window's own loop runs: "Save file [..MB]" in the menu, the
    // Save button, then, once the window has told how the download ended, its button again.
    // Made once the window is up: until then the menu is the operator's, not a script's.
    std::optional<mor::afx::ScriptedPrompts> prompts;
    std::string menuItem;
    bool saveClicked = false;
    std::string ended;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    QTimer operatorHand;
    operatorHand.setInterval(20);
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            menu && menu->isVisible() && menuItem.empty()) {
            for (QAction* action : menu->actions()) {
                if (action->text().startsWith("Save file")) {
                    menuItem = action->text().toStdString();
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            }
            QTest::keyClick(menu, Qt::Key_Escape);
            return;
        }
        if (Window("Save an Image Sequence") == nullptr) {
            return;
        }
        if (!saveClicked) {
            saveClicked = true;
            prompts.emplace();
            // The dialog answers in the system's code page.
            prompts->AnswerFileDialog("c:\\clips\\export \xE9.60D");
            Click("Save an Image Sequence", "cmdSave");
            return;
        }
        for (const std::string& row : Rows("Save an Image Sequence")) {
            if (row.starts_with("The link to the unit ended")) {
                ended = row;
            }
        }
        if (!ended.empty() || std::chrono::steady_clock::now() > deadline) {
            Click("Save an Image Sequence", "cmdCancel");
        }
    });
    operatorHand.start();
    // A drag over the whole span of bars; the menu comes up where the button goes up.
    DragOver(bars);
    ASSERT_TRUE(WaitFor([&] { return saveClicked && Window("Save an Image Sequence") == nullptr; }))
        << "the export window did not close\n"
        << Joined();
    operatorHand.stop();

    ASSERT_TRUE(menuItem.starts_with("Save file [")) << "no Save item in the menu";
    // At least two blocks selected, so that the cut falls inside the download.
    EXPECT_NE(menuItem, "Save file [2MB]");
    const std::string selected = menuItem.substr(11, menuItem.size() - 12);
    EXPECT_EQ(ended, "The link to the unit ended: 2MB of " + selected + " saved") << Joined();
    const fs::path file = Clips() / "export \u00E9.60D";
    const std::string saved = ReadAll(file);
    EXPECT_EQ(saved.size(), kBlockBytes);
    EXPECT_TRUE(saved == FirstBlocks(folder / "sample.raw", 1)) << "not the recording's block";
    EXPECT_EQ(NamesInClips(), Lines{"export \u00E9.60D"});
    EXPECT_EQ(unit->Log().find("request FF FF 01 67") != std::string::npos, true) << unit->Log();
}

} // namespace
