// The download commands of the running console against the simulated interface unit at the
// other end of a pty: the operator's answer decides, and the titles the unit stores are the
// document's.

#include "app/AppTestSupport.h"
#include "support/AppTestAccess.h"

#include "afx/AfxTestSupport.h"
#include "console/devices/CSerialLink.h"
#include "console/devices/SwitcherDownloader.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CSwitcher.h"
#include "console/site/CUserSetup.h"
#include "devices/InterfaceUnitProcess.h"

#include <fstream>

namespace mor::app::test {
namespace {

using namespace std::chrono_literals;

constexpr UINT kCameraTitlesOnly = 33016;
constexpr int kTower = 40;
constexpr int kGate = 41; // a title too long for its slot

std::vector<uint8_t> ReadImage(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> Slot(const std::vector<uint8_t>& image, int camera) {
    const size_t start = 14 * static_cast<size_t>(camera);
    if (image.size() < start + 14) {
        return {};
    }
    return {image.begin() + static_cast<std::ptrdiff_t>(start),
            image.begin() + static_cast<std::ptrdiff_t>(start + 14)};
}

std::vector<uint8_t> Bytes(const char* text) {
    return {text, text + 14};
}

class SwitcherDownloadApp : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        WriteProfile("settings", "download", 1);
        std::filesystem::create_directories(MemoryDir());
        ASSERT_NO_FATAL_FAILURE(
            StartAsOperatorOnUnit(m_unit, {"--record", RecordPath(), "--memory",
                                           MemoryDir().string(), "--test-frames", "100"}));
        app->UseDownloadWaits(mor::devices::DownloadWaits::WithoutPauses(3000));
        app->CurrentUser()->m_Rights.SetAt("System DownLoad", "");
        for (const auto& [camera, title] :
             {std::pair{kTower, "TOWER"}, std::pair{kGate, "NORTH GATE CAMERA 7"}}) {
            CObject* existing = nullptr;
            ASSERT_FALSE(app->SiteDocument()->m_Cameras.Lookup(camera, existing));
            auto* site = new CPTZCmraSite(CPoint(5, 5), "PTZ Camera", 38, camera);
            site->m_Byte = CPTZCmraSite::kTypeTag;
            site->SetString4(title);
            app->SiteDocument()->m_Cameras.SetAt(camera, site);
        }
        // The unit's test frames tell the link it is up.
        ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return app->SerialLink()->LinkState() == 1; }));
    }

    void TearDown() override {
        AppTest::TearDown();
        m_unit.CloseInput();
        m_unit.Wait(5000ms);
    }

    std::string RecordPath() const { return (folder() / "record.txt").string(); }
    std::filesystem::path MemoryDir() const { return folder() / "memory"; }

    bool Recorded(const std::string& text) const {
        std::ifstream record(RecordPath());
        std::string line;
        while (std::getline(record, line)) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    InterfaceUnitProcess m_unit;
};

TEST_F(SwitcherDownloadApp, CameraTitlesOnlySendsTheTitlesOnlyAfterYes) {
    struct Case {
        int answer;
        bool sent;
    };
    for (const Case c : {Case{IDNO, false}, Case{IDYES, true}}) {
        SCOPED_TRACE(c.answer == IDYES ? "Yes" : "No");
        prompts->AnswerMessageBox(c.answer);
        app->MainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(kCameraTitlesOnly, BN_CLICKED), 0);
        EXPECT_EQ(app->MainFrame()->DownloadShown(), c.sent);
        if (!c.sent) {
            // Nothing is asked of the serial thread.
            EXPECT_FALSE(TestAppFlags(AppFlag::Downloads));
            continue;
        }
        ASSERT_TRUE(mor::afx::test::PumpUntil(
            [&] {
                return !app->MainFrame()->DownloadShown() &&
                       std::filesystem::exists(MemoryDir() / "titles.bin");
            },
            30s));
        EXPECT_TRUE(Recorded("085e00~"));
        // The progress dialog has gone; the status bar says the download is over.
        EXPECT_EQ(app->MainFrame()->m_wndStatusBar.GetPaneText(0), "Download Finished");
        const std::vector<uint8_t> image = ReadImage(MemoryDir() / "titles.bin");
        EXPECT_EQ(Slot(image, kTower), Bytes("\xA2TOWER        "));
        // Cut to the slot's 13 characters; the next slot is not touched.
        EXPECT_EQ(Slot(image, kGate), Bytes("\xA2NORTH GATE CA"));
        EXPECT_EQ(Slot(image, kGate + 1), std::vector<uint8_t>(14, 0));
    }
}

