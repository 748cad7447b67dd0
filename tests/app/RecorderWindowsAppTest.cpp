// The recorder windows of the running console's map view, with a stand-in control served under
// the reader control's class identifier: a click on the sample's recorder makes one window and
// connects it, a second click offers "Search", another recorder is refused while a window is
// open, "Vorn Playback" connects the same window again, a close request takes only its own
// window, and "MonitorScreen" remembers live video and does nothing under a modal dialog.

#include "app/AppTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "console/dialogs/recorders/CRecorderLinkDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/mapview/CLocatorView.h"
#include "console/services/AppFlags.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CPlan.h"
#include "console/site/CSiteList.h"
#include "console/site/CVorn.h"
#include "dialogs/FakeVidmoraControl.h"
#include "platform/afx/Menu.h"
#include "platform/afx/qt/AfxQt.h"

#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace mor::app::test {
namespace {

constexpr QPoint kGroundFloorLink{300, 154};
// The sample's recorder on the ground floor, and the place of a second one.
constexpr QPoint kRecorder{350, 370};
constexpr CPoint kSecondRecorderAt{640, 420};
constexpr QPoint kSecondRecorder{650, 430};
// The server room camera, on input 2 of the recorder.
constexpr uint16_t kServerRoomCamera = 2;

class RecorderWindows : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        FakeVidmoraControl::Register();
        ASSERT_NO_FATAL_FAILURE(StartAsOperatorWithoutPort());
        view = app->MapView();
        ASSERT_NE(view, nullptr);
        Click(kGroundFloorLink);
        ASSERT_EQ(app->SiteDocument()->m_pCurrentMap->m_String2, "Ground Floor");
    }
    void TearDown() override {
        FakeVidmoraControl::s_defaultConnectResult = 1;
        FakeVidmoraControl::Revoke();
        AppTest::TearDown();
    }

    QWidget* ViewWidget() const { return mor::afx::WindowWidget(view); }
    void Click(QPoint at) {
        QTest::mousePress(ViewWidget(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(ViewWidget(), Qt::LeftButton, {}, at);
    }
    std::vector<std::string> Calls() const {
        auto control = FakeVidmoraControl::Last();
        return control ? control->m_calls : std::vector<std::string>{};
    }
    bool Called(const std::string& call) const {
        const auto calls = Calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    CVorn* SampleRecorder() const { return app->SiteDocument()->m_Recorders.front(); }
    CVorn* AddSecondRecorder() {
        CPlan* ground = app->SiteDocument()->m_pCurrentMap;
        auto* second = new CVorn(kSecondRecorderAt, "Vorn", CSiteList::kRecorderIconCode, 1,
                                 "Ground Floor", "127.0.0.2", "Yard Vorn", 0, 0, 2);
        ground->m_SiteList.AddTail(second);
        ground->m_SiteList.RebuildRecorders();
        app->SiteDocument()->RebuildPlanArrays();
        return second;
    }
    // The view has handled every message posted to it before now.
    void Settle() {
        bool done = false;
        QMetaObject::invokeMethod(
            ViewWidget(), [&] { done = true; }, Qt::QueuedConnection);
        mor::afx::test::PumpUntil([&] { return done; });
    }

    CLocatorView* view = nullptr;
};

TEST_F(RecorderWindows, ARecorderClickMakesOneWindowConnectedOnPort1024) {
    Click(kRecorder);
    ASSERT_EQ(view->m_RecorderWnds.size(), 1u);
    CRecorderLinkDlg* window = view->m_RecorderWnds.front().get();
    EXPECT_EQ(window->GetWindowText(), "Vorn Main Vorn, IP Address 127.0.0.1");
    EXPECT_TRUE(window->IsConnected());
    const auto calls = Calls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "Full_Screen_Mode(1)");
    EXPECT_EQ(calls[1], "Multi_Screen_Mode(30)");
    EXPECT_EQ(calls[2], "Connect(127.0.0.1, 1024)");
    EXPECT_EQ(calls.back(), "Play()");

    // Clicked again once connected: the "Search" menu, and no second window.
    prompts->AnswerMenu(0);
    Click(kRecorder);
    EXPECT_EQ(view->m_RecorderWnds.size(), 1u);
    ASSERT_FALSE(prompts->Menus().empty());
    const CMenu* search = prompts->Menus().back().menu;
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetMenuItemID(0), CLocatorView::ID_SEARCH_LAST_1_MINUTE);
    std::string text;
    search->GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_EQ(text, "Last 1 min.");
}

