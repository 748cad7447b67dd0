// The console on the sample site, as a person sees it after logging in: the top bar over the
// main frame, the dialog bar at the right and the first map in its window.

#include "app/AppTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/frame/CMonitorToolBar.h"
#include "console/frame/CTopBar.h"
#include "console/mapview/CLocatorView.h"
#include "console/site/CPlan.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/MDIChildWnd.h"
#include "platform/afx/qt/AfxQt.h"
#include "tools/sample-site/SampleSite.h"

#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QTest>

namespace mor::app::test {
namespace {

class Screenshot : public AppTest {};

TEST_F(Screenshot, MainWindowShowsTheFrameTheTopBarAndTheFirstMap) {
    WriteSite();
    LogInAs(samplesite::kAdministrator.m_user, samplesite::kAdministrator.m_password);
    ASSERT_TRUE(Start(Build::StandaloneDX));
    ASSERT_NE(app->SiteDocument(), nullptr);
    ASSERT_NE(app->SiteDocument()->m_pCurrentUser, nullptr);
    EXPECT_EQ(app->SiteDocument()->m_pCurrentUser->m_String1, samplesite::kAdministrator.m_user);
    ASSERT_NE(app->SiteDocument()->m_pCurrentMap, nullptr);
    CLocatorView* view = app->MapView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(app->MapFrame()->IsWindowVisible());
    EXPECT_FALSE(app->MainFrame()->m_wndSplash.IsWindowVisible());
    // The window is made; let it paint.
    mor::afx::test::PumpUntil([&] { return view->BlinkThreadRunning(); });
    mor::afx::test::Pump();
    const std::filesystem::path file = folder() / "console.png";
    ASSERT_TRUE(app->MainFrame()->SaveScreenshot(file.string()));
    const std::filesystem::path kept = std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "console.png";
    std::filesystem::copy_file(file, kept, std::filesystem::copy_options::overwrite_existing);

    QImage shot(QString::fromStdString(file.string()));
    ASSERT_FALSE(shot.isNull());
    // The top bar at (0, 0) and the frame 40 below it, both 800 wide: 800 x 600 in all.
    EXPECT_EQ(shot.width(), 800);
    EXPECT_EQ(shot.height(), 600);
    // The top bar: its grey panel beside the Maps button, and the logo.
    EXPECT_EQ(QColor(shot.pixel(8, 60)), QColor(192, 192, 192));
    EXPECT_EQ(QColor(shot.pixel(700, 20)), QColor(0, 40, 96));

    // The map window shows the current map's picture where the view is.
    const QImage map = mor::afx::RenderClient(view);
    ASSERT_FALSE(map.isNull());
    // The screenshot starts at the screen's origin, where the top bar stands.
    CPoint origin(0, 0);
    view->ClientToScreen(&origin);
    ASSERT_GT(map.width(), 200);
    ASSERT_GT(map.height(), 200);
    // Where the view's picture lies in the screenshot (a pixel or two may separate what the
    // window reports from where the platform puts it): every sample matches there.
    auto matches = [&](int dx, int dy, int* samples) {
        int same = 0;
        *samples = 0;
        for (int y = 100; y < map.height() - 20; y += 37) {
            for (int x = 20; x < map.width() - 20; x += 41) {
                const QPoint onScreen(origin.x + x + dx, origin.y + y + dy);
                if (onScreen.y() < 79 || onScreen.y() >= shot.height() ||
                    onScreen.x() >= shot.width()) {
                    continue; // under the top bar, or off the screenshot
                }
                ++*samples;
                same += shot.pixel(onScreen) == map.pixel(x, y) ? 1 : 0;
            }
        }
        return same;
    };
    bool found = false;
    for (int dy = -2; dy <= 2 && !found; ++dy) {
        for (int dx = -2; dx <= 2 && !found; ++dx) {
            int samples = 0;
            const int same = matches(dx, dy, &samples);
            ASSERT_GT(samples, 20);
            found = same == samples;
        }
    }
    EXPECT_TRUE(found);
    // The picture is not a blank window.
    QColor first(map.pixel(20, 100));
    bool varied = false;
    for (int x = 20; x < map.width() - 20 && !varied; x += 7) {
        varied = QColor(map.pixel(x, 150)) != first;
    }
    EXPECT_TRUE(varied);
    // Below and beside the picture the view's own white stock brush shows.
    const QColor beyond(255, 255, 255);
    ASSERT_GT(map.height(), 430);
    ASSERT_GT(map.width(), 625);
    EXPECT_EQ(QColor(map.pixel(10, map.height() - 5)), beyond) << "below the picture";
    EXPECT_EQ(QColor(map.pixel(map.width() - 5, 10)), beyond) << "beside the picture";
}

// The ground floor after the overview's link to it, kept for people to look at: its dome, the
// other icons and the picture's labels each stand clear of the others.
TEST_F(Screenshot, TheGroundFloorShowsItsIconsBesideTheLabels) {
    WriteSite();
    LogInAs(samplesite::kAdministrator.m_user, samplesite::kAdministrator.m_password);
    ASSERT_TRUE(Start(Build::StandaloneDX));
    CLocatorView* view = app->MapView();
    ASSERT_NE(view, nullptr);
    QWidget* widget = mor::afx::WindowWidget(view);
    // The middle of the overview's link to the ground floor.
    const QPoint link(308, 162);
    QTest::mousePress(widget, Qt::LeftButton, {}, link);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, link);
    ASSERT_NE(app->SiteDocument()->m_pCurrentMap, nullptr);
    ASSERT_EQ(app->SiteDocument()->m_pCurrentMap->m_String2, samplesite::kGroundFloorMap);
    mor::afx::test::PumpUntil([&] { return view->BlinkThreadRunning(); });
    mor::afx::test::Pump();
    const std::filesystem::path file = folder() / "ground-floor.png";
    ASSERT_TRUE(app->MainFrame()->SaveScreenshot(file.string()));
    const std::filesystem::path kept =
        std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "ground-floor.png";
    std::filesystem::copy_file(file, kept, std::filesystem::copy_options::overwrite_existing);
    EXPECT_FALSE(QImage(QString::fromStdString(file.string())).isNull());
}

// Programming mode as the installer sees it: the site-type tool bar, the monitor tool bar
// for switcher programming and the Pending button's red frame. Kept for people to look at.
TEST_F(Screenshot, ProgrammingModeShowsBothToolBarsAndThePendingFlash) {
    WriteSite();
    LogInAs(samplesite::kAdministrator.m_user, samplesite::kAdministrator.m_password);
    ASSERT_TRUE(Start(Build::StandaloneDX));
    CMainFrame* frame = app->MainFrame();
    app->TopBar()->SendMessage(WM_COMMAND, MAKEWPARAM(CTopBar::IDC_PROGRAM, BN_CLICKED), 0);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(33006, BN_CLICKED), 0);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(32902, BN_CLICKED), 0); // monitor 3
    // With no alarm active the blink thread puts the flash out within a second: held still,
    // with what it posted before it stopped taken first, so the shot shows the flash as set.
    CLocatorView* view = app->MapView();
    ASSERT_NE(view, nullptr);
    view->StopBlinkThread();
    mor::afx::test::Pump();
    app->TopBar()->m_bFlash = 1;
    app->TopBar()->RepaintFlash();
    EXPECT_TRUE(frame->m_wndSiteBar.IsVisible());
    EXPECT_TRUE(frame->m_wndMonitorBar.IsVisible());
    mor::afx::test::Pump();
    const std::filesystem::path file = folder() / "programming.png";
    ASSERT_TRUE(frame->SaveScreenshot(file.string()));
    const std::filesystem::path kept =
        std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "programming.png";
    std::filesystem::copy_file(file, kept, std::filesystem::copy_options::overwrite_existing);
    QImage shot(QString::fromStdString(file.string()));
    ASSERT_FALSE(shot.isNull());
    // Every button of the monitor tool bar shows its text under its picture.
    CMonitorToolBar& monitors = frame->m_wndMonitorBar;
    const QFontMetrics metrics = mor::afx::ClientWidget(&monitors)->fontMetrics();
    ASSERT_EQ(monitors.GetCount(), 68);
    for (int slot = 0; slot < monitors.GetCount(); ++slot) {
        SCOPED_TRACE(slot);
        CRect r;
        monitors.GetItemRect(slot, &r);
        const QString text = QString::fromStdString(monitors.GetButtonText(slot));
        EXPECT_LE(metrics.horizontalAdvance(text), r.Width() - 4);
        EXPECT_GE(r.Height(), 22 + metrics.height());
    }
    EXPECT_EQ(monitors.GetButtonText(4), "1");
    EXPECT_EQ(monitors.GetButtonText(67), "64");
    // The red frame 3 pixels left of the Pending button (x 490 to 550, y 20 to 55).
    EXPECT_EQ(QColor(shot.pixel(487, 35)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(shot.pixel(486, 35)), QColor(255, 0, 0));
}

} // namespace
} // namespace mor::app::test
