// Programming mode's mouse on the offscreen map view of the running console: icons carried from
// the site-type tool bar and dropped or refused, icons dragged and saved, a small move that stays
// a click, the double click's "Dbl" menu, and guard mode from the tool bar's last button.

#include "app/AppTestSupport.h"
#include "support/AppTestAccess.h"

#include "afx/AfxTestSupport.h"
#include "console/devices/SendQueue.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/frame/CTopBar.h"
#include "console/mapview/CLocatorView.h"
#include "console/mapview/MapViewResources.h"
#include "console/site/CPlan.h"
#include "console/site/CSite.h"
#include "platform/afx/Cursor.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/Menu.h"
#include "platform/afx/qt/AfxQt.h"
#include "support/NetTestPeers.h"
#include "tools/sample-site/SampleSite.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace mor::app::test {
namespace {

// The overview's car park camera (number 7, icon 26) and the map link to the ground floor.
constexpr uint16_t kCarPark = 7;
constexpr uint16_t kCarParkIcon = 26;
constexpr CPoint kGroundFloorLink{296, 150};
constexpr UINT kAddMacro = 32886;
// The tool bar's slots of buttons 3 and 10; the type list's entry of "Alarms Type 1".
constexpr int kButton3Slot = 7;
constexpr int kGuardSlot = 21;
constexpr int kAlarmsType1Entry = 4;
constexpr const char* kOverlap = "Move Rejected To Avoid Overlap\nof Existing Site.";
constexpr const char* kOutside = "Please, Place Icon Inside Of NonScrolled Map Area";

class MapEditing : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Programming mode is the administrator's: the operator holds no "Program Button".
        WriteSite();
        LogInAs("admin", "korvane");
        ASSERT_TRUE(Start(Build::Standalone3D));
        ASSERT_TRUE(app->UserLoggedIn());
        view = app->MapView();
        ASSERT_NE(view, nullptr);
        frame = app->MainFrame();
        doc = app->SiteDocument();
        ASSERT_NE(doc->m_pCurrentMap, nullptr);
        carPark = dynamic_cast<CSite*>(doc->m_Cameras.Get(kCarPark));
        ASSERT_NE(carPark, nullptr);
        ASSERT_EQ(carPark->m_Word1, kCarParkIcon);
        app->TopBar()->SendMessage(WM_COMMAND, MAKEWPARAM(CTopBar::IDC_PROGRAM, BN_CLICKED), 0);
        ASSERT_EQ(app->InProgrammingMode(), 1);
        ASSERT_TRUE(frame->m_wndSiteBar.IsVisible());
        view->GetClientRect(&client);
        // QTest remembers the buttons held across tests; a drag ends when another is down.
        QTestPrivate::qtestMouseButtons = Qt::NoButton;
    }
    void TearDown() override {
        SetCursor(nullptr);
        ClipCursor(nullptr);
        AppTest::TearDown();
    }

    QWidget* ViewWidget() const { return mor::afx::WindowWidget(view); }
    static QPoint At(CPoint p) { return QPoint(p.x, p.y); }
    void Press(CPoint at) { QTest::mousePress(ViewWidget(), Qt::LeftButton, {}, At(at)); }
    void Release(CPoint at) { QTest::mouseRelease(ViewWidget(), Qt::LeftButton, {}, At(at)); }
    // A move with the left button held (after Press).
    void Drag(CPoint to) { QTest::mouseMove(ViewWidget(), At(to)); }
    void DoubleClick(CPoint at) {
        Press(at);
        Release(at);
        QTest::mouseDClick(ViewWidget(), Qt::LeftButton, {}, At(at));
        Release(at);
    }
    // The tool bar's type list set to `entry` and the bar updated, as the idle pass does.
    void ChooseType(int entry) {
        frame->m_wndSiteBar.m_wndTypeCombo.SetCurSel(entry);
        frame->m_wndSiteBar.OnUpdateCmdUI(frame, TRUE);
    }
    // The button at `slot` pressed on the tool bar and its icon dropped at `at`.
    void CarryAndDrop(int slot, CPoint at) {
        frame->m_wndSiteBar.PressButton(slot);
        Press(at);
        Release(at);
    }
    // The third-screen live window over the map.
    void ShowVideoWindow() {
        app->SetVideoMode(2);
        frame->m_wndVideo.ShowWindow(SW_SHOW);
        ASSERT_TRUE(frame->m_wndVideo.IsWindowVisible());
    }
    // The car park camera pressed inside its icon; the point pressed.
    CPoint PressCarPark() {
        const CPoint grip(carPark->m_Location.x + 10, carPark->m_Location.y + 10);
        Press(grip);
        return grip;
    }
    void PutCarParkAt(CPoint at) {
        CLocatorDoc::CollectionChange change(*doc);
        carPark->m_Location = at;
    }
    // The placement dialogs stand aside: each placement asked for is recorded and cancelled.
    struct Asked {
        uint16_t code;
        CPoint point;
    };
    std::vector<Asked>& RecordPlacements() {
        doc->SetPlacementDialogs([this](CLocatorDoc::PlacementStep,
                                        const CLocatorDoc::PlacementRequest& request,
                                        CLocatorDoc::PlacementAnswer&) {
            asked.push_back({request.code, request.point});
            return false;
        });
        return asked;
    }
    std::string LastMessage() const {
        return prompts->Messages().empty() ? std::string() : prompts->Messages().back().text;
    }
    // The car park's place in the iconic file as saved.
    std::optional<CPoint> SavedCarPark() const {
        CLocatorDoc saved;
        saved.m_strUserFile = samplesite::kUserFile;
        saved.m_strDataFile = samplesite::kDataFile;
        saved.m_str3rdFile = samplesite::kThirdFile;
        if (!saved.OnOpenDocument(samplesite::kDataFile)) {
            return std::nullopt;
        }
        const auto* camera = dynamic_cast<const CSite*>(saved.m_Cameras.Get(kCarPark));
        return camera ? std::optional<CPoint>(camera->m_Location) : std::nullopt;
    }

    CLocatorView* view = nullptr;
    CMainFrame* frame = nullptr;
    CLocatorDoc* doc = nullptr;
    CSite* carPark = nullptr;
    CRect client;
    std::vector<Asked> asked;
};

