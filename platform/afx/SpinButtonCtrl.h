#pragma once
// Up-down (spin) controls. Each step asks the parent first (UDN_DELTAPOS, which may change or
// refuse the step), then moves and, with UDS_SETBUDDYINT, writes the number into the buddy.

#include "platform/afx/Wnd.h"

class CSpinButtonCtrl : public CWnd {
public:
    using CWnd::Create; // the window's own creation stays callable
    BOOL Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID);
    void SetRange(short nLower, short nUpper) { SetRange32(nLower, nUpper); }
    void SetRange32(int nLower, int nUpper);
    void GetRange32(int& lower, int& upper) const;
    int SetPos(int nPos);
    int GetPos() const;
    CWnd* SetBuddy(CWnd* pWndBuddy);
    CWnd* GetBuddy() const;
    // One step as a click on the arrow would make it (+1 up, -1 down).
    void Step(int direction);
};
