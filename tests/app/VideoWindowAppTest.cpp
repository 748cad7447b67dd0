// The site-type tool bar and the live window in each display mode: the bar shows only while
// programming outside full-screen video, with the type list of the mode, and the small window
// goes round the corners of the area the bar leaves.

#include "app/AppTestSupport.h"

#include "console/dialogs/login/CNamePasswordDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/frame/CTopBar.h"
#include "console/mapview/CLocatorView.h"
#include "console/site/CPlan.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/qt/AfxQt.h"

#include <QTest>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace mor::app::test {
namespace {

class VideoWindow : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        SetCard("3D card");
        // Programming mode is the administrator's: the operator holds no "Program Button".
        WriteSite();
        LogInAs("admin", "korvane");
        ASSERT_TRUE(Start(Build::Standalone3D));
        ASSERT_TRUE(app->UserLoggedIn());
        frame = app->MainFrame();
        ASSERT_NE(frame, nullptr);
        CVideoScreen::ResetCorners();
    }

    void PressProgram() {
        app->TopBar()->SendMessage(WM_COMMAND, MAKEWPARAM(CTopBar::IDC_PROGRAM, BN_CLICKED), 0);
    }
    std::string FirstType() const {
        CComboBox& types = frame->m_wndSiteBar.m_wndTypeCombo;
        return types.GetCount() > 0 ? types.GetLBText(0) : std::string();
    }
    // The status bar's top edge in the video window's parent, where full-screen video stops.
    int StatusBarTop() const {
        CRect bar;
        frame->m_wndStatusBar.GetWindowRect(&bar);
        frame->m_wndVideo.GetParent()->ScreenToClient(&bar);
        return bar.top - frame->m_ptOrigin.y;
    }
    CPoint VideoCorner() const {
        CRect rect;
        frame->m_wndVideo.GetWindowRect(&rect);
        frame->ScreenToClient(&rect);
        return rect.TopLeft();
    }

    CMainFrame* frame = nullptr;
};

TEST_F(VideoWindow, TheSiteTypeBarFollowsTheModeAndTheProgramming) {
    struct Case {
        const char* name;
        std::function<void()> act;
        bool shown;
        const char* firstType; // the list's first entry while shown
        int videoBottom;       // of the video rectangle below the bar
    };
    const Case cases[] = {
        {"programming on the map", [&] { PressProgram(); }, true, "Fixed Cameras", 550},
        {"the small live window", [&] { app->ShowThirdVideo(); }, true, "Fixed Cameras", 550},
        {"full-screen video", [&] { app->ShowFullVideo("Camera 1", 0); }, false, "", 582},
        {"back to the map", [&] { app->ShowMapWindow(); }, true, "Fixed Cameras", 550},
        {"the monitor plan",
         [&] {
             app->SetMonitorPlanMode(1);
             app->ShowMapWindow();
         },
         true, "Monitors", 550},
        {"video off leaves the plan", [&] { app->OnVideoOff(); }, true, "Fixed Cameras", 550},
        {"logout", [&] { app->LogOut(); }, false, "", 582},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(frame->m_wndSiteBar.IsVisible() != FALSE, c.shown);
        EXPECT_EQ(app->SiteToolBarShown(), c.shown);
        if (c.shown) {
            EXPECT_EQ(FirstType(), c.firstType);
            EXPECT_EQ(frame->m_wndSiteBar.m_wndTypeCombo.GetCount(),
                      std::string(c.firstType) == "Monitors" ? 1 : 10);
        }
        // Never past the status bar, wherever the frame puts it.
        EXPECT_EQ(app->GetVideoWindowRect(0, 0, CMor3App::VideoRect::FullBelowToolBar).bottom,
                  std::min(c.videoBottom, StatusBarTop()));
    }
}

// Full-screen video and stills stop where the status bar starts, so its prompts and clock stay
// in sight, in every mode that shows them.
TEST_F(VideoWindow, FullScreenVideoAndStillsStopAtTheStatusBar) {
    struct Case {
        const char* name;
        bool programming;
        int still;
    };
    const Case cases[] = {
        {"live video", false, 0},
        {"a still", false, 1},
        {"live video while programming", true, 0},
        {"a still while programming", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.programming && app->InProgrammingMode() == 0) {
            PressProgram();
        }
        app->ShowFullVideo(c.still ? "C:\\KORVAN32\\CAPTURE\\ADMIN\\12\\15101010.TGA" : "Camera 1",
                           c.still);
        CRect video;
        frame->m_wndVideo.GetWindowRect(&video);
        CRect status;
        frame->m_wndStatusBar.GetWindowRect(&status);
        ASSERT_TRUE(frame->m_wndVideo.IsWindowVisible());
        ASSERT_TRUE(frame->m_wndStatusBar.IsWindowVisible());
        EXPECT_EQ(video.bottom, status.top) << "it reaches the status bar and stops there";
        EXPECT_GT(video.Height(), 400);
        app->ShowMapWindow();
    }
}