TEST_F(MapEditing, ADroppedIconIsPlacedOnlyInsideTheMapAreaAndBesideOtherIcons) {
    RecordPlacements();
    ChooseType(kAlarmsType1Entry);
    const int right = client.right;
    struct Case {
        const char* name;
        CPoint icon; // where the car park stands
        CPoint drop;
        const char* refusal; // null: placed
        CPoint placedAt;
    };
    const Case cases[] = {
        {"button 3 of type 4 places code 51", {100, 100}, {300, 100}, nullptr, {300, 100}},
        {"5 px right of an icon", {100, 100}, {105, 100}, kOverlap, {}},
        {"20 px right of an icon: beside it", {100, 100}, {120, 100}, nullptr, {124, 100}},
        {"beside an icon but past the map's edge",
         {right - 44, 100},
         {right - 24, 100},
         kOverlap,
         {}},
        {"above the map", {100, 100}, {300, -1}, kOutside, {}},
        {"in the strip at the bottom", {100, 100}, {300, client.bottom - 94}, kOutside, {}},
        {"at the strip's edge",
         {100, 100},
         {300, client.bottom - 95},
         nullptr,
         {300, client.bottom - 95}},
        {"at the right edge", {100, 100}, {right - 19, 300}, kOutside, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutCarParkAt(c.icon);
        asked.clear();
        const size_t messages = prompts->Messages().size();
        CarryAndDrop(kButton3Slot, c.drop);
        if (c.refusal) {
            EXPECT_TRUE(asked.empty());
            ASSERT_EQ(prompts->Messages().size(), messages + 1);
            EXPECT_EQ(LastMessage(), c.refusal);
            // The pointer is put back where the button went up.
            CPoint dropped = c.drop;
            view->ClientToScreen(&dropped);
            CPoint pointer;
            ASSERT_TRUE(GetCursorPos(&pointer));
            EXPECT_EQ(pointer, dropped);
        } else {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].code, 51);
            EXPECT_EQ(asked[0].point, c.placedAt);
            EXPECT_EQ(prompts->Messages().size(), messages);
        }
        // Whatever became of it, the icon is let go: the next button up drops nothing.
        EXPECT_EQ(view->m_bPlacing, 0);
        EXPECT_EQ(frame->m_wndSiteBar.m_nPressedButton, 0);
        asked.clear();
        Press({400, 120});
        Release({400, 120});
        EXPECT_TRUE(asked.empty());
    }
    EXPECT_EQ(view->m_nPlaceButton, 3);
}

