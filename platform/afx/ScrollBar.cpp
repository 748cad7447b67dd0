#include "platform/afx/ScrollBar.h"

#include "platform/afx/qt/Controls.h"

#include <QScrollBar>

using namespace mor::afx;

BOOL CScrollBar::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID) {
    return CreateOwnedControl(this, ControlKind::ScrollBar, "", style, rect, pParent, nID);
}

void CScrollBar::SetScrollRange(int nMinPos, int nMaxPos, BOOL) {
    if (auto* s = As<QScrollBar>(this)) {
        QSignalBlocker block(s);
        s->setRange(nMinPos, nMaxPos);
    }
}

void CScrollBar::GetScrollRange(int* lpMinPos, int* lpMaxPos) const {
    auto* s = As<QScrollBar>(this);
    if (lpMinPos) {
        *lpMinPos = s ? s->minimum() : 0;
    }
    if (lpMaxPos) {
        *lpMaxPos = s ? s->maximum() : 0;
    }
}

int CScrollBar::SetScrollPos(int nPos, BOOL) {
    auto* s = As<QScrollBar>(this);
    if (!s) {
        return 0;
    }
    int old = s->value();
    QSignalBlocker block(s);
    s->setValue(nPos);
    return old;
}

int CScrollBar::GetScrollPos() const {
    auto* s = As<QScrollBar>(this);
    return s ? s->value() : 0;
}
