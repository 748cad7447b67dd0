// The download commands of the running console against the simulated interface unit at the
// other end of a pty: the operator's answer decides, and the titles the unit stores are the
// document's.

#include "app/AppTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "console/devices/CSerialLink.h"
#include "console/devices/SwitcherDownloader.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/site/CPTZCmraSite.h"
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
            ASSERT_FALSE(app->m_pDoc->m_Cameras.Lookup(camera, existing));
            auto* site = new CPTZCmraSite(CPoint(5, 5), "PTZ Camera", 38, camera);
            site->m_Byte = CPTZCmraSite::kTypeTag;
            site->SetString4(title);
            app->m_pDoc->m_Cameras.SetAt(camera, site);
        }
        // The unit's test frames tell the link it is up.
        ASSERT_TRUE(
            mor::afx::test::PumpUntil([&] { return app->m_pSerialLink->LinkState() == 1; }));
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
        app->m_pMainFrame->SendMessage(WM_COMMAND, MAKEWPARAM(kCameraTitlesOnly, BN_CLICKED), 0);
        EXPECT_EQ(app->m_pMainFrame->DownloadShown(), c.sent);
        if (!c.sent) {
            // Nothing is asked of the serial thread.
            EXPECT_FALSE(TestAppFlags(AppFlag::Downloads));
            continue;
        }
        ASSERT_TRUE(mor::afx::test::PumpUntil(
            [&] {
                return !app->m_pMainFrame->DownloadShown() &&
                       std::filesystem::exists(MemoryDir() / "titles.bin");
            },
            30s));
        EXPECT_TRUE(Recorded("085e00~"));
        const std::vector<uint8_t> image = ReadImage(MemoryDir() / "titles.bin");
        EXPECT_EQ(Slot(image, kTower), Bytes("\xA2TOWER        "));
        // Cut to the slot's 13 characters; the next slot is not touched.
        EXPECT_EQ(Slot(image, kGate), Bytes("\xA2NORTH GATE CA"));
        EXPECT_EQ(Slot(image, kGate + 1), std::vector<uint8_t>(14, 0));
    }
}

// A wrong answer ends the download with the system's error box, and the frame is usable again.
TEST_F(SwitcherDownloadApp, AWrongAnswerIsToldAndEndsTheDownload) {
    ASSERT_TRUE(m_unit.Send("fail wrong 20"));
    prompts->AnswerMessageBox(IDYES);
    prompts->AnswerMessageBox(IDOK);
    app->m_pMainFrame->SendMessage(WM_COMMAND, MAKEWPARAM(kCameraTitlesOnly, BN_CLICKED), 0);
    ASSERT_TRUE(mor::afx::test::PumpUntil(
        [&] {
            return !app->m_pMainFrame->DownloadShown() && !TestAppFlags(AppFlag::Downloads) &&
                   Contains(prompts->Texts(), "Error 51");
        },
        30s))
        << ::testing::PrintToString(prompts->Texts());
    EXPECT_TRUE(app->m_pMainFrame->IsWindowEnabled());
}

} // namespace
} // namespace mor::app::test
