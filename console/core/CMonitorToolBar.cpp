/*
 * A tool bar of fixed size that makes its docking frame redo its layout whenever its button sizes
 * or its set of buttons change.
 */
#include "console/core/CMonitorToolBar.h"

#include "platform/afx/DisplayInfo.h"
#include "platform/afx/FrameWnd.h"

CMonitorToolBar::CMonitorToolBar() {
    // Left 3, top 2, bottom 3; the right border stays the framework's.
    m_borders.left = 3;
    m_borders.top = 2;
    m_borders.bottom = 3;
}

BOOL CMonitorToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    return CToolBar::Create(pParentWnd, dwStyle, nID);
}

void CMonitorToolBar::SetSizes(CSize sizeButton, CSize sizeImage) {
    CToolBar::SetSizes(sizeButton, sizeImage);
    RecalcFrame();
}

BOOL CMonitorToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
    const BOOL set = CToolBar::SetButtons(lpIDArray, nIDCount);
    RecalcFrame();
    return set;
}

void CMonitorToolBar::RecalcFrame() {
    // A bar without a docking frame, or whose frame has no window yet, has nothing to lay out.
    if (CFrameWnd* frame = GetDockingFrame(); frame && frame->GetSafeHwnd()) {
        frame->RecalcLayout();
    }
}

CSize CMonitorToolBar::CalcFixedLayout(BOOL, BOOL) {
    // Both arguments are ignored; the width drops to 480 only on a screen exactly 480 pixels high.
    return CSize(GetSystemMetrics(SM_CYSCREEN) == 480 ? 480 : 645, 220);
}