TEST_F(MapEditing, ACarriedIconShowsItsCursorInsideTheMapUntilItIsDropped) {
    RecordPlacements();
    ChooseType(kAlarmsType1Entry);
    frame->m_wndSiteBar.PressButton(kButton3Slot);
    EXPECT_EQ(view->m_bPlacing, 1);
    EXPECT_EQ(GetCursor(), app->LoadCursor(MapIcon::kDragCursorBase + 51));
    ASSERT_NE(GetCursor(), nullptr);
    CRect clip;
    ASSERT_TRUE(GetClipCursor(&clip));
    CRect expected(client.left, client.top, client.right - 24, client.bottom - 24);
    view->ClientToScreen(&expected);
    EXPECT_EQ(clip, expected);
    // Carried without a button held (the tool bar's button is let go first), the icon stays.
    QTest::mouseMove(ViewWidget(), At({300, 100}));
    QMouseEvent hover(QEvent::MouseMove, QPointF(310, 110), QPointF(310, 110), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(ViewWidget(), &hover);
    EXPECT_EQ(view->m_bPlacing, 1);
    Press({300, 100});
    Release({300, 100});
    EXPECT_EQ(GetCursor(), nullptr);
    EXPECT_FALSE(GetClipCursor(&clip));
    ASSERT_EQ(asked.size(), 1u);
}

TEST_F(MapEditing, AnotherButtonHeldEndsTheDrag) {
    const CPoint start = carPark->m_Location;
    const CPoint grip = PressCarPark();
    Drag({grip.x + 20, grip.y});
    ASSERT_EQ(view->m_bMoved, 1);
    QTest::mousePress(ViewWidget(), Qt::RightButton, {}, At({grip.x + 30, grip.y}));
    Drag({grip.x + 40, grip.y});
    EXPECT_EQ(view->m_bMoveArmed, 0);
    EXPECT_EQ(view->m_pSelectedSite, nullptr);
    EXPECT_EQ(GetCursor(), nullptr);
    QTest::mouseRelease(ViewWidget(), Qt::RightButton, {}, At({grip.x + 40, grip.y}));
    Release({grip.x + 40, grip.y});
    EXPECT_EQ(carPark->m_Location, start);
}

TEST_F(MapEditing, MonitorPlanModeNumbersTheButtonsFrom97) {
    RecordPlacements();
    app->SetMonitorPlanMode(1);
    frame->m_wndSiteBar.OnUpdateCmdUI(frame, TRUE);
    CarryAndDrop(kButton3Slot, {300, 100});
    app->SetMonitorPlanMode(0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].code, 99);
}

TEST_F(MapEditing, ADroppedAlarmOpensItsSetupDialogAndACancelLeavesNoTrace) {
    ChooseType(kAlarmsType1Entry);
    const size_t sites = doc->m_pCurrentList->GetCount();
    UINT opened = 0;
    prompts->AnswerModal([&opened](CDialog& dialog) {
        opened = dialog.GetTemplateId();
        dialog.EndDialog(IDCANCEL);
    });
    CarryAndDrop(kButton3Slot, {300, 100});
    EXPECT_EQ(opened, 2518u);
    EXPECT_EQ(doc->m_pCurrentList->GetCount(), sites);
    EXPECT_EQ(doc->FindSiteAt({305, 105}, false), nullptr);
}

// A button's icon dragged off the tool bar and let go on the map is placed there, as a press
// of the button and a click on the map place it.
TEST_F(MapEditing, AnIconDraggedOffTheToolBarIsPlacedWhereItIsLetGo) {
    RecordPlacements();
    ChooseType(kAlarmsType1Entry);
    CRect slot;
    frame->m_wndSiteBar.GetItemRect(kButton3Slot, &slot);
    QWidget* bar = mor::afx::ClientWidget(&frame->m_wndSiteBar);
    ASSERT_NE(bar, nullptr);
    QWidget* button = bar->childAt(QPoint(slot.CenterPoint().x, slot.CenterPoint().y));
    ASSERT_NE(button, nullptr);
    const QPoint grip = button->rect().center();
    const QPoint drop = button->mapFromGlobal(ViewWidget()->mapToGlobal(QPoint(300, 100)));
    QTest::mousePress(button, Qt::LeftButton, {}, grip);
    QTest::mouseMove(button, drop);
    QTest::mouseRelease(button, Qt::LeftButton, {}, drop);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].code, 51);
    EXPECT_EQ(asked[0].point, CPoint(300, 100));
    EXPECT_EQ(frame->m_wndSiteBar.m_nPressedButton, 0);
    EXPECT_EQ(view->m_bPlacing, 0);
}

