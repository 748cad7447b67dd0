#pragma once
// Static texts and pictures.

#include "platform/afx/Wnd.h"

class CStatic : public CWnd {
public:
    BOOL Create(const char* text, DWORD style, const CRect& rect, CWnd* pParent, UINT nID);
    HBITMAP SetBitmap(HBITMAP hBitmap);
    HICON SetIcon(HICON hIcon);
};
