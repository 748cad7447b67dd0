// The menu bar as the operator drops its menus down: the map-picture check, the repaint and
// the video hold stand in their menus and act from there, Video Hold's check mark follows its
// flag, and "Reconnect Net/List Slaves" is offered only by the consoles of a network.

#include "app/AppTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CPlan.h"
#include "platform/afx/Menu.h"
#include "platform/win/WinPath.h"

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <string>

namespace mor::app::test {
namespace {

constexpr UINT kTestMapSizes = 33030;
constexpr UINT kRefreshScreen = 32885;
constexpr UINT kVideoHold = 32856;
constexpr UINT kReconnect = 32784;
constexpr int kDome = 6; // the sample's plain dome

class MenuBar : public AppTest {
protected:
    // The text of the menu bar's menu that holds `id` ("" for none).
    std::string MenuOf(UINT id) {
        for (const CMenu::Item& top : app->MainFrame()->GetMenu()->Items()) {
            if (top.popup && top.popup->HasCommand(id)) {
                return top.text;
            }
        }
        return "";
    }
    // The item's state bits as its menu shows it when it drops down.
    UINT State(UINT id) {
        CMainFrame* frame = app->MainFrame();
        for (const CMenu::Item& top : frame->GetMenu()->Items()) {
            if (top.popup && top.popup->HasCommand(id)) {
                frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(top.popup.get()), 0);
                return top.popup->GetMenuState(id, MF_BYCOMMAND);
            }
        }
        ADD_FAILURE() << "no menu item " << id;
        return MF_GRAYED;
    }
    void Choose(UINT id) { app->MainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
};

TEST_F(MenuBar, TheMapCheckRepaintAndVideoHoldAreReachedFromTheirMenus) {
    ASSERT_NO_FATAL_FAILURE(StartAsOperatorWithoutPort());
    CLocatorDoc* doc = app->SiteDocument();
    EXPECT_EQ(MenuOf(kTestMapSizes), "Pr. Chcs");
    EXPECT_EQ(MenuOf(kRefreshScreen), "Video");
    EXPECT_EQ(MenuOf(kVideoHold), "Video");
    for (UINT id : {kTestMapSizes, kRefreshScreen, kVideoHold}) {
        EXPECT_EQ(State(id) & MF_GRAYED, 0u) << id;
    }

    // Video Hold: chosen twice, its mark follows the flag; a report shown hides the mark.
    ASSERT_EQ(doc->m_nVideoHold, 0);
    EXPECT_EQ(State(kVideoHold) & MF_CHECKED, 0u);
    Choose(kVideoHold);
    EXPECT_EQ(doc->m_nVideoHold, 1);
    EXPECT_NE(State(kVideoHold) & MF_CHECKED, 0u);
    doc->m_nReportState = 1;
    EXPECT_EQ(State(kVideoHold) & MF_CHECKED, 0u);
    doc->m_nReportState = 0;
    EXPECT_NE(State(kVideoHold) & MF_CHECKED, 0u);
    Choose(kVideoHold);
    EXPECT_EQ(doc->m_nVideoHold, 0);
    EXPECT_EQ(State(kVideoHold) & MF_CHECKED, 0u);

    // Refresh Screen with a live dome asks its receiver to repaint its title ('8').
    auto* dome = dynamic_cast<CBaseCameraSite*>(doc->m_Cameras.Get(kDome));
    ASSERT_NE(dome, nullptr);
    SelectOnItsMap(dome);
    ASSERT_EQ(doc->m_pLiveCamera, dome);
    app->LinkSendQueue().Clear();
    Choose(kRefreshScreen);
    const std::vector<std::string> queued = app->LinkSendQueue().Entries();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].substr(0, 4), "0068");

    // Test Map Sizes from its menu reports a map picture too large for the map area.
    CPlan* map = nullptr;
    for (const auto& [key, object] : doc->m_Plans) {
        if ((map = dynamic_cast<CPlan*>(object)) && map->m_String2 != CLocatorDoc::kMonitorMapKey) {
            break;
        }
    }
    ASSERT_NE(map, nullptr);
    auto path = mor::win::ToNativePath(app->GraphicsFolder() + "wide.png");
    ASSERT_TRUE(path);
    std::filesystem::create_directories(path.value().parent_path());
    QImage image(640, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(QString::fromStdString(path.value().string())));
    map->m_String1 = "wide.png";
    doc->m_EventList.clear();
    Choose(kTestMapSizes);
    EXPECT_NE(std::find(doc->m_EventList.begin(), doc->m_EventList.end(),
                        map->m_String2 + "\tMap Too Large, 640 by 400"),
              doc->m_EventList.end());
    EXPECT_EQ(Stop(), 0);
}

TEST_F(MenuBar, OnlyTheConsolesOfANetworkOfferReconnectOrTheListOfSlaves) {
    WriteSite();
    const struct {
        Build build;
        bool offered;
    } cases[] = {
        {Build::Standalone3D, false},
        {Build::StandaloneDX, false},
        {Build::Slave3D, true},
        {Build::Master, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(BuildName(c.build));
        prompts.emplace();
        LogInAs("oper", "watch");
        ASSERT_TRUE(Start(c.build));
        ASSERT_TRUE(app->UserLoggedIn());
        EXPECT_EQ(MenuOf(kReconnect), "Help");
        EXPECT_EQ((State(kReconnect) & MF_GRAYED) == 0, c.offered);
        Stop();
    }
}

} // namespace
} // namespace mor::app::test