// In programming mode the live window does not keep the map from the camera it covers: a
// double click on it reaches the map and shows the site's menu.
TEST_F(MapEditing, ADoubleClickOnTheVideoWindowReachesTheCameraUnderIt) {
    ShowVideoWindow();
    CRect over(carPark->m_Location.x - 20, carPark->m_Location.y - 20, carPark->m_Location.x + 60,
               carPark->m_Location.y + 60);
    view->ClientToScreen(&over);
    frame->m_wndVideo.GetParent()->ScreenToClient(&over);
    frame->m_wndVideo.MoveWindow(over);
    QWidget* video = mor::afx::ClientWidget(&frame->m_wndVideo);
    ASSERT_NE(video, nullptr);
    const QPoint on =
        video->mapFromGlobal(ViewWidget()->mapToGlobal(At(carPark->m_Location + CSize(5, 5))));
    ASSERT_TRUE(video->rect().contains(on));
    const size_t menus = prompts->Menus().size();
    QTest::mousePress(video, Qt::LeftButton, {}, on);
    QTest::mouseRelease(video, Qt::LeftButton, {}, on);
    QTest::mouseDClick(video, Qt::LeftButton, {}, on);
    QTest::mouseRelease(video, Qt::LeftButton, {}, on);
    ASSERT_EQ(prompts->Menus().size(), menus + 1);
    EXPECT_EQ(prompts->Menus().back().menu, frame->GetMenu()->FindPopup("Dbl"));
}

TEST_F(MapEditing, AFourPixelMoveIsAClickOnTheIcon) {
    const CPoint start = carPark->m_Location;
    app->LinkSendQueue().Clear();
    const CPoint grip = PressCarPark();
    EXPECT_EQ(view->m_pSelectedSite, carPark);
    Drag({grip.x + 4, grip.y + 4});
    EXPECT_EQ(view->m_bMoved, 0);
    EXPECT_EQ(GetCursor(), nullptr);
    Release({grip.x + 4, grip.y + 4});
    EXPECT_EQ(carPark->m_Location, start);
    // The click calls the camera to the console's monitor.
    EXPECT_EQ(app->LinkSendQueue().Entries(), (std::vector<std::string>{"007#00~"}));
}

TEST_F(MapEditing, ADragMovesTheIconAndTheSavedFileHasItsNewPlace) {
    ShowVideoWindow();
    const CPoint grip = PressCarPark();
    Drag({grip.x + 4, grip.y - 4});
    EXPECT_TRUE(frame->m_wndVideo.IsWindowVisible()) << "no drag yet";
    Drag({grip.x + 20, grip.y});
    EXPECT_EQ(view->m_bMoved, 1);
    // The video window goes out of the way.
    EXPECT_FALSE(frame->m_wndVideo.IsWindowVisible());
    EXPECT_EQ(app->VideoMode(), 0);
    // The dragged icon's own cursor, held inside the map less an icon at the right and bottom.
    EXPECT_EQ(GetCursor(), app->LoadCursor(MapIcon::kDragCursorBase + kCarParkIcon));
    ASSERT_NE(GetCursor(), nullptr);
    CRect clip;
    ASSERT_TRUE(GetClipCursor(&clip));
    CRect expected(client.left, client.top, client.right - 24, client.bottom - 24);
    view->ClientToScreen(&expected);
    EXPECT_EQ(clip, expected);
    // The pointer now stands for the icon's corner.
    const CPoint corner(200, 120);
    Drag(corner);
    Release(corner);
    EXPECT_EQ(carPark->m_Location, corner);
    EXPECT_EQ(GetCursor(), nullptr);
    EXPECT_FALSE(GetClipCursor(&clip));
    EXPECT_EQ(view->m_pSelectedSite, nullptr);
    EXPECT_EQ(doc->FindSiteAt({corner.x + 5, corner.y + 5}, false), carPark);
    EXPECT_EQ(SavedCarPark(), corner);
}

