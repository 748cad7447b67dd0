// A stored still in the DirectShow builds: the capture view of the site-map document paints
// the document's capture file scaled to the view, and the capture window paints the still the
// events named in place of live video; a file that is not there is told once, not on every
// repaint. Without a card, a card build's window shows the placeholder still of the profile.

#include "AppTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/frame/CTopBar.h"
#include "console/frame/CVideoScreen.h"
#include "console/mapview/CShowCapture.h"
#include "platform/afx/FrameWnd.h"
#include "platform/afx/MultiDocTemplate.h"
#include "platform/win/WinPath.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace mor::app::test {
namespace {

constexpr const char* kStill = "c:\\korvan32\\capture\\oper\\05\\14120000.jpg";

class ShowCaptureApp : public AppTest {
protected:
    void StartDirectShow() {
        WriteSite();
        WriteProfile("Settings", "CaptureSource", std::string("synthetic"));
        LogInAs("oper", "watch");
        ASSERT_TRUE(Start(Build::StandaloneDX));
        ASSERT_NE(app->SiteDocument(), nullptr);
        prompts.emplace(); // the port's complaint is not this test's
    }
    // A red JPEG where `name` points.
    static void WriteRedStill(const std::string& name) {
        const auto file = mor::win::ToNativePath(name);
        ASSERT_TRUE(file);
        std::filesystem::create_directories(file.value().parent_path());
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(QColor(220, 0, 0));
        ASSERT_TRUE(image.save(QString::fromStdString(file.value().string()), "JPG"));
    }
    // The capture view opened on the document as the template opens a view.
    CShowCapture* OpenCaptureView() {
        CMultiDocTemplate* capture = app->CaptureTemplate();
        if (!capture) {
            return nullptr;
        }
        CFrameWnd* frame = capture->CreateNewFrame(app->SiteDocument(), nullptr);
        if (!frame) {
            return nullptr;
        }
        capture->InitialUpdateFrame(frame, app->SiteDocument(), TRUE);
        frame->ShowWindow(SW_SHOWMAXIMIZED);
        return dynamic_cast<CShowCapture*>(frame->GetActiveView());
    }
    // The share of red pixels in a screenshot of `window`.
    double RedShare(const CWnd& window) {
        const std::filesystem::path shot = folder() / "shot.png";
        if (!window.SaveScreenshot(shot.string())) {
            return -1;
        }
        const QImage image(QString::fromStdString(shot.string()));
        int red = 0;
        int all = 0;
        for (int y = 2; y < image.height() - 2; y += 4) {
            for (int x = 2; x < image.width() - 2; x += 4) {
                const QColor p = image.pixelColor(x, y);
                red += p.red() > 180 && p.green() < 60 && p.blue() < 60;
                ++all;
            }
        }
        return all ? double(red) / all : 0;
    }
    int Count(const std::vector<std::string>& lines, const std::string& line) {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
};

TEST_F(ShowCaptureApp, TheCaptureViewPaintsTheDocumentsStill) {
    StartDirectShow();
    WriteRedStill(kStill);
    app->SiteDocument()->m_nDisplayKind = CShowCapture::kStoredStill;
    app->SiteDocument()->m_strCaptureFile = kStill;
    CShowCapture* view = OpenCaptureView();
    ASSERT_NE(view, nullptr);
    view->Invalidate();
    view->UpdateWindow();
    EXPECT_GT(RedShare(*view), 0.9) << "the still fills the view";
    EXPECT_TRUE(prompts->Texts().empty());

    // Another display kind shows nothing of it.
    app->SiteDocument()->m_nDisplayKind = 0;
    view->Invalidate();
    view->UpdateWindow();
    EXPECT_LT(RedShare(*view), 0.1);
    Stop();
}

TEST_F(ShowCaptureApp, AMissingStillIsToldOnceOverThreeRepaints) {
    StartDirectShow();
    const std::string missing = "c:\\korvan32\\capture\\oper\\05\\14120001.jpg";
    app->SiteDocument()->m_nDisplayKind = CShowCapture::kStoredStill;
    app->SiteDocument()->m_strCaptureFile = missing;
    CShowCapture* view = OpenCaptureView();
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 3; ++i) {
        view->Invalidate();
        view->UpdateWindow();
        // Told after the paint, never inside it.
        EXPECT_TRUE(prompts->Texts().empty());
    }
    mor::afx::test::Pump();
    EXPECT_EQ(Count(prompts->Texts(), CVideoScreen::kNoSuchFile), 1);
    EXPECT_EQ(Count(LogLines(), "Capture File Name " + missing), 1);

