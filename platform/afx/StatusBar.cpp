/*
 * Draws a row of text panes and keeps them in step with the command handlers. SetIndicators fills
 * m_panes, and Layout turns their widths and styles into m_rects, one rectangle per pane at the
 * same index, for painting and GetItemRect. OnUpdateCmdUI asks about one pane at a time through
 * CStatusCmdUI, which writes the answers back with SetPaneStyle and SetPaneText. A change of
 * style, width or window size lays the panes out again; a new text only repaints its own pane.
 */
#include "platform/afx/StatusBar.h"

#include "platform/afx/CmdUI.h"
#include "platform/afx/DC.h"
#include "platform/afx/FrameWnd.h"
#include "platform/afx/GdiObjects.h"
#include "platform/afx/Resources.h"

namespace {

// Turns a handler's answers into pane state. m_nIndex names the pane, so it must be set before
// each DoUpdate. Enable and SetCheck change only their own style bit and keep the rest, such as
// SBPS_STRETCH.
class CStatusCmdUI : public CCmdUI {
public:
    CStatusBar* m_pBar = nullptr;
    void Enable(BOOL bOn) override {
        m_bEnableChanged = TRUE;
        UINT style = m_pBar->GetPaneStyle(static_cast<int>(m_nIndex)) & ~SBPS_DISABLED;
        if (!bOn) {
            style |= SBPS_DISABLED;
        }
        m_pBar->SetPaneStyle(static_cast<int>(m_nIndex), style);
    }
    void SetCheck(int nCheck) override {
        UINT style = m_pBar->GetPaneStyle(static_cast<int>(m_nIndex)) & ~SBPS_POPOUT;
        m_pBar->SetPaneStyle(static_cast<int>(m_nIndex), nCheck ? style | SBPS_POPOUT : style);
    }
    void SetText(const std::string& text) override {
        m_pBar->SetPaneText(static_cast<int>(m_nIndex), text);
    }
};

constexpr int kBorder = 2;

} // namespace

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    return CreateBar(pParentWnd, dwStyle, nID);
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
    m_panes.clear();
    CClientDC dc(this);
    // The same font as in OnPaint, so that the width measured here fits the text drawn there.
    dc.SelectStockObject(ANSI_VAR_FONT);
    for (int i = 0; i < nIDCount; ++i) {
        Pane pane;
        pane.id = lpIDArray ? lpIDArray[i] : 0;
        if (pane.id != ID_SEPARATOR) {
            pane.text = AfxLoadString(pane.id);
            pane.width = dc.GetTextExtent(pane.text).cx;
        }
        m_panes.push_back(pane);
    }
    // Pane 0 is the message pane: it stretches whatever its id, and the idle text replaces an
    // indicator text loaded for it above.
    if (!m_panes.empty()) {
        m_panes[0].style |= SBPS_STRETCH;
        std::string idle = AfxLoadString(AFX_IDS_IDLEMESSAGE);
        m_panes[0].text = idle.empty() ? "Ready" : idle;
    }
    Layout();
    return TRUE;
}

BOOL CStatusBar::SetPaneText(int nIndex, const std::string& text, BOOL bUpdate) {
    if (nIndex < 0 || nIndex >= GetCount()) {
        return FALSE;
    }
    // An unchanged text costs no repaint, so handlers can set it at every update. With bUpdate
    // false the text is stored and shows at the next paint.
    if (m_panes[static_cast<size_t>(nIndex)].text != text) {
        m_panes[static_cast<size_t>(nIndex)].text = text;
        if (bUpdate && static_cast<size_t>(nIndex) < m_rects.size()) {
            InvalidateRect(&m_rects[static_cast<size_t>(nIndex)], TRUE);
        }
    }
    return TRUE;
}

std::string CStatusBar::GetPaneText(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetCount()) {
        return std::string();
    }
    return m_panes[static_cast<size_t>(nIndex)].text;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
    if (nIndex < 0 || nIndex >= GetCount()) {
        return;
    }
    Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    pane.id = nID;
    pane.style = nStyle;
    pane.width = cxWidth;
    Layout();
    Invalidate(TRUE);
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
    if (nIndex < 0 || nIndex >= GetCount()) {
        nID = nStyle = 0;
        cxWidth = 0;
        return;
    }
    const Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    nID = pane.id;
    nStyle = pane.style;
    cxWidth = pane.width;
}