TEST_F(MapEditing, ADragOntoAnotherIconIsRefusedAndTheIconStays) {
    const CPoint start = carPark->m_Location;
    const CPoint grip = PressCarPark();
    Drag({grip.x + 30, grip.y - 30});
    Drag(kGroundFloorLink);
    Release(kGroundFloorLink);
    EXPECT_EQ(LastMessage(), kOverlap);
    EXPECT_EQ(carPark->m_Location, start);
    EXPECT_EQ(view->m_pSelectedSite, nullptr);
    EXPECT_EQ(SavedCarPark(), start);
}

// For people to look at: the car park camera dragged across the overview, its cursor drawn where
// the pointer is.
TEST_F(MapEditing, ADragScreenshot) {
    const CPoint grip = PressCarPark();
    Drag({grip.x + 20, grip.y - 20});
    const CPoint corner(220, 210);
    Drag(corner);
    mor::afx::test::Pump();
    const std::filesystem::path file = folder() / "map-drag.png";
    ASSERT_TRUE(app->MainFrame()->SaveScreenshot(file.string()));
    QImage shot(QString::fromStdString(file.string()));
    ASSERT_FALSE(shot.isNull());
    HCURSOR cursor = GetCursor();
    ASSERT_NE(cursor, nullptr);
    ASSERT_FALSE(cursor->image.isNull());
    // The screenshot starts at the screen's origin; the cursor's hot spot is its centre.
    CPoint pointer = corner;
    view->ClientToScreen(&pointer);
    {
        QPainter painter(&shot);
        painter.drawImage(
            QPoint(pointer.x - cursor->image.width() / 2, pointer.y - cursor->image.height() / 2),
            cursor->image);
    }
    const std::filesystem::path kept = std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "map-drag.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(kept.string())));
    Release(corner);
    EXPECT_EQ(carPark->m_Location, corner);
}

TEST_F(MapEditing, TheButtonUpAfterADoubleClickShowsDblWithWhatTheSiteOffers) {
    const CSite* fence = nullptr;
    for (const CObject* object : *doc->m_pCurrentList) {
        const auto* site = dynamic_cast<const CSite*>(object);
        if (site && site->m_Byte == 14) {
            fence = site;
        }
    }
    ASSERT_NE(fence, nullptr);
    struct Case {
        const char* name;
        const CSite* site;
        std::vector<UINT> enabled;
        std::vector<UINT> greyed;
    };
    const Case cases[] = {
        {"a camera", carPark, {32849, 32851, 32850, kAddMacro}, {}},
        {"an alarm contact", fence, {32849, 32851}, {32850, kAddMacro}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t menus = prompts->Menus().size();
        DoubleClick({c.site->m_Location.x + 5, c.site->m_Location.y + 5});
        ASSERT_EQ(prompts->Menus().size(), menus + 1);
        const auto& shown = prompts->Menus().back();
        EXPECT_EQ(shown.menu, frame->GetMenu()->FindPopup("Dbl"));
        const CPoint at(c.site->m_Location.x + frame->m_ptOrigin.x,
                        c.site->m_Location.y + 32 + frame->m_ptOrigin.y);
        EXPECT_EQ(shown.at, at);
        for (UINT id : c.enabled) {
            EXPECT_FALSE(shown.menu->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) << id;
        }
        for (UINT id : c.greyed) {
            EXPECT_TRUE(shown.menu->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) << id;
        }
        EXPECT_EQ(view->m_bDblClicked, 0);
    }
}

TEST_F(MapEditing, NoDblMenuWhileThePresetPanelIsUpOrOutsideProgrammingMode) {
    struct Case {
        const char* name;
        int panelShown;
        int programming;
    };
    const Case cases[] = {
        {"the dome preset panel is up", 1, 1},
        {"guard mode", 0, 0},
    };
    const CMenu* dbl = frame->GetMenu()->FindPopup("Dbl");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppTestAccess::PresetPanelShown(*app) = c.panelShown;
        app->SetProgrammingMode(c.programming);
        DoubleClick({carPark->m_Location.x + 5, carPark->m_Location.y + 5});
        for (const auto& shown : prompts->Menus()) {
            EXPECT_NE(shown.menu, dbl);
        }
        EXPECT_EQ(view->m_bDblClicked, 0);
    }
    AppTestAccess::PresetPanelShown(*app) = 0;
}

