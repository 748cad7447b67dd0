#pragma once
// Tool tips for windows and controls.

#include "platform/afx/Wnd.h"

class CToolTipCtrl : public CWnd {
public:
    using CWnd::Create; // the window's own creation stays callable
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    BOOL AddTool(CWnd* pWnd, const std::string& text);
    void UpdateTipText(const std::string& text, CWnd* pWnd);
    void DelTool(CWnd* pWnd);
    void Activate(BOOL bActivate);
    void RelayEvent(MSG*) {}

private:
    bool m_bActive = true;
};
