/*
 * Sets the bar's borders and size: the layout arguments are ignored, and the screen height, read
 * again at each layout call, picks the width.
 */
#include "console/frame/CMonitorToolBar.h"

#include "platform/afx/DisplayInfo.h"

CMonitorToolBar::CMonitorToolBar() {
    // Left 3, top 2, bottom 3; the right border stays the framework's.
    m_borders.left = 3;
    m_borders.top = 2;
    m_borders.bottom = 3;
}

BOOL CMonitorToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    return CToolBar::Create(pParentWnd, dwStyle, nID);
}

CSize CMonitorToolBar::CalcFixedLayout(BOOL, BOOL) {
    return CSize(GetSystemMetrics(SM_CYSCREEN) == 480 ? 480 : 645, 220);
}
