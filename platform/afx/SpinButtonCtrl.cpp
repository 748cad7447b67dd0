#include "platform/afx/SpinButtonCtrl.h"

#include "platform/afx/qt/Controls.h"

using namespace mor::afx;

BOOL CSpinButtonCtrl::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID) {
    return CreateOwnedControl(this, ControlKind::Spin, "", style, rect, pParent, nID);
}

void CSpinButtonCtrl::SetRange32(int nLower, int nUpper) {
    if (auto* s = dynamic_cast<SpinWidget*>(WindowWidget(this))) {
        s->m_lower = nLower;
        s->m_upper = nUpper;
        s->m_pos = std::clamp(s->m_pos, std::min(nLower, nUpper), std::max(nLower, nUpper));
    }
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const {
    auto* s = dynamic_cast<SpinWidget*>(WindowWidget(this));
    lower = s ? s->m_lower : 0;
    upper = s ? s->m_upper : 0;
}

int CSpinButtonCtrl::SetPos(int nPos) {
    auto* s = dynamic_cast<SpinWidget*>(WindowWidget(this));
    if (!s) {
        return 0;
    }
    int old = s->m_pos;
    s->m_pos = std::clamp(nPos, std::min(s->m_lower, s->m_upper), std::max(s->m_lower, s->m_upper));
    if ((s->m_style & UDS_SETBUDDYINT) && s->m_buddy) {
        SetControlText(s->m_buddy, std::to_string(s->m_pos));
    }
    return old;
}

int CSpinButtonCtrl::GetPos() const {
    auto* s = dynamic_cast<SpinWidget*>(WindowWidget(this));
    return s ? s->m_pos : 0;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy) {
    auto* s = dynamic_cast<SpinWidget*>(WindowWidget(this));
    if (!s) {
        return nullptr;
    }
    CWnd* old = WndFromWidget(s->m_buddy);
    s->m_buddy = WindowWidget(pWndBuddy);
    return old;
}

CWnd* CSpinButtonCtrl::GetBuddy() const {
    auto* s = dynamic_cast<SpinWidget*>(WindowWidget(this));
    return s ? WndFromWidget(s->m_buddy) : nullptr;
}

void CSpinButtonCtrl::Step(int direction) {
    if (auto* s = dynamic_cast<SpinWidget*>(WindowWidget(this)); s && s->isEnabled()) {
        s->Step(direction >= 0 ? 1 : -1);
    }
}