// The site-type tool bar, its type list and the monitor tool bar stand below the top bar, which
// covers the frame's top rows, beside the dialog bar, whose buttons all stand between the top
// bar and the status bar: nothing of them is hidden.
TEST_F(VideoWindow, TheBarsStandBelowTheTopBar) {
    CRect topBar;
    app->TopBar()->GetWindowRect(&topBar);
    auto screenRect = [](CWnd& wnd) {
        CRect rect;
        wnd.GetWindowRect(&rect);
        return rect;
    };
    PressProgram();
    ASSERT_TRUE(frame->m_wndSiteBar.IsVisible());
    EXPECT_GE(screenRect(frame->m_wndSiteBar).top, topBar.bottom);
    EXPECT_GE(screenRect(frame->m_wndSiteBar.m_wndTypeCombo).top, topBar.bottom);
    for (UINT id = CDomeBar::IDC_AUTO; id <= static_cast<UINT>(CDomeBar::IDC_FIRST_AUX) + 7; ++id) {
        SCOPED_TRACE(id);
        CWnd* button = frame->m_wndDialogBar.GetDlgItem(static_cast<int>(id));
        ASSERT_NE(button, nullptr);
        EXPECT_GE(screenRect(*button).top, topBar.bottom);
        EXPECT_LE(screenRect(*button).bottom, screenRect(frame->m_wndStatusBar).top);
    }
    EXPECT_GE(screenRect(frame->m_wndDialogBar).left, screenRect(frame->m_wndSiteBar).right)
        << "the tool bar stands beside the dialog bar";

    // The small live window goes round corners below the tool bar.
    app->ShowThirdVideo();
    frame->m_wndVideo.SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_GE(screenRect(frame->m_wndVideo).top, screenRect(frame->m_wndSiteBar).bottom);
    app->ShowMapWindow();

    frame->ShowControlBar(&frame->m_wndMonitorBar, TRUE, FALSE);
    EXPECT_GE(screenRect(frame->m_wndMonitorBar).top, topBar.bottom);
    frame->ShowControlBar(&frame->m_wndMonitorBar, FALSE, FALSE);

    // Without a bar along the top the map runs under the top bar as it always has.
    app->LogOut();
    ASSERT_FALSE(frame->m_wndSiteBar.IsVisible());
    EXPECT_EQ(frame->GetPaneRect().top, 0);
}

TEST_F(VideoWindow, ALoginStartsWithoutTheSiteTypeBar) {
    PressProgram();
    ASSERT_TRUE(frame->m_wndSiteBar.IsVisible());
    // "Close Station": the next user logs in.
    prompts->AnswerModal([](CDialog& dialog) {
        dialog.SetDlgItemText(CNamePasswordDlg::IDC_ENTRY, "oper");
        dialog.OnOK();
        dialog.SetDlgItemText(CNamePasswordDlg::IDC_ENTRY, "watch");
        dialog.OnOK();
    });
    app->OnCloseStation();
    ASSERT_TRUE(app->UserLoggedIn());
    EXPECT_EQ(app->InProgrammingMode(), 0);
    EXPECT_FALSE(frame->m_wndSiteBar.IsVisible());
    EXPECT_FALSE(app->SiteToolBarShown());
}

