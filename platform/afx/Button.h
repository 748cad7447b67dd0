#pragma once
// Push buttons, check boxes, radio buttons and group boxes.

#include "platform/afx/Wnd.h"

class CButton : public CWnd {
public:
    using CWnd::Create; // the window's own creation stays callable
    BOOL Create(const char* caption, DWORD style, const CRect& rect, CWnd* pParent, UINT nID);
    // BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE.
    void SetCheck(int nCheck);
    int GetCheck() const;
    // Pressed as a person would: the parent gets BN_CLICKED (and a check box toggles).
    void Click();
    HBITMAP SetBitmap(HBITMAP hBitmap);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);
};
