/*
 * Wraps a month calendar control in a child window and keeps the chosen day in m_value, so a day
 * can be set and read before there is a window. Create hands a day set earlier to the control, or
 * else takes over the control's own selection. From then on SetValue passes days down to the
 * control, and the control's selection notice brings a picked day back through OnNotify to
 * onDateClick.
 */
#include "platform/vb/VbMonthView.h"

namespace mor::vb {

namespace {
constexpr UINT kCalendarId = 1;

SYSTEMTIME DayOf(const VbDate& date) {
    SYSTEMTIME day;
    day.wYear = WORD(date.year);
    day.wMonth = WORD(date.month);
    day.wDay = WORD(date.day);
    return day;
}

// Checks against the Gregorian calendar: 29 February exists in 2000 but not in 1900. The month is
// checked before it indexes kDays. A default VbDate (0, 0, 0) fails, which is how Create
// recognises that no day was set.
bool Exists(const VbDate& d) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d.year < 1 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1) {
        return false;
    }
    const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    return d.day <= kDays[d.month - 1] + (d.month == 2 && leap ? 1 : 0);
}
} // namespace

VbMonthView::~VbMonthView() {
    // Cleared first, so that a notice arriving while the window is destroyed cannot call the
    // owner's handler.
    onDateClick = nullptr;
    if (m_hWnd) {
        DestroyWindow();
    }
}

BOOL VbMonthView::Create(CWnd* parent, UINT id, const CRect& rect, bool visible) {
    if (!CWnd::Create(nullptr, "", WS_CHILD | (visible ? WS_VISIBLE : 0), rect, parent, id)) {
        return FALSE;
    }
    if (!m_calendar.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                           CRect(0, 0, rect.Width(), rect.Height()), this, kCalendarId)) {
        return FALSE;
    }
    if (Exists(m_value)) {
        m_calendar.SetCurSel(DayOf(m_value));
    } else {
        SYSTEMTIME today;
        m_calendar.GetCurSel(today);
        m_value = {today.wYear, today.wMonth, today.wDay};
    }
    return TRUE;
}

VbDate VbMonthView::Value() const {
    return m_value;
}

bool VbMonthView::SetValue(const VbDate& date) {
    if (!Exists(date)) {
        return false;
    }
    // The control is asked before m_value changes, so both keep the old day when it refuses.
    if (m_calendar.GetSafeHwnd() && !m_calendar.SetCurSel(DayOf(date))) {
        return false;
    }
    m_value = date;
    return true;
}

// Leaves m_value alone; the new day arrives through OnNotify, as it does for a real click.
void VbMonthView::ClickDay(const VbDate& date) {
    if (Exists(date) && m_calendar.GetSafeHwnd()) {
        m_calendar.ClickDay(DayOf(date));
    }
}

BOOL VbMonthView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && header->code == MCN_SELCHANGE) {
        SYSTEMTIME day;
        if (m_calendar.GetCurSel(day)) {
            // Stored before the handler runs, so a handler that calls Value gets the new day.
            m_value = {day.wYear, day.wMonth, day.wDay};
            if (onDateClick) {
                onDateClick(m_value);
            }
        }
        *pResult = 0;
        return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
}

void VbMonthView::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    // A size message can arrive before Create has made the calendar.
    if (m_calendar.GetSafeHwnd()) {
        m_calendar.MoveWindow(0, 0, cx, cy);
    }
}

} // namespace mor::vb
