/*
 * Gives a report's child frame its window class and maximised style before creation, leaves it
 * hidden afterwards, and tells the document when it is destroyed.
 */
#include "console/frame/CMDIMemo.h"

#include "console/document/CLocatorDoc.h"
#include "platform/afx/Resources.h"

BOOL CMDIMemo::PreCreateWindow(CREATESTRUCT& cs) {
    // The name is kept per frame object, so a later creation of the same object skips the
    // registration.
    if (m_strClassName.empty()) {
        m_strClassName = AfxRegisterWndClass(
            CS_HREDRAW | CS_VREDRAW, mor::afx::StandardCursor(IDC_ARROW), RGB(255, 255, 255));
    }
    cs.lpszClass = m_strClassName;
    cs.style |= WS_MAXIMIZE;
    return CMDIChildWnd::PreCreateWindow(cs);
}

int CMDIMemo::OnCreate(CREATESTRUCT* lpCreateStruct) {
    if (CMDIChildWnd::OnCreate(lpCreateStruct) == -1) {
        return -1;
    }
    // Maximised from the start, even while hidden.
    ShowWindow(SW_SHOWMAXIMIZED);
    ShowWindow(SW_HIDE);
    return 0;
}

void CMDIMemo::OnDestroy() {
    // The document is told before the base class handles the destruction; without a document this
    // step is skipped.
    if (CLocatorDoc* doc = GetLocatorDoc()) {
        doc->ReportFrameClosed(this);
    }
    CMDIChildWnd::OnDestroy();
}
