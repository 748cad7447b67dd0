// The running console's recorder window around the video reader control from its library,
// against tools/recorder-unit as a process of its own serving a recording live, when the
// recorder goes: killed, its link reset, its link closed. Each time the window says so in the
// pictures' place with the control's own text, its Play button is released, and the log file
// names the recorder with the long log off; the window connects anew, closed and opened again
// (a new recorder on the same address) or by a click on the recorder. A recorder that goes
// silent with its link open is told gone the same way, 30 s after the pictures it left
// unanswered.

#include "app/AppTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "console/dialogs/recorders/CRecorderLinkDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/mapview/CLocatorView.h"
#include "console/site/CPlan.h"
#include "console/site/CVorn.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Guid.h"
#include "support/LoopbackAddress.h"
#include "support/ProgramRunner.h"
#include "support/UnitProcess.h"

#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace mor::app::test {
namespace {

constexpr QPoint kGroundFloorLink{300, 154};
constexpr QPoint kRecorder{350, 370};
constexpr UINT kPlayButton = 1040;
constexpr const char* kImageRequest = " request FF FF 01 ";
constexpr const char* kConnectionRequest = " request FF FF 05 00";
constexpr const char* kClosedByServer = "Connection Closed by Server!";
constexpr const char* kReset = "The connection is reset by remote side";
constexpr const char* kSilent = "The unit has not answered for 30 seconds";

class RecorderGone : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        const auto clsid = mor::com::ParseGuid(C_Vidmora::kClassId);
        ASSERT_TRUE(clsid);
        ASSERT_TRUE(mor::com::ClassRegistry::RegisterServer(clsid.value(), "Trevicon.Vidmora",
                                                            "Trevicon.dll"));
        const auto recording = folder() / "recording";
        const int made = programrunner::RunProgram(
            SAMPLE_RECORDING_PATH, {"--folder", recording.string(), "--cameras", "4"},
            folder() / "sample.txt");
        ASSERT_EQ(made, 0);
        m_raw = (recording / "sample.raw").string();
        // A line the operator depends on is written with the long log off too.
        WriteProfile("datafile", "fullogfile", "No");
        ASSERT_NO_FATAL_FAILURE(StartAsOperatorWithoutPort());
        view = app->MapView();
        ASSERT_NE(view, nullptr);
        // The sample's recorder on an address of this test's own: the units' port is fixed.
        app->SiteDocument()->m_Recorders.front()->m_String3 = address;
        Click(kGroundFloorLink);
        ASSERT_EQ(app->SiteDocument()->m_pCurrentMap->m_String2, "Ground Floor");
    }
    void TearDown() override {
        unit.reset();
        AppTest::TearDown();
    }

    void StartUnit() {
        unit = std::make_unique<unitprocess::UnitProcess>(
            std::vector<std::string>{RECORDER_UNIT_PATH, "--listen", address + ":1024",
                                     "--no-discovery", "--connect-reply", "01 00 00 41", "--live",
                                     m_raw},
            [] { QCoreApplication::processEvents(); });
        ASSERT_TRUE(unit->WaitForListening());
    }
    void Click(QPoint at) {
        QWidget* widget = mor::afx::WindowWidget(view);
        QTest::mousePress(widget, Qt::LeftButton, {}, at);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    }
    CRecorderLinkDlg* Window() const {
        return view->m_RecorderWnds.empty() ? nullptr : view->m_RecorderWnds.front().get();
    }
    // Connected and playing: the recorder is asked for pictures again, after the `before` image
    // requests of its life so far.
    void ExpectPlaying(size_t before) {
        CRecorderLinkDlg* window = Window();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->IsConnected()) << Texts();
        EXPECT_FALSE(window->IsLinkLost());
        EXPECT_TRUE(window->m_Vidmora.IsWindowVisible());
        EXPECT_FALSE(window->GetDlgItem(CRecorderLinkDlg::IDC_NO_CONTROL)->IsWindowVisible());
        EXPECT_TRUE(window->Button(kPlayButton).IsPressed());
        ASSERT_TRUE(unit->WaitForLine(kImageRequest, before + 1));
    }
    size_t ImageRequests() {
        const auto& lines = unit->Lines();
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [](const auto& l) {
            return l.find(kImageRequest) != std::string::npos;
        }));
    }
    // The window after its link ended with one of the control's texts `said`, the log's
    // `lostLines`-th line of a lost link naming it.
    void ExpectToldGone(const std::vector<std::string>& said, size_t lostLines) {
        CRecorderLinkDlg* window = Window();
        ASSERT_NE(window, nullptr);
        // A silent recorder is told gone half a minute after its last picture.
        ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return window->IsLinkLost(); },
                                              std::chrono::seconds(120)));
        EXPECT_FALSE(window->IsConnected());
        CWnd* note = window->GetDlgItem(CRecorderLinkDlg::IDC_NO_CONTROL);
        EXPECT_TRUE(note->IsWindowVisible());
        EXPECT_FALSE(window->m_Vidmora.IsWindowVisible());
        const std::string text = note->GetWindowText();
        const std::string first = text.substr(0, text.find('\n'));
        EXPECT_NE(std::find(said.begin(), said.end(), first), said.end()) << text;
        EXPECT_NE(text.find("The pictures stopped at "), std::string::npos) << text;
        EXPECT_NE(text.find("nothing here is live"), std::string::npos) << text;
        // Nothing plays, nothing is pressed that would say so.
        for (UINT id = kPlayButton; id <= 1053; ++id) {
            SCOPED_TRACE(id);
            EXPECT_FALSE(window->Button(id).IsPressed());
            EXPECT_FALSE(window->Button(id).IsWindowEnabled());
        }
        const auto lines = LostLinkLines();
        ASSERT_EQ(lines.size(), lostLines) << Joined(LogLines());
        EXPECT_EQ(lines.back(), "Vorn link lost: Main Vorn, IP Address " + address + ", " + first);
        // No box stops the console's work: the window itself holds what happened. (The
        // console without its serial port says so.)
        for (const std::string& box : prompts->Texts()) {
            EXPECT_NE(box.find("no-such-port"), std::string::npos) << box;
        }
    }
    std::string Texts() const { return Joined(prompts->Texts()); }
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string all;
        for (const std::string& line : lines) {
            all += line + "\n";
        }
        return all;
    }
    std::vector<std::string> LostLinkLines() const {
        std::vector<std::string> lost;
        for (const std::string& line : LogLines()) {
            if (line.rfind("Vorn link lost:", 0) == 0) {
                lost.push_back(line);
            }
        }
        return lost;
    }

    const std::string address = ProcessLoopbackAddress(5);
    std::string m_raw;
    std::unique_ptr<unitprocess::UnitProcess> unit;
    CLocatorView* view = nullptr;
};

