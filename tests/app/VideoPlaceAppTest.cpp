// The document's small commands on the running console: the video window's place stored on
// the current map through button 9 of the site-type tool bar, and a contact's alarm call to
// its camera.

#include "app/AppTestSupport.h"

#include "console/devices/AlarmState.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/mapview/CLocatorView.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CPlan.h"
#include "platform/base/Format.h"

#include <string>
#include <vector>

namespace mor::app::test {
namespace {

namespace AlarmState = mor::devices::AlarmState;
using Strings = std::vector<std::string>;

constexpr UINT kVideoPlaceButton = 32794;
constexpr int kLobbyDoor = 1;

class DocumentCommands : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartAsOperatorWithoutPort());
        doc = app->SiteDocument();
        frame = app->MainFrame();
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(doc->m_pCurrentMap, nullptr);
        app->LinkSendQueue().Clear();
    }

    // The video window over the map with its top-left at `corner` of the map area.
    void PlaceVideo(CPoint corner) {
        app->ShowThirdVideo();
        const CPoint origin = frame->m_ptOrigin;
        frame->m_wndVideo.MoveWindow(CRect(corner.x + origin.x, corner.y + origin.y,
                                           corner.x + origin.x + 320, corner.y + origin.y + 241));
    }
    void PressButton9() { frame->m_wndSiteBar.SendMessage(WM_COMMAND, kVideoPlaceButton, 0); }

    // The current map's place as the saved iconic file holds it.
    CPoint SavedLocation() const {
        CLocatorDoc reread;
        reread.m_strUserFile = doc->m_strUserFile;
        reread.m_strDataFile = doc->m_strDataFile;
        reread.m_str3rdFile = doc->m_str3rdFile;
        EXPECT_TRUE(reread.OnOpenDocument(doc->m_strDataFile));
        const auto* plan = dynamic_cast<CPlan*>(reread.m_Plans.Get(doc->m_pCurrentMap->m_String2));
        EXPECT_NE(plan, nullptr);
        return plan ? plan->m_Location : CPoint(-1, -1);
    }

    CLocatorDoc* doc = nullptr;
    CMainFrame* frame = nullptr;
};

TEST_F(DocumentCommands, Button9StoresTheVideoWindowsPlaceOnTheCurrentMap) {
    PlaceVideo(CPoint(210, 140));
    PressButton9();
    EXPECT_EQ(doc->m_pCurrentMap->m_Location, CPoint(210, 140));
    EXPECT_EQ(SavedLocation(), CPoint(210, 140));

    // The third-screen video comes back where it was put.
    app->OnVideoOff();
    app->ShowThirdVideo();
    CRect rect;
    frame->m_wndVideo.GetWindowRect(&rect);
    frame->ScreenToClient(&rect);
    EXPECT_EQ(rect.TopLeft(), CPoint(210 + frame->m_ptOrigin.x, 140 + frame->m_ptOrigin.y));
}

TEST_F(DocumentCommands, NothingIsStoredInMonitorPlanModeOrWithoutTheVideo) {
    PlaceVideo(CPoint(100, 90));
    PressButton9();
    ASSERT_EQ(SavedLocation(), CPoint(100, 90));
    struct Case {
        const char* name;
        bool monitorPlan;
        bool video;
    };
    const Case cases[] = {
        {"monitor-plan mode", true, true},
        {"the video window hidden", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceVideo(CPoint(300, 200));
        if (!c.video) {
            app->OnVideoOff();
        }
        app->SetMonitorPlanMode(c.monitorPlan ? 1 : 0);
        PressButton9();
        app->SetMonitorPlanMode(0);
        EXPECT_EQ(doc->m_pCurrentMap->m_Location, CPoint(100, 90));
        EXPECT_EQ(SavedLocation(), CPoint(100, 90));
    }
}

TEST_F(DocumentCommands, TheAlarmCallGoesToTheCameraOfTheSite) {
    auto* lobby = dynamic_cast<CAlarmSite*>(doc->m_AlarmSites.Get(kLobbyDoor));
    ASSERT_NE(lobby, nullptr);
    struct Case {
        uint16_t word4;
        Strings queued;
    };
    const Case cases[] = {
        {8, {"007.00~"}},    {1, {"000.00~"}},
        {1000, {"999.00~"}}, {0, {}}, // no camera: address -1 is nobody's
        {1001, {}},                   // beyond three digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word4);
        app->LinkSendQueue().Clear();
        lobby->m_Word4 = c.word4;
        EXPECT_EQ(doc->QueueDotCommand(*lobby), c.queued.empty() ? 0 : 1);
        EXPECT_EQ(app->LinkSendQueue().Entries(), c.queued);
    }
    EXPECT_TRUE(Contains(LogLines(), mor::Format("Alarm call of site %u not queued, no camera",
                                                 unsigned(lobby->m_Word2))));

    // The idle pass calls through it: a contact that asks for the call and has no camera
    // sends none.
    lobby->m_Word4 = 0;
    lobby->SetWord(1, 3);
    app->LinkSendQueue().Clear();
    app->AlarmStates().SetBits(kLobbyDoor, AlarmState::ReportedOn);
    app->OnIdle(0);
    for (const std::string& queued : app->LinkSendQueue().Entries()) {
        EXPECT_EQ(queued.find('.'), std::string::npos) << queued;
    }
    lobby->m_Word4 = 8;
    app->LinkSendQueue().Clear();
    app->AlarmStates().SetBits(kLobbyDoor, AlarmState::ReportedOn);
    app->OnIdle(0);
    EXPECT_TRUE(Contains(app->LinkSendQueue().Entries(), "007.00~"));
}

// The sample site keeps the live video where it hides nothing the operator must see: on each
// map, in the DirectShow build's larger video window, no icon lies under it, and it stands
// below the top bar and above the status bar.
class SampleVideoPlace : public AppTest {};

TEST_F(SampleVideoPlace, TheThirdScreenVideoHidesNoIconOfAnyMap) {
    WriteSite();
    LogInAs("admin", "korvane");
    ASSERT_TRUE(Start(Build::StandaloneDX));
    CLocatorDoc* doc = app->SiteDocument();
    CLocatorView* view = app->MapView();
    CMainFrame* frame = app->MainFrame();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(doc->m_MapPlans.size(), 3u);
    CRect statusBar;
    frame->m_wndStatusBar.GetWindowRect(&statusBar);
    for (CPlan* map : doc->m_MapPlans) {
        SCOPED_TRACE(map->m_String2);
        doc->m_pCurrentMap = map;
        app->SetCurrentMap(map);
        app->ShowThirdVideo();
        CRect video;
        frame->m_wndVideo.GetWindowRect(&video);
        EXPECT_EQ(video.Size(), CSize(328, 266));
        EXPECT_GE(video.top, 79) << "under the top bar";
        EXPECT_LE(video.bottom, statusBar.top);
        EXPECT_LE(video.right, 800);
        ASSERT_GT(map->m_SiteList.GetCount(), 0);
        for (CObject* object : map->m_SiteList) {
            const auto* site = static_cast<const CSite*>(object);
            CRect icon = site->GetBoundingRect();
            view->ClientToScreen(&icon);
            CRect common;
            EXPECT_FALSE(common.IntersectRect(icon, video)) << site->m_String3 << " is under it";
        }
        app->OnVideoOff();
    }
}

} // namespace
} // namespace mor::app::test
