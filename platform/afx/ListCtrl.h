#pragma once
// List views in report mode: columns, rows of texts, selection, and editable labels (the first
// column) when created with LVS_EDITLABELS. An edited label is kept only when the parent's
// LVN_ENDLABELEDIT handler sets *pResult to TRUE. With LVS_OWNERDATA the list is virtual: it holds
// only an item count and asks its parent for each shown cell (LVN_GETDISPINFO), so a list of
// millions of rows costs nothing until rows are shown.

#include "platform/afx/Wnd.h"

#include <string>
#include <vector>

constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
// SetColumnWidth's width of the column's title; the last column also fills the rest of the
// list's width.
constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;
constexpr DWORD LVS_EX_CHECKBOXES = 0x0004;
// The check box's state image: 1 unchecked, 2 checked.
constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT index) {
    return index << 12;
}

class CListCtrl : public CWnd {
public:
    using CWnd::Create; // the window's own creation stays callable
    BOOL Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID);
    int InsertColumn(int nCol, const std::string& heading, int nFormat = LVCFMT_LEFT,
                     int nWidth = -1, int nSubItem = -1);
    BOOL DeleteColumn(int nCol);
    BOOL SetColumnWidth(int nCol, int cx);
    int GetColumnWidth(int nCol) const;
    // The width of a text in the list's font, without a cell's margins.
    int GetStringWidth(const std::string& text) const;
    // The width of the widest of the texts, as GetStringWidth gives it or up to a pixel or two
    // more (a pair of letters kerned closer), at a small part of its cost a text: printable
    // characters are added up by their advances.
    int GetWidestStringWidth(const std::vector<std::string>& texts) const;
    int InsertItem(int nItem, const std::string& text);
    BOOL SetItemText(int nItem, int nSubItem, const std::string& text);
    std::string GetItemText(int nItem, int nSubItem) const;
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    // A virtual list's row count; LVSICF_NOINVALIDATEALL keeps the rows shown now.
    BOOL SetItemCount(int nItems);
    BOOL SetItemCountEx(int nItems, DWORD dwFlags = 0);
    // The next item after nItem (-1: from the top) with the flags (LVNI_SELECTED), or -1.
    int GetNextItem(int nItem, int nFlags) const;
    // Item -1 of a virtual list with LVIS_SELECTED cleared: no row stays selected.
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    UINT GetItemState(int nItem, UINT nMask) const;
    UINT GetSelectedCount() const;
    BOOL EnsureVisible(int nItem, BOOL bPartialOK);
    // The colour behind the rows.
    void SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const;
    BOOL SetItemData(int nItem, DWORD_PTR data);
    DWORD_PTR GetItemData(int nItem) const;
    // LVS_EX_CHECKBOXES gives each row a check box; a person's change of one sends
    // LVN_ITEMCHANGED with the state image (INDEXTOSTATEIMAGEMASK 1 or 2) in uNewState.
    DWORD SetExtendedStyle(DWORD dwNewStyle);
    BOOL GetCheck(int nItem) const;
    BOOL SetCheck(int nItem, BOOL bCheck = TRUE);
    // The text colour of one cell (sub-item 0 the row's label); CLR_DEFAULT: the list's own.
    BOOL SetItemTextColor(int nItem, int nSubItem, COLORREF color);
    COLORREF GetItemTextColor(int nItem, int nSubItem) const;
    // Starts editing the label of nItem as a person's click would.
    CWnd* EditLabel(int nItem);
    // Ends a label edit: keeps the typed text if the parent accepts it.
    void EndLabelEdit(int nItem, const std::string& text);
};
