// Steps of the running console around the map view: the blink pause a map change starts
// ("pauseblink"), the small live window stepping aside from an alarm under it
// ("movevideoonalarm"), the view's Print and Print Preview, and the live window taking the keys
// from the alarm responses dialog and the preset panel.

#include "app/AppTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "console/devices/CPresetPanel.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/mapview/CLocatorView.h"
#include "console/services/ConsoleSettings.h"
#include "console/site/CPlan.h"
#include "console/site/CSite.h"
#include "platform/afx/PrintDialog.h"
#include "platform/afx/qt/AfxQt.h"
#include "tools/sample-site/SampleSite.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <string>

namespace mor::app::test {
namespace {

// Starts a chosen build on the sample site and drives its map view, main frame and live window
// through messages and direct calls, then checks counters, window positions, focus and printed
// output. StartAs must run first in a test, because it fills the pointers to the view, document
// and frame that the rest of the test uses. Dialog answers are queued on `prompts` before the
// command that opens the dialog, since that command does not return until the dialog is closed.
class MapViewSteps : public AppTest {
protected:
    // The site files and the login have to be in place before Start, which brings the console up
    // with them. The pointers are taken only once Start has succeeded and stay null until then.
    void StartAs(Build build) {
        WriteSite();
        LogInAs("admin", "korvane");
        ASSERT_TRUE(Start(build));
        view = app->MapView();
        ASSERT_NE(view, nullptr);
        doc = app->SiteDocument();
        frame = app->MainFrame();
        ASSERT_NE(doc->m_pCurrentMap, nullptr);
    }
    // Gives the first map that is neither the current one nor the monitor map, or null if there is
    // none. The blink test makes the result the current map, so its next call finds a different
    // one and each case is a real change of map.
    CPlan* OtherMap() const {
        for (const auto& [name, object] : doc->m_Plans) {
            auto* map = dynamic_cast<CPlan*>(object);
            if (map && map != doc->m_pCurrentMap && name != CLocatorDoc::kMonitorMapKey) {
                return map;
            }
        }
        return nullptr;
    }

    CLocatorView* view = nullptr;
    CLocatorDoc* doc = nullptr;
    CMainFrame* frame = nullptr;
};

TEST_F(MapViewSteps, AMapChangeStartsTheBlinkPauseOfTheProfile) {
    StartAs(Build::Standalone3D);
    struct Case {
        const char* name;
        std::function<void()> profile;
        int pause;
    };
    // The default has to come first, because the later cases write "pauseblink" and nothing
    // removes it again. The console is already running when they do, so the new value must take
    // effect at the map change and not only at the next start. In the last case 900 is cut to 30.
    const Case cases[] = {
        {"the default", [] {}, 2},
        {"as the profile says", [this] { WriteProfile("settings", "pauseblink", 5); }, 5},
        {"no longer than 30 cycles", [this] { WriteProfile("settings", "pauseblink", 900); }, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.profile();
        // The blink thread must not count the pause down before it is read.
        view->StopBlinkThread();
        CPlan* next = OtherMap();
        ASSERT_NE(next, nullptr);
        // Starting from zero means that a count read below can only have been set by the
        // SetCurrentMap call just before it.
        BlinkPauseCount().store(0);
        app->SetCurrentMap(nullptr);
        EXPECT_EQ(BlinkPauseCount().load(), 0) << "no map given, no pause";
        doc->m_pCurrentMap = next;
        app->SetCurrentMap(next);
        EXPECT_EQ(BlinkPauseCount().load(), c.pause);
        // The blink thread counts it down and the view ends it.
        view->StartBlinkThread();
        EXPECT_TRUE(afx::test::PumpUntil([] { return BlinkPauseCount().load() == 0; }));
    }
}

TEST_F(MapViewSteps, TheSmallLiveWindowStepsAsideFromAnAlarmUnderIt) {
    StartAs(Build::StandaloneDX);
    CSite* site = nullptr;
    for (CObject* object : *doc->m_pCurrentList) {
        site = dynamic_cast<CSite*>(object);
        if (site) {
            break;
        }
    }
    ASSERT_NE(site, nullptr);
    CVideoScreen& video = frame->m_wndVideo;
    // The site's location is in the view's client coordinates, while GetWindowRect reports screen
    // coordinates. The point is converted once here so that the two can be compared throughout the
    // test.
    CPoint at = site->m_Location;
    view->ClientToScreen(&at);
    struct Case {
        const char* name;
        int setting;
        int alarm;
        bool thirdWindow;
        bool overSite;
        bool moved;
    };
    // The first case meets every condition for a move. Each later one takes away exactly one of
    // them: the setting, the alarm, the small window or the overlap.
    const Case cases[] = {
        {"an alarm under the small window moves it", 1, 1, true, true, true},
        {"not without movevideoonalarm", 0, 1, true, true, false},
        {"not for a redraw that is no alarm", 1, 0, true, true, false},
        {"not for full-screen video", 1, 1, false, true, false},
        {"not for a site beside the window", 1, 1, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteProfile("Settings", "movevideoonalarm", c.setting);
        if (c.thirdWindow) {
            app->ShowThirdVideo();
            ASSERT_EQ(app->VideoMode(), 2);
            CRect rect;
            video.GetWindowRect(&rect);
            // Over the site, or well away from it.
            CPoint corner = c.overSite ? at - CSize(10, 10) : at + CSize(rect.Width() + 40, 0);
            // MoveWindow places the window relative to its parent, so the corner worked out on the
            // screen is converted first. Over the site, the corner lies 10 pixels left of and
            // above the point, which puts the point just inside the window. Beside it, the window
            // starts its own width plus 40 pixels to the right.
            video.GetParent()->ScreenToClient(&corner);
            video.MoveWindow(corner.x, corner.y, rect.Width(), rect.Height());
        } else {
            app->ShowFullVideo("Camera 1", 0);
        }
        CVideoScreen::ResetCorners();
        CRect before;
        video.GetWindowRect(&before);
        // Confirms the starting position before the redraw. Without this, a case that expects no
        // move could pass merely because the window was never over the site.
        ASSERT_EQ(before.PtInRect(at) != FALSE, c.overSite);
        view->InvalidateSite(site, c.alarm);
        CRect after;
        video.GetWindowRect(&after);
        EXPECT_EQ(after != before, c.moved);
        if (c.moved) {
            EXPECT_FALSE(after.PtInRect(at)) << "the alarm shows";
        }
    }
}

TEST_F(MapViewSteps, PrintAndPreviewGoThroughThePrintLayerOnlyWithTheReport) {
    StartAs(Build::Standalone3D);
    const std::filesystem::path pdf = folder() / "map.pdf";
    ::setenv(afx::kPrinterPdfVariable, pdf.c_str(), 1);
    // Runs the view's update handler for Print against a recording object, so the enabled state
    // can be read without opening a menu.
    const auto enabled = [&] {
        RecordedCmdUI ui;
        ui.m_nID = CLocatorView::ID_FILE_PRINT;
        ui.DoUpdate(view, TRUE);
        return ui.enabled;
    };
    doc->m_nReportState = 0;
    EXPECT_FALSE(enabled()) << "only the system information is printed";
    doc->m_nReportState = 1;
    EXPECT_TRUE(enabled());

    prompts->AnswerPrintDialog(IDOK);
    view->SendMessage(WM_COMMAND, CLocatorView::ID_FILE_PRINT, 0);
    EXPECT_EQ(prompts->PrintDialogs(), 1);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(afx::test::PdfPageCount(pdf), 1);

    // The preview comes up as a top-level Qt window, so events are pumped until a visible one is
    // found among the application's windows. The print dialog count must still be 1 afterwards,
    // from the Print command above.
    view->SendMessage(WM_COMMAND, CLocatorView::ID_FILE_PRINT_PREVIEW, 0);
    QPrintPreviewDialog* preview = nullptr;
    EXPECT_TRUE(afx::test::PumpUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<QPrintPreviewDialog*>(w); found && found->isVisible()) {
                preview = found;
            }
        }
        return preview != nullptr;
    }));
    EXPECT_EQ(prompts->PrintDialogs(), 1) << "the preview asks for no printer";
    if (preview) {
        preview->close();
    }
    // Lets the closing of the preview be worked off while the report state is still 1 and the PDF
    // variable still set.
    afx::test::Pump();
    doc->m_nReportState = 0;
    ::unsetenv(afx::kPrinterPdfVariable);
}

