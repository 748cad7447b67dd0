/*
 * Each tip's text is stored on the tool's own widget, in the morAfxTip property, so no list of
 * tools is held here. Qt gets that text only if tips are active when it is set, else an empty one.
 */
#include "platform/afx/ToolTipCtrl.h"

#include "platform/afx/qt/AfxQt.h"

using namespace mor::afx;

BOOL CToolTipCtrl::Create(CWnd*, DWORD) {
    return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, const std::string& text) {
    QWidget* w = WindowWidget(pWnd);
    if (!w) {
        return FALSE;
    }
    w->setProperty("morAfxTip", ToQt(text));
    w->setToolTip(m_bActive ? ToQt(text) : QString());
    return TRUE;
}

void CToolTipCtrl::UpdateTipText(const std::string& text, CWnd* pWnd) {
    AddTool(pWnd, text);
}

void CToolTipCtrl::DelTool(CWnd* pWnd) {
    if (QWidget* w = WindowWidget(pWnd)) {
        w->setProperty("morAfxTip", QVariant());
        w->setToolTip(QString());
    }
}

void CToolTipCtrl::Activate(BOOL bActivate) {
    m_bActive = bActivate != FALSE;
}
