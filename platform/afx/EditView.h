#pragma once
// A view that is a multi-line edit control (text reports). It prints its text with its printer
// font (the screen font when none is set), wrapping lines at the page's width.

#include "platform/afx/Edit.h"
#include "platform/afx/View.h"

#include <string>
#include <vector>

class CFont;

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

    // The font the text prints with; it must outlive the view's printing.
    void SetPrinterFont(CFont* pFont) { m_pPrinterFont = pFont; }
    CFont* GetPrinterFont() const { return m_pPrinterFont; }

    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

private:
    CEdit m_edit;
    CFont* m_pPrinterFont = nullptr;
    // The printed text lines after wrapping, and how many fit on a page.
    std::vector<std::string> m_printLines;
    int m_nLinesPerPage = 1;
    int m_nPrintLineHeight = 1;
};
