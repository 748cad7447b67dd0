#pragma once
// A view that is a multi-line edit control (text reports).

#include "platform/afx/Edit.h"
#include "platform/afx/View.h"

class CEditView : public CView {
public:
    CEditView();
    CEdit& GetEditCtrl() { return m_edit; }
    BOOL Create(const char* className, const char* windowName, DWORD style, const CRect& rect,
                CWnd* pParent, UINT nID, CCreateContext* pContext = nullptr) override;
    void OnDraw(CDC*) override {}
    // Scrolls sideways (WS_HSCROLL, ES_AUTOHSCROLL) unless a view takes those styles away;
    // then lines wrap at the window's edge.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void SetReadOnly(BOOL bReadOnly = TRUE) { m_edit.SetReadOnly(bReadOnly); }

private:
    CEdit m_edit;
};
