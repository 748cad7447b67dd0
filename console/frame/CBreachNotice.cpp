/*
 * Shows one notice window that does not block its caller and reports its result through a
 * callback. Show makes the window on first use and asks for a turn; the callback it leaves holds
 * only a weak reference to m_turn, so End can cancel a waiting notice by dropping that token.
 * m_run exists only once the turn has come, which tells End whether there is a window to close.
 */
#include "console/frame/CBreachNotice.h"

#include "platform/afx/WinApp.h"

const DialogTemplate& CBreachNotice::Template() {
    // The caption a message box of the program has: the application's name.
    static const DialogTemplate kTemplate{.id = 0,
                                          .caption = "Mor3",
                                          .cx = 230,
                                          .cy = 96,
                                          .units = TemplateUnits::Pixels,
                                          .controls = {
                                              Static(IDC_TEXT, kText, {20, 16, 190, 20}),
                                              PushButton(IDOK, "OK", {80, 52, 70, 26}),
                                          }};
    return kTemplate;
}

CBreachNotice::CBreachNotice(std::function<void(int)> ended)
    : CDialog(Template()), m_ended(std::move(ended)) {}

BOOL CBreachNotice::Show(CWnd* pParent) {
    if (m_bShown) {
        return TRUE;
    }
    // Made once; later breaches show the same window again.
    if (!m_hWnd && !Create(pParent)) {
        return FALSE;
    }
    m_bShown = true;
    m_turn = std::make_shared<int>(0);
    mor::afx::WhenBoxMayShow([this, turn = std::weak_ptr<int>(m_turn)] {
        if (turn.expired() || !m_hWnd) {
            return;
        }
        m_turn.reset();
        m_run = std::make_unique<mor::afx::NoticeRun>(this, [this] { End(IDCANCEL); });
        ShowWindow(SW_SHOW);
    });
    return TRUE;
}

void CBreachNotice::End(int result) {
    if (!m_bShown) {
        return;
    }
    // Cleared before the window is closed, so a second End arriving meanwhile returns at once and
    // m_ended hears one result for each notice.
    m_bShown = false;
    m_turn.reset();
    if (m_run) {
        EndDialog(result);
        m_run.reset();
    }
    if (m_ended) {
        m_ended(result);
    }
}