TEST_F(RecorderWindows, AWindowOutlivesALogoutAndTheNextLoginWhileItsRecorderIsThere) {
    Click(kRecorder);
    ASSERT_EQ(view->m_RecorderWnds.size(), 1u);
    CRecorderLinkDlg* window = view->m_RecorderWnds.front().get();
    window->SetScreenMode(CRecorderLinkDlg::ID_SCREEN_SMALL);
    app->LogOut();
    EXPECT_EQ(view->m_RecorderWnds.size(), 1u);
    // The login reads the sites anew: the window takes the recorder read again.
    AnswerLogin("oper", "watch");
    app->OnLoginButton();
    ASSERT_TRUE(app->UserLoggedIn());
    ASSERT_EQ(view->m_RecorderWnds.size(), 1u);
    EXPECT_EQ(view->m_RecorderWnds.front().get(), window);
    EXPECT_EQ(window->Recorder(), SampleRecorder());
    EXPECT_TRUE(window->IsWindowVisible());
    EXPECT_TRUE(window->IsConnected());
    EXPECT_EQ(window->m_nLinkFlags & CRecorderLinkDlg::LinkSmallScreen,
              UINT(CRecorderLinkDlg::LinkSmallScreen));
    // A click on the recorder finds it: no second window.
    Click(kGroundFloorLink);
    prompts->AnswerMenu(0);
    Click(kRecorder);
    EXPECT_EQ(view->m_RecorderWnds.size(), 1u);

    // A recorder that is not read again takes its window with it.
    SampleRecorder()->m_String3 = "127.0.0.9";
    app->LogOut();
    AnswerLogin("oper", "watch");
    app->OnLoginButton();
    ASSERT_TRUE(app->UserLoggedIn());
    EXPECT_TRUE(view->m_RecorderWnds.empty());
}

TEST_F(RecorderWindows, AnotherRecorderIsRefusedWhileAWindowIsOpen) {
    AddSecondRecorder();
    Click(kRecorder);
    ASSERT_EQ(view->m_RecorderWnds.size(), 1u);
    Click(kSecondRecorder);
    EXPECT_EQ(view->m_RecorderWnds.size(), 1u);
    EXPECT_EQ(prompts->Texts().back(), "Only one Vorn connection is allowed.");
}

TEST_F(RecorderWindows, VornPlaybackConnectsTheSameWindowAgain) {
    // The first attempt fails: the window stays, not connected.
    FakeVidmoraControl::s_defaultConnectResult = 0;
    Click(kRecorder);
    FakeVidmoraControl::s_defaultConnectResult = 1;
    ASSERT_EQ(view->m_RecorderWnds.size(), 1u);
    CRecorderLinkDlg* window = view->m_RecorderWnds.front().get();
    EXPECT_EQ(prompts->Texts().back(), "Could not connect to Vorn");

    view->m_pRightClickedCamera =
        dynamic_cast<CSite*>(app->SiteDocument()->m_Cameras.Get(kServerRoomCamera));
    ASSERT_NE(view->m_pRightClickedCamera, nullptr);
    view->SendMessage(WM_COMMAND, CLocatorView::ID_VORN_PLAYBACK, 0);
    EXPECT_EQ(view->m_RecorderWnds.size(), 1u);
    EXPECT_FALSE(window->IsConnected());
    FakeVidmoraControl::Last()->m_connectResult = 1;
    view->SendMessage(WM_COMMAND, CLocatorView::ID_VORN_PLAYBACK, 0);
    EXPECT_EQ(view->m_RecorderWnds.size(), 1u);
    EXPECT_EQ(view->m_RecorderWnds.front().get(), window);
    EXPECT_TRUE(window->IsConnected());
    const auto calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Connect(127.0.0.1, 1024)"), 3);

    // Its search for the camera on input 2: one camera, small, index 1, back 60 seconds.
    const std::size_t from = Calls().size();
    view->SendMessage(WM_COMMAND, CLocatorView::ID_SEARCH_LAST_1_MINUTE, 0);
    const auto search = Calls();
    ASSERT_GE(search.size(), from + 3);
    EXPECT_EQ(search[from], "Full_Screen_Mode(2)");
    EXPECT_EQ(search[from + 1], "PlayCamera(1)");
    EXPECT_EQ(search[from + 2].rfind("Go_To_Time_Date(", 0), 0u);
}

