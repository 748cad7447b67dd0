// Sites the data test erases on the running console: the map view lets go of a selected site
// before it is deleted, so the next paint reads no freed memory (AddressSanitizer watches).

#include "app/AppTestSupport.h"

#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/mapview/CLocatorView.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CPlan.h"
#include "platform/afx/DC.h"

namespace mor::app::test {
namespace {

constexpr UINT kUsersReport = 32781;
constexpr uint16_t kLostCamera = 40;

class SiteErase : public AppTest {};

TEST_F(SiteErase, TheRepairOfTheUsersReportErasesASelectedIconAndTheViewLetsItGo) {
    WriteSite();
    // The repair level of the data test, in programming mode.
    WriteProfile("MonitorSize", "DataTest", 2);
    LogInAs("admin", "korvane");
    ASSERT_TRUE(Start(Build::Standalone3D));
    CLocatorDoc* doc = app->SiteDocument();
    CLocatorView* view = app->MapView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(doc->m_pCurrentMap, nullptr);
    app->SetProgrammingMode(1);

    // A camera icon whose camera record is gone, on the map in sight, selected.
    ASSERT_EQ(doc->m_Cameras.Get(kLostCamera), nullptr);
    auto* lost = new CFixedCmraSite(CPoint(500, 300), "Fixed Camera", 0, kLostCamera,
                                    doc->m_pCurrentMap->m_String2, "Lost camera", "LOST", 0, 0,
                                    CFixedCmraSite::kTypeTag);
    doc->m_pCurrentMap->m_SiteList.AddTail(lost);
    view->Select(lost);
    ASSERT_EQ(view->m_pSelectedSite, lost);

    prompts->AnswerMessageBox(IDNO); // "Save Modified Data ?"
    app->MainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(kUsersReport, 0), 0);
    ASSERT_EQ(doc->m_pCurrentMap->m_SiteList.Find(lost), doc->m_pCurrentMap->m_SiteList.end())
        << "the repair erased the icon";
    EXPECT_EQ(view->m_pSelectedSite, nullptr);
    EXPECT_EQ(doc->m_pLiveCamera, nullptr);

    // The next paint of the map.
    {
        CClientDC dc(view);
        view->OnDraw(&dc);
    }
    Stop();
}

} // namespace
} // namespace mor::app::test
