// The "System Info" report window on the running console: each command shows its report in
// the memo view, "Exit System Info" and the logout hide it and give the map the whole area,
// the commands' update rules, and a report window the operator closed.

#include "app/AppTestSupport.h"
#include "support/AppTestAccess.h"

#include "afx/AfxTestSupport.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/mapview/CMemoView.h"
#include "platform/afx/MDIChildWnd.h"
#include "platform/archive/MapStringToString.h"
#include "platform/archive/MapWordToOb.h"

#include <string>

namespace mor::app::test {
namespace {

constexpr UINT kExitSystemInfo = 32783;
constexpr const char* kHead = "\r\nSYSTEM PROGRAMMING INFORMATION\r\n\r\n";

// Drives the report window of a logged-in console through real command messages and reads the
// outcome back from the document, the frames and the memo text. SetUp stops the test if the
// document, main frame or map frame is missing, so the helpers and tests use these pointers
// unchecked. The report frame is looked up afresh on each call, because it may be created, hidden
// or destroyed between two steps.
class ReportWindow : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartAsOperatorOnSampleSite());
        doc = app->SiteDocument();
        frame = app->MainFrame();
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(app->MapFrame(), nullptr);
    }

    // SendMessage returns only after the command was handled, so a test can check the result on
    // its next line. BN_CLICKED is 0, which leaves the bare id in wParam, and the zero lParam
    // names no control.
    void Command(UINT id) { frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    bool Enabled(UINT id) {
        RecordedCmdUI ui;
        ui.m_nID = id;
        // TRUE disables a command that has no handler, so such an id reads as off.
        ui.DoUpdate(frame, TRUE);
        return ui.enabled;
    }

    CFrameWnd* Report() const { return doc->FindReportFrame(); }
    bool ReportVisible() const { return Report() && Report()->IsWindowVisible(); }
    std::string ReportText() const {
        // With no report frame, or with another kind of view active in it, the text stays empty
        // and the caller's search fails instead of a null pointer being used.
        auto* memo = Report() ? dynamic_cast<CMemoView*>(Report()->GetActiveView()) : nullptr;
        std::string text;
        if (memo) {
            memo->GetEditCtrl().GetWindowText(text);
        }
        return text;
    }
    bool VideoVisible() const { return frame->m_wndVideo.IsWindowVisible() != FALSE; }

    CLocatorDoc* doc = nullptr;
    CMainFrame* frame = nullptr;
};

