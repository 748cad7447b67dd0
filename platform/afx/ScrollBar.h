#pragma once
// Scroll bar controls; moves reach the parent's OnHScroll / OnVScroll.

#include "platform/afx/Wnd.h"

class CScrollBar : public CWnd {
public:
    using CWnd::Create; // the window's own creation stays callable
    BOOL Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID);
    void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    void GetScrollRange(int* lpMinPos, int* lpMaxPos) const;
    int SetScrollPos(int nPos, BOOL bRedraw = TRUE);
    int GetScrollPos() const;
    // Where a person drags the thumb to, before the position follows it.
    int GetTrackPos() const;
};