// "Switchers Only" on a site without a programmed switcher says so and sends nothing: no
// handshake, no progress, no "Download Finished".
TEST_F(SwitcherDownloadApp, SwitchersOnlyWithNoSwitcherProgrammedSaysSoAndSendsNothing) {
    constexpr UINT kSwitchersOnly = 33017;
    CMapWordToOb& switchers = app->SiteDocument()->m_Switchers;
    for (const auto& [monitor, object] : switchers) {
        delete object;
    }
    switchers.RemoveAll();
    prompts->AnswerMessageBox(IDYES);
    app->MainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(kSwitchersOnly, BN_CLICKED), 0);
    const std::string told =
        "Nothing To Download: no switcher of the system's monitors is programmed";
    EXPECT_TRUE(Contains(prompts->Texts(), told + "."))
        << ::testing::PrintToString(prompts->Texts());
    EXPECT_EQ(app->MainFrame()->m_wndStatusBar.GetPaneText(0), told);
    EXPECT_FALSE(app->MainFrame()->DownloadShown());
    EXPECT_FALSE(TestAppFlags(AppFlag::Downloads));
    // The unit heard no handshake: a title download after it is the first thing it records.
    prompts->AnswerMessageBox(IDYES);
    app->MainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(kCameraTitlesOnly, BN_CLICKED), 0);
    ASSERT_TRUE(mor::afx::test::PumpUntil(
        [&] {
            return !app->MainFrame()->DownloadShown() &&
                   std::filesystem::exists(MemoryDir() / "titles.bin");
        },
        30s))
        << ::testing::PrintToString(prompts->Texts());
    EXPECT_TRUE(Recorded("085e00~"));
    EXPECT_FALSE(Recorded("085q"));
}

// A wrong answer ends the download with the system's error box, and the frame is usable again.
TEST_F(SwitcherDownloadApp, AWrongAnswerIsToldAndEndsTheDownload) {
    ASSERT_TRUE(m_unit.Send("fail wrong 20"));
    prompts->AnswerMessageBox(IDYES);
    prompts->AnswerMessageBox(IDOK);
    app->MainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(kCameraTitlesOnly, BN_CLICKED), 0);
    ASSERT_TRUE(mor::afx::test::PumpUntil(
        [&] {
            return !app->MainFrame()->DownloadShown() && !TestAppFlags(AppFlag::Downloads) &&
                   Contains(prompts->Texts(), "Error 51");
        },
        30s))
        << ::testing::PrintToString(prompts->Texts());
    EXPECT_TRUE(app->MainFrame()->IsWindowEnabled());
    EXPECT_NE(app->MainFrame()->m_wndStatusBar.GetPaneText(0), "Download Finished");
}

// The switcher dialog, opened on the monitor tool bar for monitor 2, hands that monitor's
// saved data to the serial thread; the unit stores it while the dialog stays usable.
TEST_F(SwitcherDownloadApp, TheSwitcherDialogsDownloadReachesTheUnit) {
    constexpr UINT kSelectMonitors = 33006;
    constexpr UINT kSecondMonitor = 32901;
    constexpr UINT kMonitorsDone = 32898;
    constexpr UINT kDownloadButton = 1606;
    AppTestAccess::Monitors(*app) = 8;
    // Switcher programming is for a user who holds its right.
    app->CurrentUser()->m_Rights.SetAt("Matrix Switcher", "");
    auto* record = new CSwitcher();
    record->SetWord2(3); // the title on line 4
    record->SetWord3(6); // the time on line 6
    record->m_Map5.SetAt("41", "9\tDisarmed");
    record->m_Map1.SetAt("1", "40");
    record->m_Map1.SetAt("2", "41");
    record->m_Map1.SetAt("3", "300");
    app->SiteDocument()->m_Switchers.SetAt(1, record);
    const auto image = MemoryDir() / "monitor-01.bin";

    prompts->AnswerMessageBox(IDYES); // Download Switcher Data ?
    bool stored = false;
    std::string heading;
    prompts->AnswerModal([&](CDialog& dialog) {
        heading = dialog.GetDlgItemText(234);
        ASSERT_TRUE(dialog.GetDlgItem(kDownloadButton)->IsWindowEnabled());
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(kDownloadButton, BN_CLICKED), 0);
        stored = mor::afx::test::PumpUntil(
            [&] {
                return std::filesystem::exists(image) &&
                       dialog.GetDlgItem(kDownloadButton)->IsWindowEnabled();
            },
            30s);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    for (UINT id : {kSelectMonitors, kSecondMonitor, kMonitorsDone}) {
        app->MainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }
    ASSERT_TRUE(stored) << ::testing::PrintToString(prompts->Texts());
    EXPECT_EQ(heading, "Monitor Being Programmed: # 2");
    EXPECT_EQ(prompts->Texts(), std::vector<std::string>{"Download Switcher Data ?"});
    EXPECT_TRUE(Recorded("085q01~"));
    const std::vector<uint8_t> memory = ReadImage(image);
    ASSERT_EQ(memory.size(), 0x2000u);
    EXPECT_EQ(memory[14 * kTower], 0xA2);
    EXPECT_EQ(memory[14 * kGate], 0x89); // number 9, disarmed
    EXPECT_EQ(std::vector<uint8_t>(memory.begin() + 0x1C40, memory.begin() + 0x1C47),
              (std::vector<uint8_t>{3, 1, 0, 0x80, 0, 5, 0}));
    EXPECT_EQ(std::vector<uint8_t>(memory.begin() + 0x1EBC, memory.begin() + 0x1EBE),
              (std::vector<uint8_t>{0x07, 0}));
    EXPECT_EQ(std::vector<uint8_t>(memory.begin() + 0x1EDC, memory.begin() + 0x1EE6),
              (std::vector<uint8_t>{3, 40, 41, 0x2C, 0, 0, 0, 0, 0, 0x04}));
}

} // namespace
} // namespace mor::app::test
