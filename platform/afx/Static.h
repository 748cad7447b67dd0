#pragma once
// Static texts and pictures.

#include "platform/afx/Wnd.h"

class CStatic : public CWnd {
public:
    using CWnd::Create; // the window's own creation stays callable
    BOOL Create(const char* text, DWORD style, const CRect& rect, CWnd* pParent, UINT nID);
    HBITMAP SetBitmap(HBITMAP hBitmap);
    HICON SetIcon(HICON hIcon);
    // Tab stops in dialog units for a one-line text with tabs, as a list box's, and the text
    // starts where a list box's rows start: column headings stand over the columns of the list
    // below them.
    BOOL SetTabStops(int nTabStops, const int* rgTabStops);
};
