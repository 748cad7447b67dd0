// The Capture button's still in the DirectShow builds: the JPEG in the user's month folder
// and "Video Capture" recorded once it is there; refused at once without video.

#include "AppTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "console/capture/KorStillCap.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/frame/CTopBar.h"
#include "console/site/CBaseCameraSite.h"
#include "platform/win/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace mor::app::test {
namespace {

class StillCaptureApp : public AppTest {
protected:
    void StartDirectShow(const char* source) {
        WriteSite();
        WriteProfile("Settings", "CaptureSource", std::string(source));
        LogInAs("oper", "watch");
        ASSERT_TRUE(Start(Build::StandaloneDX));
        ASSERT_TRUE(app->UserLoggedIn());
        prompts.emplace(); // the port's complaint is not this test's
        CLocatorDoc& doc = *app->m_pDoc;
        for (const auto& [key, site] : doc.m_Cameras) {
            if (auto* camera = dynamic_cast<CBaseCameraSite*>(site)) {
                doc.m_pLiveCamera = camera;
                break;
            }
        }
        ASSERT_NE(doc.m_pLiveCamera, nullptr);
    }
    bool Recorded() const {
        const auto& events = app->m_pDoc->m_EventList;
        return std::any_of(events.begin(), events.end(), [](const std::string& line) {
            return line.find("Video Capture\tCamera ") != std::string::npos;
        });
    }
    std::vector<std::filesystem::path> Stills() const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder())) {
            if (entry.path().extension() == ".jpg") {
                found.push_back(entry.path());
            }
        }
        return found;
    }
};

TEST_F(StillCaptureApp, AStillIsSavedAndThenRecorded) {
    StartDirectShow("synthetic");
    ASSERT_TRUE(app->m_pCaptureObject->Running());
    app->m_nVideoMode = 2;
    app->m_pTopBar->SendMessage(WM_COMMAND, MAKEWPARAM(CTopBar::IDC_CAPTURE, BN_CLICKED));
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return Recorded(); }));
    const std::vector<std::filesystem::path> stills = Stills();
    ASSERT_EQ(stills.size(), 1u);
    EXPECT_NE(stills[0].string().find("capture"), std::string::npos) << stills[0];
    EXPECT_TRUE(prompts->Texts().empty());
    Stop();
}

TEST_F(StillCaptureApp, WithoutVideoTheStillIsRefusedAtOnce) {
    StartDirectShow("/nonexistent/video0");
    EXPECT_FALSE(app->m_pCaptureObject->Running());
    app->CaptureLiveStill();
    EXPECT_EQ(prompts->Texts(), std::vector<std::string>{"Cannot Create Capture File"});
    EXPECT_FALSE(Recorded());
    Stop();
}

} // namespace
} // namespace mor::app::test

namespace mor::app::test {
namespace {

TEST_F(StillCaptureApp, TheCardSavesAStillAtTheCapturePathAndFreezesOnlyForAMoment) {
    SetCard("3D card");
    WriteSite();
    LogInAs("oper", "watch");
    ASSERT_TRUE(Start(Build::Standalone3D));
    ASSERT_EQ(app->m_nCaptureKind, CaptureKind::FlashPoint3D);
    CVideoScreen& video = app->m_pMainFrame->m_wndVideo;
    const std::tm when = mor::win::MakeLocalTime(2026, 12, 14, 12, 0, 5);
    EXPECT_EQ(video.SaveCaptureFile(when), 1);
    bool tga = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder())) {
        tga = tga || entry.path().filename() == "14120005.tga";
    }
    EXPECT_TRUE(tga) << "the still under the user's month folder";
    video.TemporaryCapture();
    const std::vector<std::string> log = LogLines();
    EXPECT_TRUE(Contains(log, "Temporary Capture Image Flashpoint 3D complete"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "FPTEMP.BMP"));
    Stop();
}

} // namespace
} // namespace mor::app::test
