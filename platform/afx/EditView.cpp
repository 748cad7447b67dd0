#include "platform/afx/EditView.h"

#include "platform/afx/qt/AfxQt.h"

#include <QPlainTextEdit>

using namespace mor::afx;

CEditView::CEditView() = default;

BOOL CEditView::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style |= WS_HSCROLL | WS_VSCROLL | ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_MULTILINE;
    return CView::PreCreateWindow(cs);
}

BOOL CEditView::Create(const char* className, const char* windowName, DWORD style,
                       const CRect& rect, CWnd* pParent, UINT nID, CCreateContext* pContext) {
    if (!CView::Create(className, windowName, style, rect, pParent, nID, pContext)) {
        return FALSE;
    }
    // The edit fills the view and carries its text.
    auto* edit = new QPlainTextEdit(ClientWidget(this));
    edit->setGeometry(ClientWidget(this)->rect());
    const bool sideways = (GetStyle() & (WS_HSCROLL | ES_AUTOHSCROLL)) != 0;
    edit->setLineWrapMode(sideways ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    edit->setProperty("morAfxId", static_cast<int>(AFX_IDW_PANE_FIRST + 1));
    AttachWidget(&m_edit, edit, edit, false);
    edit->show();
    MapMessageFn(WM_SIZE, [edit](WPARAM, LPARAM l) {
        edit->resize(LOWORD(static_cast<uintptr_t>(l)), HIWORD(static_cast<uintptr_t>(l)));
        return LRESULT(0);
    });
    return TRUE;
}
