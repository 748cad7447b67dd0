/*
 * Keeps the range, value and steps of a scroll bar in 32-bit fields and shows them on a native bar
 * that fills this window. The bar is a child, so its scroll messages arrive here, pass through
 * Scroll and end in SetValue, where code's own changes end too. The setters work before Create,
 * which then shows what they stored.
 */
#include "platform/vb/VbHScrollBar.h"

#include <algorithm>

namespace mor::vb {

namespace {
constexpr UINT kBarId = 1;
} // namespace

VbHScrollBar::~VbHScrollBar() {
    onChange = nullptr;
    if (m_hWnd) {
        DestroyWindow();
    }
}

// The fields are shown last, because ShowRange does nothing until the bar has a window.
BOOL VbHScrollBar::Create(CWnd* parent, UINT id, const CRect& rect, bool visible) {
    if (!CWnd::Create(nullptr, "", WS_CHILD | (visible ? WS_VISIBLE : 0), rect, parent, id)) {
        return FALSE;
    }
    if (!m_bar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(0, 0, rect.Width(), rect.Height()),
                      this, kBarId)) {
        return FALSE;
    }
    ShowRange();
    return TRUE;
}

void VbHScrollBar::SetMin(int32_t value) {
    m_min = value;
    ShowRange();
    if (m_value < m_min) {
        SetValue(m_min);
    }
}

void VbHScrollBar::SetMax(int32_t value) {
    m_max = value;
    ShowRange();
    if (m_value > m_max) {
        SetValue(m_max);
    }
}

void VbHScrollBar::SetValue(int32_t value) {
    const int32_t low = std::min(m_min, m_max);
    const int32_t high = std::max(m_min, m_max);
    value = std::clamp(value, low, high);
    // The thumb is placed even when the value stays the same, so a bar left elsewhere by a drag
    // returns to the stored value.
    if (m_bar.GetSafeHwnd()) {
        m_bar.SetScrollPos(value);
    }
    if (value == m_value) {
        return;
    }
    // Stored before the call, so a handler reads the new value, and one that sets the same value
    // again ends at the test above.
    m_value = value;
    if (onChange) {
        onChange();
    }
}

void VbHScrollBar::Scroll(UINT code, int32_t position) {
    // Steps are computed in 64 bits: a large change near the end of a 32-bit range stays in it.
    int64_t next = m_value;
    switch (code) {
    case SB_LINEUP:
        next -= m_smallChange;
        break;
    case SB_LINEDOWN:
        next += m_smallChange;
        break;
    case SB_PAGEUP:
        next -= m_largeChange;
        break;
    case SB_PAGEDOWN:
        next += m_largeChange;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        next = position;
        break;
    default:
        return;
    }
    // With value 32760, large change 100 and range 0 to 32767, a page down gives 32860 and is
    // limited to 32767.
    next = std::clamp<int64_t>(next, std::min(m_min, m_max), std::max(m_min, m_max));
    SetValue(int32_t(next));
}

void VbHScrollBar::OnHScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar) {
    // The message's position field is 16 bits wide; the bar's own position is not.
    const int32_t position = pScrollBar ? pScrollBar->GetTrackPos() : m_value;
    Scroll(nSBCode, position);
}

void VbHScrollBar::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    if (m_bar.GetSafeHwnd()) {
        m_bar.MoveWindow(0, 0, cx, cy);
    }
}

void VbHScrollBar::ShowRange() {
    if (m_bar.GetSafeHwnd()) {
        m_bar.SetScrollRange(std::min(m_min, m_max), std::max(m_min, m_max));
        m_bar.SetScrollPos(m_value);
    }
}

} // namespace mor::vb