TEST_F(ReportWindow, EachCommandShowsItsReportInTheMemoViewOverTheVideo) {
    // A schedule group and a camera's schedule, so that both schedule reports have a page.
    ASSERT_EQ(doc->m_Schedules.Get(2), nullptr);
    // The slots must be empty beforehand, or SetAt would replace an entry of the sample site.
    ASSERT_EQ(doc->m_ScheduleGroups.Get(2), nullptr);
    ASSERT_EQ(doc->m_Schedules.Get(1006), nullptr);
    ASSERT_NE(doc->m_Cameras.Get(6), nullptr);
    doc->m_Schedules.SetAt(2, new CMapWordToOb);
    // The key counts from zero while the report counts from one: key 2 is expected below as "TIME
    // SCHEDULE GROUP 3".
    doc->m_ScheduleGroups.SetAt(2, new CMapStringToString);
    // Key 1006 goes with camera 6, checked above, and is expected below as "TIME SCHEDULE SITE 6".
    doc->m_Schedules.SetAt(1006, new CMapWordToOb);

    struct Case {
        UINT id;
        int kind;
        const char* part;
    };
    // The kinds don't follow the order of the ids: 32779 gives 2 but 32780 gives 1.
    const Case cases[] = {
        {32778, 0, "CAMERA ASSIGNMENT"},
        {32779, 2, "IVRT  CYCL"},
        {32780, 1, "ICON TYPE"},
        {32781, 4, "USER FULL NAME:"},
        {32782, 3, "TIME SCHEDULE GROUP 3"},
        {33032, 5, "TIME SCHEDULE SITE 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The previous round's command took the video off. It has to be back each time, or the
        // check that the report hides it would prove nothing.
        app->ShowThirdVideo();
        ASSERT_TRUE(VideoVisible());
        ASSERT_TRUE(Enabled(c.id));
        Command(c.id);
        EXPECT_EQ(doc->m_nReportKind, c.kind);
        EXPECT_EQ(doc->m_nReportState, 1);
        EXPECT_TRUE(ReportVisible());
        EXPECT_EQ(doc->m_ReportFrames.GetSize(), 1) << "one report window, refreshed";
        const std::string text = ReportText();
        // Searching backwards from position 0 can match only there, so this tests that the text
        // starts with the heading.
        EXPECT_EQ(text.rfind(kHead, 0), 0u);
        EXPECT_NE(text.find(c.part), std::string::npos) << text.substr(0, 400);
        EXPECT_FALSE(VideoVisible());
        EXPECT_EQ(app->VideoMode(), 0);
        EXPECT_TRUE(Enabled(kExitSystemInfo));
    }
}

TEST_F(ReportWindow, ExitHidesTheReportAndMaximisesTheMapAndAReportShowsAgain) {
    Command(32780);
    ASSERT_TRUE(ReportVisible());
    CFrameWnd* report = Report();
    // The map must not be maximised beforehand, otherwise the later IsZoomed check would pass
    // without the command doing anything.
    app->MapFrame()->MDIRestore();
    ASSERT_FALSE(app->MapFrame()->IsZoomed());

    Command(kExitSystemInfo);
    EXPECT_EQ(doc->m_nReportState, 0);
    // Exit hides the frame and doesn't destroy it, so the saved pointer stays usable here and in
    // the comparison further down.
    EXPECT_FALSE(report->IsWindowVisible());
    EXPECT_TRUE(app->MapFrame()->IsZoomed());
    EXPECT_TRUE(app->MapFrame()->IsWindowVisible());
    EXPECT_EQ(frame->MDIGetActive(), app->MapFrame()) << "commands reach the map view";
    EXPECT_FALSE(Enabled(kExitSystemInfo));

    // The document's own call: state 0 shows the report again in the same window, state 1
    // hides it.
    app->ShowThirdVideo();
    doc->m_nReportKind = 4;
    doc->m_nReportState = 0;
    doc->ShowReportWindow();
    EXPECT_EQ(Report(), report);
    EXPECT_TRUE(report->IsWindowVisible());
    EXPECT_NE(ReportText().find("USER FULL NAME:"), std::string::npos);
    EXPECT_FALSE(VideoVisible());
    app->MapFrame()->MDIRestore();
    // The state isn't set by hand this time: the call before must have left it at 1 for this one
    // to hide the window.
    doc->ShowReportWindow();
    EXPECT_FALSE(report->IsWindowVisible());
    EXPECT_TRUE(app->MapFrame()->IsZoomed());
    EXPECT_EQ(doc->m_ReportFrames.GetSize(), 1);
}

TEST_F(ReportWindow, LogoutHidesTheReport) {
    Command(32778);
    ASSERT_TRUE(ReportVisible());
    app->LogOut();
    EXPECT_EQ(doc->m_nReportState, 0);
    EXPECT_FALSE(ReportVisible());
    EXPECT_TRUE(app->MapFrame()->IsWindowVisible());
}

TEST_F(ReportWindow, UpdateRulesFollowTheScreen) {
    const UINT reports[] = {32778, 32779, 32780, 32781, 32782, 33032};
    struct Case {
        const char* name;
        bool monitorPlan;
        bool monitorBar;
        bool presetPanel;
        bool enabled;
    };
    // One condition is switched on per row, so a refusal can be traced to that condition alone.
    const Case cases[] = {
        {"the map alone", false, false, false, true},
        {"monitor-plan mode", true, false, false, false},
        {"the monitor tool bar", false, true, false, false},
        {"the preset panel", false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three are set in every round, which also clears what the previous row switched on.
        app->SetMonitorPlanMode(c.monitorPlan ? 1 : 0);
        frame->ShowControlBar(&frame->m_wndMonitorBar, c.monitorBar ? TRUE : FALSE, FALSE);
        // The accessor gives a reference, so the flag is written directly and no panel is opened.
        AppTestAccess::PresetPanelShown(*app) = c.presetPanel ? 1 : 0;
        for (UINT id : reports) {
            EXPECT_EQ(Enabled(id), c.enabled) << id;
        }
        EXPECT_FALSE(Enabled(kExitSystemInfo)) << "no report shows";
    }
    // The last row leaves the preset panel flag on, and with it the report commands are refused.
    // The screen has to be free again before the next command.
    app->SetMonitorPlanMode(0);
    frame->ShowControlBar(&frame->m_wndMonitorBar, FALSE, FALSE);
    AppTestAccess::PresetPanelShown(*app) = 0;

    // While the report shows the site-type tool bar's buttons are off.
    Command(32781);
    EXPECT_TRUE(Enabled(kExitSystemInfo));
    EXPECT_FALSE(Enabled(32794));
    Command(kExitSystemInfo);
    EXPECT_TRUE(Enabled(32794));
}

TEST_F(ReportWindow, AWindowTheOperatorClosedIsNeitherUsedNorHiddenAgain) {
    Command(32778);
    CFrameWnd* report = Report();
    ASSERT_NE(report, nullptr);
    report->DestroyWindow();
    // Queued messages are handled before the checks. The saved pointer isn't used from here on,
    // since the window is gone.
    mor::afx::test::Pump();
    EXPECT_EQ(doc->FindReportFrame(), nullptr);
    EXPECT_EQ(doc->m_ReportFrames.GetSize(), 0);
    EXPECT_EQ(doc->m_nReportState, 0) << "the dialog bar's buttons work again";
    EXPECT_FALSE(Enabled(kExitSystemInfo));

    // Exit makes no new window for the report that is gone.
    Command(kExitSystemInfo);
    EXPECT_EQ(doc->m_nReportState, 0);
    EXPECT_EQ(doc->FindReportFrame(), nullptr);

    // The next report comes in a new window.
    Command(32779);
    EXPECT_TRUE(ReportVisible());
    EXPECT_NE(ReportText().find("IVRT  CYCL"), std::string::npos);
}

} // namespace
} // namespace mor::app::test