TEST_F(RecorderGone, TheWindowSaysItsRecorderWentAndConnectsAnew) {
    ASSERT_NO_FATAL_FAILURE(StartUnit());
    Click(kRecorder);
    ASSERT_NO_FATAL_FAILURE(ExpectPlaying(0));

    // Killed: the system ends its link as a close, or as a reset when bytes were unread.
    unit->Kill();
    ASSERT_NO_FATAL_FAILURE(ExpectToldGone({kClosedByServer, kReset}, 1));

    // Closed without a question (nothing to disconnect), opened again on a new recorder.
    CRecorderLinkDlg* lost = Window();
    lost->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return view->m_RecorderWnds.empty(); }));
    ASSERT_NO_FATAL_FAILURE(StartUnit());
    Click(kRecorder);
    ASSERT_NO_FATAL_FAILURE(ExpectPlaying(0));
    EXPECT_TRUE(unit->WaitForLine(kConnectionRequest));

    // Its link reset, then closed by the recorder: told each time, and a click on the recorder
    // connects the same window again.
    struct Case {
        const char* name;
        const char* command;
        const char* said;
    };
    const Case cases[] = {{"reset", "reset", kReset}, {"closed", "close", kClosedByServer}};
    size_t lostLines = 1;
    size_t connections = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRecorderLinkDlg* window = Window();
        unit->Command(c.command);
        ASSERT_NO_FATAL_FAILURE(ExpectToldGone({c.said}, ++lostLines));
        const size_t before = ImageRequests();
        Click(kRecorder);
        ASSERT_EQ(Window(), window);
        EXPECT_TRUE(unit->WaitForLine(kConnectionRequest, ++connections));
        ASSERT_NO_FATAL_FAILURE(ExpectPlaying(before));
    }

    // The console closing with the window connected loses nothing worth a line.
    Stop();
    EXPECT_EQ(LostLinkLines().size(), lostLines);
}

// A recorder that stops answering with its link open (a cable pulled on the way, a hung
// recorder): the window says so with the control's text, and is opened again on a recorder
// that answers.
TEST_F(RecorderGone, ASilentRecorderIsToldGoneAndTheWindowConnectsAnew) {
    ASSERT_NO_FATAL_FAILURE(StartUnit());
    Click(kRecorder);
    ASSERT_NO_FATAL_FAILURE(ExpectPlaying(0));
    unit->Command("silent");
    ASSERT_NO_FATAL_FAILURE(ExpectToldGone({kSilent}, 1));
    EXPECT_TRUE(unit->WaitForLine(" closed"));

    CRecorderLinkDlg* lost = Window();
    lost->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return view->m_RecorderWnds.empty(); }));
    unit.reset();
    ASSERT_NO_FATAL_FAILURE(StartUnit());
    Click(kRecorder);
    ASSERT_NO_FATAL_FAILURE(ExpectPlaying(0));
    EXPECT_TRUE(unit->WaitForLine(kConnectionRequest));
    Stop();
    EXPECT_EQ(LostLinkLines().size(), 1u);
}

} // namespace
} // namespace mor::app::test
