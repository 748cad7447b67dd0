/*
 * Runs a pair of arrow buttons that count a number within a range and report each move. The
 * CSpinButtonCtrl methods look up the SpinWidget behind the window and work on the range, position
 * and buddy kept there; without one they answer zero or null. Clicks and CSpinButtonCtrl::Step
 * meet in SpinWidget::Step, which asks the parent, moves, fills the buddy and then sends the
 * scroll message. SetPos moves without asking the parent or sending that message.
 */
#include "platform/afx/SpinButtonCtrl.h"

#include "platform/afx/qt/Controls.h"

#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace mor::afx;

namespace {

// With UDS_AUTOBUDDY the control made just before this one becomes the buddy, so the order of
// creation decides it.
QWidget* MakeSpin(const DialogControl& c, QWidget* parentWidget, CWnd*, CWnd* previous) {
    auto* s = new SpinWidget(parentWidget, c.style);
    if ((c.style & UDS_AUTOBUDDY) && previous) {
        s->m_buddy = WindowWidget(previous);
    }
    return s;
}

} // namespace

const ControlKind mor::afx::kSpinKind{"Spin", &MakeSpin, &MakeWrapper<CSpinButtonCtrl>};

DialogControl Spin(UINT id, ControlRect rect, DWORD style) {
    return MakeDialogControl(kSpinKind, id, "", rect, style);
}

BOOL CSpinButtonCtrl::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID) {
    return CreateOwnedControl(this, kSpinKind, "", style, rect, pParent, nID);
}

void CSpinButtonCtrl::SetRange32(int nLower, int nUpper) {
    if (auto* s = dynamic_cast<SpinWidget*>(WindowWidget(this))) {
        s->m_lower = nLower;
        s->m_upper = nUpper;
        // The bounds may come reversed, and std::clamp needs them in order, hence the min and max.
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

namespace mor::afx {

SpinWidget::SpinWidget(QWidget* parent, DWORD style) : QWidget(parent), m_style(style) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton(this);
    auto* down = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    up->setObjectName("up");
    down->setObjectName("down");
    layout->addWidget(up);
    layout->addWidget(down);
    QObject::connect(up, &QToolButton::clicked, this, [this] { Step(1); });
    QObject::connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
}

// With a range of 10 to 0 the up arrow gives a delta of -1, so it still heads for the upper bound,
// 0.
void SpinWidget::Step(int direction) {
    // The up arrow counts towards the upper bound, as the platform's default arrangement does.
    int delta = (m_lower <= m_upper) ? direction : -direction;
    NMUPDOWN nm;
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = m_pos;
    nm.iDelta = delta;
    // The parent may rewrite iDelta, so the next position is worked out from nm.iDelta and not
    // from delta. A nonzero answer drops the step before anything has changed.
    if (NotifyParent(this, &nm.hdr) != 0) {
        return;
    }
    int lo = std::min(m_lower, m_upper);
    int hi = std::max(m_lower, m_upper);
    int next = m_pos + nm.iDelta;
    // Wrapping goes to the far end itself, whatever the overshoot: in 0 to 10, a delta of 5 from 9
    // lands on 0, not 3.
    if (next > hi) {
        next = (m_style & UDS_WRAP) ? lo : hi;
    } else if (next < lo) {
        next = (m_style & UDS_WRAP) ? hi : lo;
    }
    m_pos = next;
    if ((m_style & UDS_SETBUDDYINT) && m_buddy) {
        SetControlText(m_buddy, std::to_string(m_pos));
    }
    CWnd* self = WndFromWidget(this);
    CWnd* owner = self ? self->GetParent() : nullptr;
    // The owner hears of the move last, when GetPos already gives the new position.
    if (owner) {
        UINT msg = (m_style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
        owner->SendMessage(msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<unsigned>(m_pos)),
                           reinterpret_cast<LPARAM>(self->m_hWnd));
    }
}

} // namespace mor::afx
