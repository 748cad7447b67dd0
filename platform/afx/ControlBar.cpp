/*
 * Gives a bar its window, joins it to its parent frame's layout and routes its messages. CreateBar
 * registers the bar with the frame and asks for a new layout; OnDestroy or the destructor,
 * whichever comes first, takes it off again. Idle updates reach OnUpdateCmdUI while the bar is
 * visible, and commands and notifications are offered to the bar before its frame.
 */
#include "platform/afx/ControlBar.h"

#include "platform/afx/FrameWnd.h"
#include "platform/afx/qt/AfxQt.h"

using namespace mor::afx;

CControlBar::CControlBar() = default;

CControlBar::~CControlBar() {
    if (m_pDockSite) {
        m_pDockSite->RemoveControlBar(this);
    }
}

BOOL CControlBar::CreateBar(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    m_dwStyle =
        dwStyle & (CBRS_ALIGN_ANY | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_FIXED |
                   CBRS_BORDER_LEFT | CBRS_BORDER_TOP | CBRS_BORDER_RIGHT | CBRS_BORDER_BOTTOM);
    // Of the caller's window styles only visible and disabled pass through; the bar styles stay in
    // m_dwStyle.
    DWORD style = WS_CHILD | (dwStyle & (WS_VISIBLE | WS_DISABLED));
    if (!CWnd::Create(nullptr, nullptr, style, CRect(0, 0, 100, 30), pParentWnd, nID)) {
        return FALSE;
    }
    Impl().m_background = RGB(212, 208, 200);
    // A parent that is not a frame gives null here: the bar has its window but joins no layout.
    m_pDockSite = dynamic_cast<CFrameWnd*>(pParentWnd);
    if (m_pDockSite) {
        m_pDockSite->AddControlBar(this);
        m_pDockSite->RecalcLayout();
    }
    return TRUE;
}

CSize CControlBar::CalcFixedLayout(BOOL, BOOL) {
    if (m_fixedSize.cx > 0 || m_fixedSize.cy > 0) {
        return m_fixedSize;
    }
    CRect rect;
    GetClientRect(&rect);
    return rect.Size();
}

void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

BOOL CControlBar::IsVisible() const {
    QWidget* w = WindowWidget(this);
    return w && !w->isHidden() ? TRUE : FALSE;
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_IDLEUPDATECMDUI) {
        CFrameWnd* target = m_pDockSite ? m_pDockSite : GetParentFrame();
        if (target && IsVisible()) {
            OnUpdateCmdUI(target, static_cast<BOOL>(wParam));
        }
        return 0;
    }
    if (message == WM_COMMAND || message == WM_NOTIFY) {
        // The bar's own handlers first, then the frame's.
        bool handled = false;
        LRESULT result = 0;
        if (message == WM_COMMAND) {
            handled = OnCommand(wParam, lParam) != FALSE;
        } else {
            handled = OnNotify(wParam, lParam, &result) != FALSE;
        }
        if (!handled) {
            // Without a docking frame the message goes to the plain parent, whose result is
            // returned.
            CWnd* owner = m_pDockSite ? static_cast<CWnd*>(m_pDockSite) : GetParent();
            if (owner) {
                result = owner->SendMessage(message, wParam, lParam);
            }
        }
        return result;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CControlBar::OnDestroy() {
    if (m_pDockSite) {
        m_pDockSite->RemoveControlBar(this);
        // Cleared so that the destructor does not remove the bar a second time.
        m_pDockSite = nullptr;
    }
    CWnd::OnDestroy();
}
