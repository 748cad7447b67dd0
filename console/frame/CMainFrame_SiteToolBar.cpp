// The site-type tool bar of programming mode: made with the frame, its buttons enabled while
// no other bar or report takes the screen, and its type following the type list.

#include "console/frame/CMainFrame.h"

#include "console/app/CMor3App.h"
#include "platform/afx/CmdUI.h"

namespace {

constexpr UINT kFirstIconButton = 32790;
constexpr UINT kLastIconButton = 32801;

} // namespace

bool CMainFrame::CreateSiteBar() {
    const bool smallScreen = m_nScreenHeight == 480;
    if (!m_wndSiteBar.CreateBar(this, smallScreen)) {
        return false;
    }
    // "MS Sans Serif", 8 points.
    m_fontCombo.CreateFont(-10, 0, 0, 0, 400, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS,
                           "MS Sans Serif");
    m_wndSiteBar.m_wndTypeCombo.SetFont(&m_fontCombo);
    m_wndSiteBar.ShowWindow(SW_HIDE);
    return true;
}

void CMainFrame::MapSiteBarCommands() {
    MapUpdateUIRange(kFirstIconButton, kLastIconButton, &CMainFrame::OnUpdateIconButton);
}

void CMainFrame::OnUpdateIconButton(CCmdUI* pCmdUI) {
    CMor3App* app = GetMor3App();
    if (m_wndMonitorBar.IsVisible() || (m_dialogs.reportShown && m_dialogs.reportShown())) {
        pCmdUI->Enable(FALSE);
        return;
    }
    pCmdUI->Enable(TRUE);
    const bool monitorPlan = app && app->InMonitorPlanMode() != 0;
    m_wndSiteBar.m_bMonitorPlanMode = monitorPlan;
    m_wndSiteBar.SetSiteType(
        monitorPlan ? CSiteToolBar::kMonitorPlanType
                    : CSiteToolBar::TypeOfEntry(m_wndSiteBar.m_wndTypeCombo.GetCurSel()));
}
