#pragma once
// List boxes: single or multiple selection, sorted, with tab stops. Changing the selection from
// code sends no notification; a person's click sends LBN_SELCHANGE.

#include "platform/afx/Wnd.h"

#include <string>
#include <vector>

class CListBox : public CWnd {
public:
    using CWnd::Create; // the window's own creation stays callable
    BOOL Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID);
    int AddString(const std::string& text);
    // A row of text from outside the system, in UTF-8 (a name on disk), shown as it is, even a
    // character beyond the single-byte text of everything else; GetTextUtf8 reads any row so.
    int AddStringUtf8(const std::string& utf8);
    std::string GetTextUtf8(int nIndex) const;
    int InsertString(int nIndex, const std::string& text);
    int DeleteString(UINT nIndex);
    // Many rows at once, as AddString and DeleteString one by one would leave the box, but
    // in one change of its rows. DeleteStrings takes the indexes in any order and returns the
    // rows left.
    void AddStrings(const std::vector<std::string>& texts);
    int DeleteStrings(const std::vector<int>& indexes);
    void ResetContent();
    int GetCount() const;
    // Single-selection boxes.
    int GetCurSel() const;
    int SetCurSel(int nSelect);
    // Multiple-selection boxes.
    int GetSel(int nIndex) const;
    int SetSel(int nIndex, BOOL bSelect = TRUE);
    int GetSelCount() const;
    int GetSelItems(int nMaxItems, int* rgIndex) const;
    int GetText(int nIndex, std::string& text) const;
    std::string GetText(int nIndex) const;
    int GetTextLen(int nIndex) const;
    int FindString(int nStartAfter, const std::string& prefix) const;
    int FindStringExact(int nIndexStart, const std::string& text) const;
    int SelectString(int nStartAfter, const std::string& prefix);
    int SetItemData(int nIndex, DWORD_PTR data);
    DWORD_PTR GetItemData(int nIndex) const;
    // Tab stops in dialog units; one value sets every stop that far apart.
    BOOL SetTabStops(int nTabStops, const int* rgTabStops);
    BOOL SetTabStops(int cxEachStop);
    int GetTopIndex() const;
    int SetTopIndex(int nIndex);
};