// A click on the responses dialog, and a preset gone to on the panel, give the live window the
// keys (enabled first), so that the operator steers the dome with them at once.
TEST_F(MapViewSteps, TheLiveWindowTakesTheKeysFromTheResponsesDialogAndThePresetPanel) {
    StartAs(Build::Standalone3D);
    CVideoScreen& video = frame->m_wndVideo;
    app->ShowThirdVideo();
    QWidget* liveClient = afx::ClientWidget(&video);
    QWidget* top = afx::WindowWidget(frame)->window();

    // With the live window disabled and the focus on the view, both flags below can turn true only
    // through the click on the dialog.
    video.EnableWindow(FALSE);
    view->SetFocus();
    bool enabledAfterClick = false;
    bool focusedAfterClick = false;
    prompts->AnswerModal([&](CDialog& dialog) {
        // An empty spot of the dialog, as a person clicks it.
        QTest::mouseClick(afx::ClientWidget(&dialog), Qt::LeftButton, {}, QPoint(3, 3));
        enabledAfterClick = video.IsWindowEnabled() != FALSE;
        // The live window may be the focus widget of the main window or of the dialog, or hold the
        // focus only by the account of CWnd. Any one of the three is accepted.
        focusedAfterClick = top->focusWidget() == liveClient ||
                            afx::WindowWidget(&dialog)->focusWidget() == liveClient ||
                            CWnd::GetFocus() == &video;
        dialog.EndDialog(IDCANCEL);
    });
    // The handler queued above runs inside this call, while the dialog is open. It stores its
    // findings in the two flags, which are checked once the dialog has ended.
    frame->SendMessage(WM_COMMAND, 33001, 0); // Alarm Responses
    EXPECT_TRUE(enabledAfterClick);
    EXPECT_TRUE(focusedAfterClick);

    ASSERT_NE(app->PresetPanel(), nullptr);
    CPresetPanel& panel = *app->PresetPanel();
    ASSERT_TRUE(panel.m_focusLiveVideo) << "the panel hands the keys to the live window";
    // The same starting state as for the dialog, after which the panel's callback is called
    // directly instead of through a preset.
    video.EnableWindow(FALSE);
    view->SetFocus();
    panel.m_focusLiveVideo();
    EXPECT_TRUE(video.IsWindowEnabled());
    EXPECT_EQ(top->focusWidget(), liveClient);
}

} // namespace
} // namespace mor::app::test