    // Once it is there it is shown; gone again, it is told again.
    WriteRedStill(missing);
    view->Invalidate();
    view->UpdateWindow();
    EXPECT_GT(RedShare(*view), 0.9);
    std::filesystem::remove(mor::win::ToNativePath(missing).value());
    view->Invalidate();
    view->UpdateWindow();
    mor::afx::test::Pump();
    EXPECT_EQ(Count(prompts->Texts(), CVideoScreen::kNoSuchFile), 2);
    Stop();
}

TEST_F(ShowCaptureApp, OnlyTheDirectShowBuildsHaveTheCaptureView) {
    WriteSite();
    ASSERT_TRUE(Start(Build::Standalone3D));
    EXPECT_EQ(app->CaptureTemplate(), nullptr);
    Stop();
    StartDirectShow();
    ASSERT_NE(app->CaptureTemplate(), nullptr);
    EXPECT_EQ(app->CaptureTemplate()->m_nIDResource, 129u);
    Stop();
}

// The events' View shows the still in the capture window instead of live video, until the
// Help button ("Close Cap.") closes it.
TEST_F(ShowCaptureApp, TheCaptureWindowShowsTheStillUntilClosed) {
    StartDirectShow();
    WriteRedStill(kStill);
    CMainFrame& frame = *app->MainFrame();
    frame.m_dialogs.events = [](const std::string&, const std::filesystem::path&,
                                std::string& capture) {
        capture = kStill;
        return ConsoleDialogResult::ShowCapture;
    };
    app->TopBar()->SendMessage(WM_COMMAND, MAKEWPARAM(CTopBar::IDC_EVENTS, BN_CLICKED));
    CVideoScreen& video = frame.m_wndVideo;
    EXPECT_EQ(video.m_bShowCaptureFile, 1);
    EXPECT_TRUE(video.IsWindowVisible());
    video.UpdateWindow();
    EXPECT_GT(RedShare(video), 0.9);
    EXPECT_TRUE(prompts->Texts().empty());
    EXPECT_EQ(app->SiteDocument()->m_nDisplayKind, CShowCapture::kStoredStill);
    EXPECT_EQ(app->SiteDocument()->m_strCaptureFile, kStill);

    app->TopBar()->SendMessage(WM_COMMAND, MAKEWPARAM(CTopBar::IDC_HELP, BN_CLICKED));
    EXPECT_EQ(video.m_bShowCaptureFile, 0);
    EXPECT_FALSE(video.IsWindowVisible());
    EXPECT_EQ(app->SiteDocument()->m_nDisplayKind, 0);
    Stop();
}

// The events' View of a still whose file is gone (deleted, or moved away): the capture window
// finds it while it paints and the box is told once after the paint, however often it paints;
// then "Close Cap." and a logout go on as ever.
TEST_F(ShowCaptureApp, AStillWhoseFileIsGoneIsToldOnceAfterThePaint) {
    StartDirectShow();
    const std::string gone = "c:\\korvan32\\capture\\oper\\05\\14120002.jpg";
    WriteRedStill(gone);
    std::filesystem::remove(mor::win::ToNativePath(gone).value());
    CMainFrame& frame = *app->MainFrame();
    frame.m_dialogs.events = [&gone](const std::string&, const std::filesystem::path&,
                                     std::string& capture) {
        capture = gone;
        return ConsoleDialogResult::ShowCapture;
    };
    app->TopBar()->SendMessage(WM_COMMAND, MAKEWPARAM(CTopBar::IDC_EVENTS, BN_CLICKED));
    CVideoScreen& video = frame.m_wndVideo;
    ASSERT_EQ(video.m_bShowCaptureFile, 1);
    ASSERT_TRUE(video.IsWindowVisible());
    for (int i = 0; i < 3; ++i) {
        video.Invalidate();
        video.UpdateWindow();
        EXPECT_TRUE(prompts->Texts().empty()) << "no box inside the paint";
    }
    mor::afx::test::Pump();
    EXPECT_EQ(prompts->Texts(), std::vector<std::string>{CVideoScreen::kNoSuchFile});
    EXPECT_EQ(Count(LogLines(), "Capture File Name " + gone), 1);
    // The operator answered; the window paints on without a word more.
    video.Invalidate();
    video.UpdateWindow();
    mor::afx::test::Pump();
    EXPECT_EQ(prompts->Texts().size(), 1u);

    app->TopBar()->SendMessage(WM_COMMAND, MAKEWPARAM(CTopBar::IDC_HELP, BN_CLICKED));
    EXPECT_FALSE(video.IsWindowVisible());
    const std::filesystem::path activityLog = app->SiteDocument()->m_ActivityLogFile;
    app->LogOut();
    EXPECT_FALSE(app->UserLoggedIn());
    std::ifstream in(activityLog);
    std::string last;
    for (std::string line; std::getline(in, line);) {
        last = line.substr(line.find('\t') + 1);
    }
    EXPECT_EQ(last.rfind("Log Out", 0), 0u) << last;
    EXPECT_EQ(Stop(), 0);
}

TEST_F(ShowCaptureApp, ACardBuildWithoutACardShowsThePlaceholderStill) {
    const std::string large = "c:\\stills\\large.jpg";
    WriteRedStill(large);
    WriteProfile("StillFiles", "LargeFile", large);
    WriteSite();
    ASSERT_TRUE(Start(Build::Standalone3D));
    ASSERT_EQ(app->CaptureKindFound(), CaptureKind::None);
    app->ShowFullVideo("Camera 1", 0);
    CVideoScreen& video = app->MainFrame()->m_wndVideo;
    ASSERT_TRUE(video.IsWindowVisible());
    video.UpdateWindow();
    EXPECT_GT(RedShare(video), 0.9);
    Stop();
}

} // namespace
} // namespace mor::app::test
