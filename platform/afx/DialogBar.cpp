/*
 * Makes a control bar from a dialog template and keeps its controls' state up to date. Create
 * builds the bar and its controls and records the template's size, which CalcFixedLayout later
 * reports to the layout. OnUpdateCmdUI wraps each control in a command state object, through which
 * update handlers enable, check or rename it.
 */
#include "platform/afx/DialogBar.h"

#include "platform/afx/CmdUI.h"
#include "platform/afx/FrameWnd.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/afx/qt/Controls.h"

#include <QAbstractButton>

using namespace mor::afx;

namespace {

// The state of a control of a dialog bar.
class CControlCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override {
        // OnUpdateCmdUI clears this flag before each control, so it tells whether a handler has
        // chosen the state of this one.
        m_bEnableChanged = TRUE;
        if (m_pOther) {
            m_pOther->EnableWindow(bOn);
        }
    }
    void SetCheck(int nCheck) override {
        if (auto* b = As<QAbstractButton>(m_pOther); b && b->isCheckable()) {
            // There is no third state: a check of 2 shows as checked, like 1.
            SetButtonChecked(b, nCheck != 0);
        }
    }
    void SetText(const std::string& text) override {
        if (m_pOther) {
            m_pOther->SetWindowText(text);
        }
    }
};

} // namespace

BOOL CDialogBar::Create(CWnd* pParentWnd, const DialogTemplate& t, UINT nStyle, UINT nID) {
    // The bar shows itself once made, as the framework's does; its style has no WS_VISIBLE.
    if (!CreateBar(pParentWnd, nStyle | WS_VISIBLE, nID)) {
        return FALSE;
    }
    const bool dlu = t.units != TemplateUnits::Pixels;
    auto px = [dlu](int v) { return dlu ? DialogUnitsToPixelsX(v) : v; };
    auto py = [dlu](int v) { return dlu ? DialogUnitsToPixelsY(v) : v; };
    // 200 by 20 dialog units, for instance, give 300 by 32 pixels, as 32.5 is rounded down.
    m_sizeDefault = CSize(px(t.cx), py(t.cy));
    MoveWindow(0, 0, m_sizeDefault.cx, m_sizeDefault.cy, FALSE);
    CWnd* previous = nullptr;
    for (const DialogControl& c : t.controls) {
        if (CWnd* made = mor::afx::CreateControl(
                this, c, QRect(px(c.x), py(c.y), px(c.cx), py(c.cy)), previous)) {
            previous = made;
        }
    }
    // Laid out only now, because CalcFixedLayout answers with the size set above.
    if (m_pDockSite) {
        m_pDockSite->RecalcLayout();
    }
    return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    if (m_fixedSize.cx > 0 || m_fixedSize.cy > 0) {
        return m_fixedSize;
    }
    return m_sizeDefault;
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    CControlCmdUI state;
    for (auto& control : Impl().m_controls) {
        int id = control->GetDlgCtrlID();
        // Labels share these ids and stand for no command, so no handler is looked up for them.
        if (id <= 0 || static_cast<UINT>(id) == IDC_STATIC || !control->m_hWnd) {
            continue;
        }
        state.m_nID = static_cast<UINT>(id);
        state.m_pOther = control.get();
        // The bar's own update handler first, then the frame's route.
        state.m_bEnableChanged = FALSE;
        // The qualified call bypasses virtual routing and asks only the bar's own handlers; one
        // that answers keeps the frame from being asked.
        if (CCmdTarget::OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr)) {
            continue;
        }
        // Only buttons are greyed for want of a handler.
        const bool button = As<QAbstractButton>(control.get()) != nullptr;
        // An edit or combo box without a handler therefore stays usable.
        state.DoUpdate(pTarget, bDisableIfNoHndler && button ? TRUE : FALSE);
    }
}
