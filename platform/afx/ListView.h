#pragma once
// A view that is a list control filling its window. The list's style is m_dwListStyle (set it in
// the derived view's constructor); its notifications come to the view.

#include "platform/afx/ListCtrl.h"
#include "platform/afx/View.h"

class CListView : public CView {
public:
    CListView();
    CListCtrl& GetListCtrl() { return m_list; }
    const CListCtrl& GetListCtrl() const { return m_list; }
    BOOL Create(const char* className, const char* windowName, DWORD style, const CRect& rect,
                CWnd* pParent, UINT nID, CCreateContext* pContext = nullptr) override;
    void OnDraw(CDC*) override {}
    void OnSize(UINT nType, int cx, int cy) override;

    static constexpr UINT kListId = AFX_IDW_PANE_FIRST + 1;

protected:
    DWORD m_dwListStyle = LVS_REPORT;

private:
    CListCtrl m_list;
};
