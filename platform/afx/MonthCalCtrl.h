#pragma once
// Month calendars: a month of days to pick one from. A person's choice sends MCN_SELCHANGE;
// changing the day from code sends nothing.

#include "platform/afx/DialogTemplate.h"
#include "platform/afx/Wnd.h"

constexpr int MCN_SELCHANGE = -749;

class CMonthCalCtrl : public CWnd {
public:
    using CWnd::Create; // the window's own creation stays callable
    BOOL Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID);
    // The day chosen (the time of day is 0); false for a day that does not exist.
    BOOL SetCurSel(const SYSTEMTIME& day);
    BOOL GetCurSel(SYSTEMTIME& day) const;
    // As a person's click on that day would choose it.
    void ClickDay(const SYSTEMTIME& day);
};

DialogControl MonthCal(UINT id, ControlRect rect, DWORD style = 0);
