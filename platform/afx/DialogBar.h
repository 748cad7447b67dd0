#pragma once
// A control bar whose controls come from a dialog template. Their commands go to the bar's own
// handlers first, then to the frame; their update handlers are looked for the same way.

#include "platform/afx/ControlBar.h"
#include "platform/afx/DialogTemplate.h"

class CDialogBar : public CControlBar {
public:
    // Makes the bar and shows it.
    using CWnd::Create; // the window's own creation stays callable
    BOOL Create(CWnd* pParentWnd, const DialogTemplate& dialogTemplate, UINT nStyle, UINT nID);
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

protected:
    CSize m_sizeDefault;
};
