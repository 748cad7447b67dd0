/*
 * Wraps a Qt calendar as a control made either from a dialog template or by Create, both through
 * the same kind record. A changed day reaches the parent through the calendar's selectionChanged
 * signal: SetCurSel holds that signal back, while ClickDay lets it through.
 */
#include "platform/afx/MonthCalCtrl.h"

#include "platform/afx/qt/Controls.h"

#include <QCalendarWidget>

using namespace mor::afx;

namespace {

QWidget* MakeMonthCal(const DialogControl&, QWidget* parentWidget, CWnd*, CWnd*) {
    auto* c = new QCalendarWidget(parentWidget);
    c->setGridVisible(true);
    c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    QObject::connect(c, &QCalendarWidget::selectionChanged, c, [c] {
        NMHDR hdr;
        hdr.code = MCN_SELCHANGE;
        NotifyParent(c, &hdr);
    });
    return c;
}

const ControlKind kMonthCalKind{"MonthCal", &MakeMonthCal, &MakeWrapper<CMonthCalCtrl>};

} // namespace

DialogControl MonthCal(UINT id, ControlRect rect, DWORD style) {
    return MakeDialogControl(kMonthCalKind, id, "", rect, style);
}

BOOL CMonthCalCtrl::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID) {
    return CreateOwnedControl(this, kMonthCalKind, "", style, rect, pParent, nID);
}

BOOL CMonthCalCtrl::SetCurSel(const SYSTEMTIME& day) {
    auto* c = As<QCalendarWidget>(this);
    const QDate date(day.wYear, day.wMonth, day.wDay);
    if (!c || !date.isValid()) {
        return FALSE;
    }
    // Without the block, selectionChanged would fire and the parent would be told of a choice
    // nobody made.
    QSignalBlocker block(c);
    c->setSelectedDate(date);
    // Qt moves a date outside the calendar's range to the nearest allowed one, so the comparison
    // tells whether this very day was taken.
    return c->selectedDate() == date;
}

BOOL CMonthCalCtrl::GetCurSel(SYSTEMTIME& day) const {
    auto* c = As<QCalendarWidget>(this);
    if (!c) {
        return FALSE;
    }
    const QDate date = c->selectedDate();
    day = SYSTEMTIME{};
    day.wYear = static_cast<WORD>(date.year());
    day.wMonth = static_cast<WORD>(date.month());
    day.wDay = static_cast<WORD>(date.day());
    // Qt counts Monday 1 to Sunday 7, SYSTEMTIME Sunday 0 to Saturday 6: Sunday gives 7 % 7 = 0,
    // Wednesday stays 3.
    day.wDayOfWeek = static_cast<WORD>(date.dayOfWeek() % 7);
    return TRUE;
}

void CMonthCalCtrl::ClickDay(const SYSTEMTIME& day) {
    auto* c = As<QCalendarWidget>(this);
    const QDate date(day.wYear, day.wMonth, day.wDay);
    if (c && date.isValid()) {
        c->setSelectedDate(date);
    }
}
