/*
 * Keeps a whole number within a range, driven by a child spin control and mirrored as text in an
 * optional buddy window. Code changes it through SetValue; a click passes through OnNotify, which
 * scales the step, and then OnVScroll, which takes over the spin's new position. Both ways update
 * the buddy before onChange runs, so a handler sees them agree.
 */
#include "platform/vb/VbUpDown.h"

#include <algorithm>
#include <string>

namespace mor::vb {

namespace {
constexpr UINT kSpinId = 1;
} // namespace

VbUpDown::~VbUpDown() {
    // Messages sent while the window is being destroyed then find no handler to call.
    onChange = nullptr;
    if (m_hWnd) {
        DestroyWindow();
    }
}

BOOL VbUpDown::Create(CWnd* parent, UINT id, const CRect& rect, bool visible) {
    if (!CWnd::Create(nullptr, "", WS_CHILD | (visible ? WS_VISIBLE : 0), rect, parent, id)) {
        return FALSE;
    }
    const DWORD style = WS_CHILD | WS_VISIBLE | (wrap ? UDS_WRAP : 0);
    if (!m_spin.Create(style, CRect(0, 0, rect.Width(), rect.Height()), this, kSpinId)) {
        return FALSE;
    }
    // The range goes first, since the spin holds a position to the range it has.
    m_spin.SetRange32(m_min, m_max);
    m_spin.SetPos(m_value);
    return TRUE;
}

void VbUpDown::SetBuddy(CWnd* buddy) {
    m_buddy = buddy;
    ShowInBuddy();
}

void VbUpDown::SetRange(int min, int max) {
    m_min = std::min(min, max);
    m_max = std::max(min, max);
    if (m_spin.GetSafeHwnd()) {
        m_spin.SetRange32(m_min, m_max);
    }
    // Pulls the value into the new range: with 8 held, SetRange(5, 0) stores 0 to 5, sets 5 and
    // raises onChange.
    SetValue(m_value);
}

void VbUpDown::SetValue(int value) {
    const int next = std::clamp(value, m_min, m_max);
    const bool changed = next != m_value;
    m_value = next;
    if (m_spin.GetSafeHwnd()) {
        m_spin.SetPos(m_value);
    }
    ShowInBuddy();
    if (changed && onChange) {
        onChange();
    }
}

void VbUpDown::ClickArrow(int direction) {
    if (m_spin.GetSafeHwnd()) {
        m_spin.Step(direction);
    }
}

void VbUpDown::ShowInBuddy() {
    if (m_buddy && m_buddy->GetSafeHwnd()) {
        m_buddy->SetWindowText(std::to_string(m_value));
    }
}

BOOL VbUpDown::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && header->code == UDN_DELTAPOS) {
        // One click moves by the increment.
        reinterpret_cast<NMUPDOWN*>(lParam)->iDelta *= m_increment;
        *pResult = 0;
        return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
}

void VbUpDown::OnVScroll(UINT, UINT, CScrollBar*) {
    const int pos = m_spin.GetPos();
    // After SetValue both already match, so onChange is not raised a second time.
    if (pos != m_value) {
        m_value = pos;
        ShowInBuddy();
        if (onChange) {
            onChange();
        }
    }
}

void VbUpDown::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    if (m_spin.GetSafeHwnd()) {
        m_spin.MoveWindow(0, 0, cx, cy);
    }
}

} // namespace mor::vb
