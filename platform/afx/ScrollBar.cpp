/*
 * Puts a QScrollBar behind the Windows-style scroll bar class. What a person does to the bar
 * becomes WM_VSCROLL or WM_HSCROLL to the parent window, while ranges and positions set from code
 * send nothing. With no widget behind the object, the setters change nothing and the getters give
 * 0.
 */
#include "platform/afx/ScrollBar.h"

#include "platform/afx/qt/Controls.h"

#include <QScrollBar>

using namespace mor::afx;

namespace {

QWidget* MakeScrollBar(const DialogControl& c, QWidget* parentWidget, CWnd*, CWnd*) {
    auto* s = new QScrollBar((c.style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parentWidget);
    s->setRange(0, 100);
    // This signal follows actions on the bar and not setValue. It comes when sliderPosition has
    // moved but value has not, which is why the position below is read from sliderPosition.
    QObject::connect(s, &QAbstractSlider::actionTriggered, s, [s](int action) {
        UINT code = SB_ENDSCROLL;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            // The horizontal codes share these numbers (SB_LINELEFT equals SB_LINEUP), so one
            // mapping serves both directions.
            code = SB_LINEUP;
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            code = SB_LINEDOWN;
            break;
        case QAbstractSlider::SliderPageStepSub:
            code = SB_PAGEUP;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            code = SB_PAGEDOWN;
            break;
        case QAbstractSlider::SliderMove:
            code = SB_THUMBTRACK;
            break;
        default:
            return;
        }
        // Looked up at each action, since no wrapper is at hand while the widget is being made.
        CWnd* self = WndFromWidget(s);
        CWnd* owner = self ? self->GetParent() : nullptr;
        if (owner) {
            UINT msg = s->orientation() == Qt::Vertical ? WM_VSCROLL : WM_HSCROLL;
            // The code goes in the low word and the position in the high one: SB_THUMBTRACK (5) at
            // 300 gives 300 * 65536 + 5. Only 16 bits of position fit; GetTrackPos gives the whole
            // number.
            owner->SendMessage(msg, MAKEWPARAM(code, static_cast<unsigned>(s->sliderPosition())),
                               reinterpret_cast<LPARAM>(self->m_hWnd));
        }
    });
    return s;
}

} // namespace

const ControlKind mor::afx::kScrollBarKind{"ScrollBar", &MakeScrollBar, &MakeWrapper<CScrollBar>};

DialogControl Scroll(UINT id, ControlRect rect, DWORD style) {
    return MakeDialogControl(kScrollBarKind, id, "", rect, style);
}

BOOL CScrollBar::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID) {
    return CreateOwnedControl(this, kScrollBarKind, "", style, rect, pParent, nID);
}

void CScrollBar::SetScrollRange(int nMinPos, int nMaxPos, BOOL) {
    if (auto* s = As<QScrollBar>(this)) {
        // A narrower range can move the value, and the block keeps that change from being
        // signalled.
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
    // Qt clamps to the range: 150 in a range of 0 to 100 becomes 100.
    s->setValue(nPos);
    return old;
}

int CScrollBar::GetScrollPos() const {
    auto* s = As<QScrollBar>(this);
    return s ? s->value() : 0;
}

int CScrollBar::GetTrackPos() const {
    auto* s = As<QScrollBar>(this);
    // During a scroll message this is already the new position, while GetScrollPos still gives the
    // old one.
    return s ? s->sliderPosition() : 0;
}
