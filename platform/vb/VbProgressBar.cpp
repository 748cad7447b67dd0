/*
 * Hosts a common progress control inside a child window and keeps the limits and position itself.
 * The setters check a number against the stored ones, change them only when it is accepted, then
 * call Show, which copies them to the control. They work before the window exists, since Show does
 * nothing until Create has made the bar.
 */
#include "platform/vb/VbProgressBar.h"

#include <algorithm>

namespace mor::vb {

VbProgressBar::~VbProgressBar() {
    if (m_hWnd) {
        DestroyWindow();
    }
}

BOOL VbProgressBar::Create(CWnd* parent, UINT id, const CRect& rect, bool visible) {
    if (!CWnd::Create(nullptr, "", WS_CHILD | (visible ? WS_VISIBLE : 0), rect, parent, id)) {
        return FALSE;
    }
    if (!m_bar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, rect.Width(), rect.Height()), this, 1)) {
        return FALSE;
    }
    Show();
    return TRUE;
}

int VbProgressBar::SetMin(int min) {
    // The limits move one at a time: from 0 to 100, reaching 200 to 300 takes SetMax(300) first,
    // as SetMin(200) is refused.
    if (min >= m_max) {
        return vbErrInvalidPropertyValue;
    }
    m_min = min;
    // Raising Min past the value pulls it along: with value 5, SetMin(20) leaves 20.
    m_value = std::max(m_value, m_min);
    Show();
    return vbErrNone;
}

int VbProgressBar::SetMax(int max) {
    if (max <= m_min) {
        return vbErrInvalidPropertyValue;
    }
    m_max = max;
    m_value = std::min(m_value, m_max);
    Show();
    return vbErrNone;
}

int VbProgressBar::SetValue(int value) {
    if (value < m_min || value > m_max) {
        return vbErrInvalidPropertyValue;
    }
    m_value = value;
    Show();
    return vbErrNone;
}

int VbProgressBar::ShownPosition() const {
    return m_bar.GetSafeHwnd() ? m_bar.GetPos() : m_value;
}

void VbProgressBar::Show() {
    if (m_bar.GetSafeHwnd()) {
        m_bar.SetRange32(m_min, m_max);
        m_bar.SetPos(m_value);
    }
}

void VbProgressBar::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    if (m_bar.GetSafeHwnd()) {
        m_bar.MoveWindow(0, 0, cx, cy);
    }
}

} // namespace mor::vb