UINT CStatusBar::GetPaneStyle(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].style : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle) {
    // An equal style stops here, so repeated command updates cause no layout or repaint.
    if (nIndex >= 0 && nIndex < GetCount() &&
        m_panes[static_cast<size_t>(nIndex)].style != nStyle) {
        m_panes[static_cast<size_t>(nIndex)].style = nStyle;
        Layout();
        Invalidate(TRUE);
    }
}

int CStatusBar::CommandToIndex(UINT nIDFind) const {
    for (int i = 0; i < GetCount(); ++i) {
        if (m_panes[static_cast<size_t>(i)].id == nIDFind) {
            return i;
        }
    }
    return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].id : 0;
}

void CStatusBar::GetItemRect(int nIndex, CRect* lpRect) const {
    *lpRect = nIndex >= 0 && static_cast<size_t>(nIndex) < m_rects.size()
                  ? m_rects[static_cast<size_t>(nIndex)]
                  : CRect();
}

// Places the panes from left to right with a gap of 2 between them. For example, in a client 300
// wide with two 30-wide panes after a stretching one, each fixed pane counts 30 + 4 + 2 = 36,
// which leaves 300 - 72 = 228 to spare. The panes then lie at 0..228, 230..264 and 266..300.
void CStatusBar::Layout() {
    CRect client;
    GetClientRect(&client);
    m_rects.assign(m_panes.size(), CRect());
    // A message pane (a separator) given no width of its own takes what the others leave, so
    // the messages and prompts it is there for show.
    auto stretches = [](const Pane& pane) {
        return (pane.style & SBPS_STRETCH) || (pane.id == ID_SEPARATOR && pane.width <= 0);
    };
    int fixed = 0;
    int stretchers = 0;
    for (const Pane& pane : m_panes) {
        if (stretches(pane)) {
            ++stretchers;
        } else {
            fixed += pane.width + 2 * kBorder + 2;
        }
    }
    // In a window too narrow for the fixed panes the stretching ones shrink to zero width, never
    // below it.
    int spare = std::max(0, client.Width() - fixed);
    int x = client.left;
    for (size_t i = 0; i < m_panes.size(); ++i) {
        const Pane& pane = m_panes[i];
        int width = stretches(pane) ? spare / std::max(1, stretchers) : pane.width + 2 * kBorder;
        m_rects[i] = CRect(x, client.top + kBorder, x + width, client.bottom - kBorder);
        x += width + 2;
    }
}

CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    if (m_fixedSize.cy > 0) {
        return CControlBar::CalcFixedLayout(bStretch, bHorz);
    }
    return CSize(32767, 20);
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    CStatusCmdUI state;
    state.m_pBar = this;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    for (int i = 0; i < GetCount(); ++i) {
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nID = m_panes[static_cast<size_t>(i)].id;
        // Separators have no command to ask about; skipping them also leaves the message text
        // alone when pane 0 is one.
        if (state.m_nID != ID_SEPARATOR) {
            // A pane is never greyed for want of a command handler.
            state.DoUpdate(pTarget, FALSE);
        }
    }
    (void)bDisableIfNoHndler;
}

void CStatusBar::OnPaint() {
    CPaintDC dc(this);
    dc.SelectStockObject(ANSI_VAR_FONT);
    dc.SetBkMode(TRANSPARENT);
    CBrush shadow(RGB(128, 128, 128));
    for (size_t i = 0; i < m_panes.size() && i < m_rects.size(); ++i) {
        const Pane& pane = m_panes[i];
        CRect r = m_rects[i];
        if (!(pane.style & SBPS_NOBORDERS)) {
            dc.FrameRect(&r, &shadow);
        }
        // A disabled pane keeps its place and its frame but shows no text, so an indicator goes
        // blank without moving its neighbours.
        if (pane.style & SBPS_DISABLED) {
            continue;
        }
        // This inset is the kBorder on each side that Layout added to the pane's width.
        CRect text = r;
        text.InflateRect(-kBorder, 0);
        dc.DrawText(pane.text, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

void CStatusBar::OnSize(UINT, int, int) {
    Layout();
    Invalidate(TRUE);
}
