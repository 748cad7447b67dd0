#include "console/frame/CAuxButton.h"

#include "console/document/CLocatorDoc.h"
#include "console/frame/CDomeBar.h"

namespace {

CDomeBar* BarOf(const CWnd& button) {
    return dynamic_cast<CDomeBar*>(button.GetParent());
}

} // namespace

void CAuxButton::OnLButtonDown(UINT nFlags, CPoint point) {
    // While a report shows the press is swallowed: the button does not even go down.
    const CLocatorDoc* doc = GetLocatorDoc();
    if (doc && doc->m_nReportState != 0) {
        return;
    }
    if (CDomeBar* bar = BarOf(*this)) {
        bar->RunAuxFunction(m_nIndex);
    }
    CButton::OnLButtonDown(nFlags, point);
}

void CAuxButton::OnLButtonUp(UINT nFlags, CPoint point) {
    if (CDomeBar* bar = BarOf(*this)) {
        bar->EndAuxPress();
    }
    CButton::OnLButtonUp(nFlags, point);
}

void CAuxButton::OnKillFocus(CWnd* pNewWnd) {
    // The focus taken mid-press (a message box, another window): the release will not come.
    if (CDomeBar* bar = BarOf(*this)) {
        bar->EndAuxPress();
    }
    CButton::OnKillFocus(pNewWnd);
}