// Four caption double-clicks on the small window visit the corners of the area below the bar,
// each time from a frozen copy of the picture; a click on the large window's caption neither
// freezes nor moves it.
TEST_F(VideoWindow, CaptionDoubleClicksGoRoundTheCorners) {
    PressProgram();
    app->ShowThirdVideo();
    CVideoScreen& video = frame->m_wndVideo;
    CRect window;
    video.GetWindowRect(&window);
    const CSize size = window.Size();
    ASSERT_LE(size.cx, 350);
    const CRect area = app->GetVideoWindowRect(0, 0, CMor3App::VideoRect::FullBelowToolBar);
    const std::vector<CPoint> expected = {
        {area.left, area.top},
        {area.right - size.cx, area.top},
        {area.right - size.cx, area.bottom - size.cy},
        {area.left, area.bottom - size.cy},
        {area.left, area.top},
    };
    std::vector<CPoint> visited;
    for (size_t i = 0; i < expected.size(); ++i) {
        video.SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
        visited.push_back(VideoCorner());
    }
    EXPECT_EQ(visited, expected);
    const auto captures = [this] {
        size_t count = 0;
        for (const std::string& line : LogLines()) {
            count += line.find("Executing Temporary Capture") != std::string::npos ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(captures(), expected.size());

    app->ShowFullVideo("Camera 1", 0);
    const CPoint before = VideoCorner();
    video.SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, 0);
    video.SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_EQ(VideoCorner(), before) << "the large window stays where it is";
    EXPECT_EQ(captures(), expected.size() + 1) << "only the double click froze the picture";

    // Only the caption activates the window.
    EXPECT_EQ(video.SendMessage(WM_MOUSEACTIVATE, 0, MAKELPARAM(HTCAPTION, WM_LBUTTONDOWN)),
              MA_ACTIVATE);
    EXPECT_EQ(video.SendMessage(WM_MOUSEACTIVATE, 0, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
              MA_NOACTIVATE);
}

// The same with a real mouse on the caption the framework draws: double clicks (as Qt delivers
// them: press, release, press, double click, release) send the small window round the corners;
// the large window does not follow a drag; a press in the picture leaves the focus with the map,
// a press on the caption takes it.
TEST_F(VideoWindow, ARealMouseOnTheCaptionReachesTheSameRules) {
    QTestPrivate::qtestMouseButtons = Qt::NoButton;
    PressProgram();
    app->ShowThirdVideo();
    CVideoScreen& video = frame->m_wndVideo;
    QWidget* window = mor::afx::WindowWidget(&video);
    ASSERT_NE(window, mor::afx::ClientWidget(&video)) << "the window has a caption";
    const auto caption = [&] { return QPoint(window->width() - 20, 10); };
    ASSERT_EQ(video.SendMessage(WM_NCHITTEST, 0,
                                MAKELPARAM(window->mapToGlobal(caption()).x(),
                                           window->mapToGlobal(caption()).y())),
              static_cast<LRESULT>(HTCAPTION));
    const CRect area = app->GetVideoWindowRect(0, 0, CMor3App::VideoRect::FullBelowToolBar);
    CRect rect;
    video.GetWindowRect(&rect);
    const CSize size = rect.Size();
    const std::vector<CPoint> expected = {
        {area.left, area.top},
        {area.right - size.cx, area.top},
        {area.right - size.cx, area.bottom - size.cy},
        {area.left, area.bottom - size.cy},
    };
    std::vector<CPoint> visited;
    for (size_t i = 0; i < expected.size(); ++i) {
        QTest::mousePress(window, Qt::LeftButton, {}, caption());
        QTest::mouseRelease(window, Qt::LeftButton, {}, caption());
        QTest::mousePress(window, Qt::LeftButton, {}, caption());
        QTest::mouseDClick(window, Qt::LeftButton, {}, caption());
        QTest::mouseRelease(window, Qt::LeftButton, {}, caption());
        visited.push_back(VideoCorner());
    }
    EXPECT_EQ(visited, expected);

    // The small window follows a drag of its caption.
    const CPoint dragFrom = VideoCorner();
    QTest::mousePress(window, Qt::LeftButton, {}, caption());
    QTest::mouseMove(window, caption() + QPoint(-40, 5));
    QTest::mouseRelease(window, Qt::LeftButton, {}, caption());
    EXPECT_EQ(VideoCorner() - dragFrom, CSize(-40, 5));

    app->ShowFullVideo("Camera 1", 0);
    const CPoint before = VideoCorner();
    QTest::mousePress(window, Qt::LeftButton, {}, caption());
    QTest::mouseMove(window, caption() + QPoint(-40, 5));
    QTest::mouseRelease(window, Qt::LeftButton, {}, caption());
    QTest::mouseDClick(window, Qt::LeftButton, {}, caption());
    QTest::mouseRelease(window, Qt::LeftButton, {}, caption());
    EXPECT_EQ(VideoCorner(), before) << "the large window stays where it is";

    QWidget* top = window->window();
    app->MapView()->SetFocus();
    QWidget* mapFocus = top->focusWidget();
    ASSERT_NE(mapFocus, nullptr);
    QTest::mousePress(mor::afx::ClientWidget(&video), Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseRelease(mor::afx::ClientWidget(&video), Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(top->focusWidget(), mapFocus) << "the picture leaves the focus alone";
    QTest::mousePress(window, Qt::LeftButton, {}, caption());
    QTest::mouseRelease(window, Qt::LeftButton, {}, caption());
    EXPECT_EQ(top->focusWidget(), mor::afx::ClientWidget(&video)) << "the caption activates";
}

} // namespace
} // namespace mor::app::test