TEST_F(MapEditing, TheDblMenusChoiceRunsOnTheDoubleClickedSite) {
    UINT opened = 0;
    prompts->AnswerMenu(CLocatorView::ID_SITE_PROPERTIES);
    prompts->AnswerModal([&opened](CDialog& dialog) {
        opened = dialog.GetTemplateId();
        dialog.EndDialog(IDCANCEL);
    });
    DoubleClick({carPark->m_Location.x + 5, carPark->m_Location.y + 5});
    EXPECT_EQ(opened, 1147u);
    EXPECT_EQ(view->m_pSelectedSite, nullptr);

    // Delete, answered Yes: the camera is gone from the map and from the saved file.
    prompts->AnswerMenu(CLocatorView::ID_SITE_DELETE);
    prompts->AnswerMessageBox(IDYES);
    DoubleClick({carPark->m_Location.x + 5, carPark->m_Location.y + 5});
    EXPECT_EQ(LastMessage(), "Delete Site 7 ?");
    EXPECT_EQ(doc->m_Cameras.Get(kCarPark), nullptr);
    EXPECT_EQ(SavedCarPark(), std::nullopt);
}

TEST_F(MapEditing, ADoubleClickPutsACarriedIconBack) {
    RecordPlacements();
    ChooseType(kAlarmsType1Entry);
    frame->m_wndSiteBar.PressButton(kButton3Slot);
    ASSERT_EQ(view->m_bPlacing, 1);
    // The double click's second press and its button up.
    QTest::mouseDClick(ViewWidget(), Qt::LeftButton, {}, At({400, 120}));
    Release({400, 120});
    EXPECT_EQ(view->m_bPlacing, 0);
    // Nothing was under the pointer: no menu, and later button ups drop nothing.
    EXPECT_TRUE(prompts->Menus().empty() ||
                prompts->Menus().back().menu != frame->GetMenu()->FindPopup("Dbl"));
    Press({400, 200});
    Release({400, 200});
    EXPECT_TRUE(asked.empty());
}

TEST_F(MapEditing, TheLastButtonEndsProgrammingModeAndRecordsGuardMode) {
    CarryAndDrop(kGuardSlot, {400, 120});
    EXPECT_EQ(app->InProgrammingMode(), 0);
    EXPECT_FALSE(frame->m_wndSiteBar.IsVisible());
    const std::vector<std::string> lines = ActivityLines(*doc);
    EXPECT_TRUE(InOrder(lines, {"Programming mode", "Guard mode"}));
}

class SlaveMapEditing : public AppTest {};

// A slave's console tells its master that it left programming mode.
TEST_F(SlaveMapEditing, GuardModeIsSentToTheMaster) {
    WriteSite();
    // Programming mode is the administrator's.
    LogInAs("admin", "korvane");
    auto master = nettest::ScriptedMaster();
    ASSERT_NE(master, nullptr);
    WriteProfile("Network", "MasterHost", "127.0.0.1");
    WriteProfile("Network", "MasterPort", master->ListenPort());
    WriteProfile("Machine Name", "Own Name", "1");
    WriteProfile("Machine Decorated Name", "1", "Gatehouse");
    ASSERT_TRUE(Start(Build::Slave3D));
    app->TopBar()->SendMessage(WM_COMMAND, MAKEWPARAM(CTopBar::IDC_PROGRAM, BN_CLICKED), 0);
    ASSERT_EQ(app->InProgrammingMode(), 1);
    app->MainFrame()->m_wndSiteBar.PressButton(kGuardSlot);
    QWidget* widget = mor::afx::WindowWidget(app->MapView());
    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(400, 120));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(400, 120));
    EXPECT_EQ(app->InProgrammingMode(), 0);
    const std::string guard = nettest::Msg('1', 'G', 0);
    bool sent = false;
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(nettest::kBoundMs);
    while (!sent && std::chrono::steady_clock::now() < end) {
        const auto event = master->Receive(100);
        if (event.kind == mor::win::NetEventKind::Message) {
            sent = std::string(event.payload.begin(), event.payload.end()) == guard;
        }
    }
    EXPECT_TRUE(sent);
    EXPECT_EQ(Stop(), 0);
}

} // namespace
} // namespace mor::app::test
