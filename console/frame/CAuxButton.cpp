#include "console/frame/CAuxButton.h"

#include "console/document/CLocatorDoc.h"
#include "console/frame/CDomeBar.h"

namespace {

CDomeBar* BarOf(const CWnd& button) {
    return dynamic_cast<CDomeBar*>(button.GetParent());
}

} // namespace

CAuxButton::CAuxButton(int index) : m_nIndex(index) {
    MapMessage(WM_CAPTURECHANGED, &CAuxButton::OnCaptureChanged);
}

void CAuxButton::EndPress() {
    if (CDomeBar* bar = BarOf(*this)) {
        bar->EndAuxPress();
    }
}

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
    // Held as a pushed button holds it, so that another window taking it is told.
    SetCapture();
}

void CAuxButton::OnLButtonUp(UINT nFlags, CPoint point) {
    EndPress();
    CButton::OnLButtonUp(nFlags, point);
    if (CWnd::GetCapture() == this) {
        ReleaseCapture();
    }
}

LRESULT CAuxButton::OnCaptureChanged(WPARAM, LPARAM) {
    // Another window took the mouse mid-press: the release will not come here.
    EndPress();
    return 0;
}

void CAuxButton::OnKillFocus(CWnd* pNewWnd) {
    // The focus taken mid-press (a message box, another window): the release will not come.
    EndPress();
    CButton::OnKillFocus(pNewWnd);
}
