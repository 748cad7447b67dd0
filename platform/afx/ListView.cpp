/*
 * Puts a list control inside a view: Create makes the view's window first, then the list as its
 * child, and OnSize keeps the two the same size.
 */
#include "platform/afx/ListView.h"

CListView::CListView() = default;

BOOL CListView::Create(const char* className, const char* windowName, DWORD style,
                       const CRect& rect, CWnd* pParent, UINT nID, CCreateContext* pContext) {
    if (!CView::Create(className, windowName, style, rect, pParent, nID, pContext)) {
        return FALSE;
    }
    CRect client;
    GetClientRect(&client);
    return m_list.Create(m_dwListStyle | WS_CHILD | WS_VISIBLE, client, this, kListId);
}

void CListView::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    // A size that arrives during CView::Create finds no list window yet.
    if (m_list.GetSafeHwnd()) {
        m_list.MoveWindow(0, 0, cx, cy);
    }
}
