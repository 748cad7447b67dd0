#pragma once
// Combo boxes: drop-down (editable) and drop-list. Changing the selection from code sends no
// notification; a person's choice sends CBN_SELCHANGE then CBN_SELENDOK.

#include "platform/afx/Wnd.h"

class CComboBox : public CWnd {
public:
    using CWnd::Create; // the window's own creation stays callable
    BOOL Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID);
    // Returns the new index (sorted boxes insert in order), CB_ERR on failure.
    int AddString(const std::string& text);
    int InsertString(int nIndex, const std::string& text);
    int DeleteString(UINT nIndex);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    // -1 clears the selection; returns CB_ERR for an index out of range.
    int SetCurSel(int nSelect);
    int GetLBText(int nIndex, std::string& text) const;
    std::string GetLBText(int nIndex) const;
    int GetLBTextLen(int nIndex) const;
    // Case-insensitive prefix search after nStartAfter (-1: from the top), wrapping around.
    int FindString(int nStartAfter, const std::string& prefix) const;
    int FindStringExact(int nIndexStart, const std::string& text) const;
    // Selects the first entry that starts with the prefix; returns its index or CB_ERR.
    int SelectString(int nStartAfter, const std::string& prefix);
    int SetItemData(int nIndex, DWORD_PTR data);
    DWORD_PTR GetItemData(int nIndex) const;
    BOOL LimitText(int nMaxChars);
    void ShowDropDown(BOOL bShowIt = TRUE);
    BOOL GetDroppedState() const;
};