TEST_F(RecorderWindows, ARightClickedCameraOffersWhatItsRecordersWindowAllows) {
    constexpr QPoint kLobbyCamera{45, 45};
    const auto rightClick = [&] {
        const std::size_t menus = prompts->Menus().size();
        prompts->AnswerMenu(0);
        QTest::mousePress(ViewWidget(), Qt::RightButton, {}, kLobbyCamera);
        std::vector<std::string> texts;
        if (prompts->Menus().size() > menus) {
            for (const CMenu::Item& item : prompts->Menus().back().menu->Items()) {
                texts.push_back(item.text);
            }
        }
        return texts;
    };
    // The camera's own recorder has a window: its searches, named by how far back they go.
    Click(kRecorder);
    EXPECT_EQ(rightClick(), (std::vector<std::string>{"Last 1 min.", "Last 5 min.", "Last 15 min.",
                                                      "From Start to Stop"}));
    EXPECT_EQ(app->InMonitorPlanMode(), 0);
    // Only another recorder's window is open: straight to the monitor screen.
    CVorn* second = AddSecondRecorder();
    CRecorderLinkDlg* own = view->FindRecorderWindow(SampleRecorder());
    own->m_nLinkFlags = 0;
    own->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    Settle();
    CRecorderLinkDlg* other = nullptr;
    view->OpenOrShowRecorderWindow(second, other);
    EXPECT_TRUE(rightClick().empty());
    EXPECT_EQ(app->InMonitorPlanMode(), 1);
}

TEST_F(RecorderWindows, ACloseRequestTakesOnlyItsOwnWindow) {
    CVorn* second = AddSecondRecorder();
    CRecorderLinkDlg* first = nullptr;
    CRecorderLinkDlg* other = nullptr;
    EXPECT_EQ(view->OpenOrShowRecorderWindow(SampleRecorder(), first), 1);
    EXPECT_EQ(view->OpenOrShowRecorderWindow(second, other), 1);
    CRecorderLinkDlg* again = nullptr;
    EXPECT_EQ(view->OpenOrShowRecorderWindow(SampleRecorder(), again), 0);
    EXPECT_EQ(again, first);
    EXPECT_EQ(view->FindRecorderWindow(second), other);
    EXPECT_EQ(view->FindRecorderWindow(nullptr), nullptr);

    // Enter in the first window asks to close it; a pointer that is no window is ignored.
    first->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    view->PostMessage(CLocatorView::WM_RECORDER_WND_CLOSED, 12345, 0);
    Settle();
    ASSERT_EQ(view->m_RecorderWnds.size(), 1u);
    EXPECT_EQ(view->m_RecorderWnds.front().get(), other);
}

TEST_F(RecorderWindows, TheMonitorScreenRemembersLiveVideoAndWaitsForModalDialogs) {
    struct Case {
        int videoMode;
        bool bitSet;
    };
    for (const Case c : {Case{2, true}, Case{0, false}, Case{1, false}}) {
        SCOPED_TRACE(c.videoMode);
        app->SetMonitorPlanMode(0);
        app->SetVideoMode(c.videoMode);
        SetAppFlags(AppFlag::VideoShownOnMonitorScreen);
        view->SendMessage(WM_COMMAND, CLocatorView::ID_MONITOR_SCREEN, 0);
        EXPECT_EQ(app->InMonitorPlanMode(), 1);
        EXPECT_EQ((AppFlags() & AppFlag::VideoShownOnMonitorScreen) != 0, c.bitSet);
        EXPECT_EQ(app->SiteDocument()->m_pCurrentList, &app->SiteDocument()->m_MonitorScreen);
    }
    app->SetMonitorPlanMode(0);
    ConsoleModal().store(1);
    view->SendMessage(WM_COMMAND, CLocatorView::ID_MONITOR_SCREEN, 0);
    ConsoleModal().store(0);
    EXPECT_EQ(app->InMonitorPlanMode(), 0);
}

} // namespace
} // namespace mor::app::test
