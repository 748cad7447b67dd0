#pragma once
// Edit controls: single or multi-line, limited, password, read-only. Lines of a multi-line edit
// are separated by "\r\n", as the system's texts are.

#include "platform/afx/Wnd.h"

class CEdit : public CWnd {
public:
    using CWnd::Create; // the window's own creation stays callable
    BOOL Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID);
    // At most nMax characters can be typed (0: no limit); typing past it sends EN_MAXTEXT.
    void LimitText(int nMax = 0);
    void SetLimitText(UINT nMax) { LimitText(static_cast<int>(nMax)); }
    UINT GetLimitText() const;
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    void GetSel(int& nStartChar, int& nEndChar) const;
    void ReplaceSel(const std::string& text, BOOL bCanUndo = FALSE);
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    void SetPasswordChar(char ch);
    int GetLineCount() const;
    void Clear();
    // The colour behind the text (the kit's BackColor).
    void SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const;
};
