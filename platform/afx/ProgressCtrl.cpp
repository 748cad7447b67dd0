/*
 * Drives a Qt progress bar through the platform's range, position and step calls. The bar itself
 * holds range and position, while the step lives in the wrapper, so SetStep works even before the
 * bar exists. Positions are clamped before they reach Qt, which ignores a value outside its range.
 */
#include "platform/afx/ProgressCtrl.h"

#include "platform/afx/qt/Controls.h"

#include <QProgressBar>

using namespace mor::afx;

namespace {

QWidget* MakeProgress(const DialogControl& c, QWidget* parentWidget, CWnd*, CWnd*) {
    auto* p = new QProgressBar(parentWidget);
    p->setRange(0, 100);
    p->setValue(0);
    p->setTextVisible(false);
    if (c.style & PBS_VERTICAL) {
        p->setOrientation(Qt::Vertical);
    }
    return p;
}

} // namespace

const ControlKind mor::afx::kProgressKind{"Progress", &MakeProgress, &MakeWrapper<CProgressCtrl>};

DialogControl Progress(UINT id, ControlRect rect, DWORD style) {
    return MakeDialogControl(kProgressKind, id, "", rect, style);
}

BOOL CProgressCtrl::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID) {
    return CreateOwnedControl(this, kProgressKind, "", style, rect, pParent, nID);
}

void CProgressCtrl::SetRange32(int nLower, int nUpper) {
    if (auto* p = As<QProgressBar>(this)) {
        // An upper bound below the lower one collapses the range: 50 and 20 become 50 to 50.
        p->setRange(nLower, std::max(nLower, nUpper));
    }
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const {
    auto* p = As<QProgressBar>(this);
    nLower = p ? p->minimum() : 0;
    nUpper = p ? p->maximum() : 0;
}

int CProgressCtrl::SetPos(int nPos) {
    auto* p = As<QProgressBar>(this);
    if (!p) {
        return 0;
    }
    // A reset Qt bar reports a value one below its minimum; the max turns that into the lower
    // bound.
    int old = std::max(p->value(), p->minimum());
    p->setValue(std::clamp(nPos, p->minimum(), p->maximum()));
    return old;
}

int CProgressCtrl::GetPos() const {
    auto* p = As<QProgressBar>(this);
    return p ? std::max(p->value(), p->minimum()) : 0;
}

int CProgressCtrl::OffsetPos(int nPos) {
    // SetPos clamps, so unlike StepIt this stops at the end: 95 plus 10 gives 100 in a range of 0
    // to 100.
    return SetPos(GetPos() + nPos);
}

int CProgressCtrl::SetStep(int nStep) {
    return std::exchange(m_nStep, nStep);
}

int CProgressCtrl::StepIt() {
    auto* p = As<QProgressBar>(this);
    if (!p) {
        return 0;
    }
    int old = GetPos();
    int next = old + m_nStep;
    // Past the end it starts again from the lower bound, as the platform's bar does.
    if (next > p->maximum()) {
        // The overshoot carries over: in 0 to 100, stepping 10 from 95 gives 105, then 0 + 5 = 5.
        // Landing exactly on 100 does not wrap.
        next = p->minimum() + (next - p->maximum());
    }
    // Still needed after the wrap: a negative step can fall below the minimum, and a step longer
    // than the range can overshoot again.
    p->setValue(std::clamp(next, p->minimum(), p->maximum()));
    return old;
}
