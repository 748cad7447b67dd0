#pragma once
// The main frame's monitor tool bar: four rows of monitor buttons with a fixed size, 645 x 220
// (480 x 220 on a screen 480 pixels high), whatever its buttons would need.

#include "platform/afx/ToolBar.h"

class CMonitorToolBar : public CToolBar {
public:
    static constexpr UINT kBarId = AFX_IDW_TOOLBAR + 2; // 0xE802

    CMonitorToolBar();

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                UINT nID = kBarId);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
};
