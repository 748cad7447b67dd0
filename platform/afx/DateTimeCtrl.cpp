/*
 * Backs the date and time pickers with a QDateTimeEdit. The factory turns the style bits into a
 * display format and passes changes of the value to the parent as a notification. Both the
 * template helper and Create go through the one kind entry, which pairs that factory with its
 * wrapper class. SetTime and GetTime convert between SYSTEMTIME and Qt's date and time.
 */
#include "platform/afx/DateTimeCtrl.h"

#include "platform/afx/qt/Controls.h"

#include <QDateTimeEdit>

using namespace mor::afx;

namespace {

QWidget* MakeDateTime(const DialogControl& c, QWidget* parentWidget, CWnd*, CWnd*) {
    auto* d = new QDateTimeEdit(QDateTime::currentDateTime(), parentWidget);
    // DTS_TIMEFORMAT has more than one bit and shares one with DTS_UPDOWN, so the whole value is
    // compared; a date picker with arrows would otherwise pass as a time picker.
    if ((c.style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) {
        d->setDisplayFormat("HH:mm:ss");
    } else {
        d->setDisplayFormat("dd/MM/yyyy");
        d->setCalendarPopup(!(c.style & DTS_UPDOWN));
    }
    QObject::connect(d, &QDateTimeEdit::dateTimeChanged, d, [d] {
        NMHDR hdr;
        hdr.code = DTN_DATETIMECHANGE;
        NotifyParent(d, &hdr);
    });
    return d;
}

} // namespace

const ControlKind mor::afx::kDateTimeKind{"DateTime", &MakeDateTime, &MakeWrapper<CDateTimeCtrl>};

DialogControl DateTime(UINT id, ControlRect rect, DWORD style) {
    return MakeDialogControl(kDateTimeKind, id, "", rect, style);
}

BOOL CDateTimeCtrl::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID) {
    return CreateOwnedControl(this, kDateTimeKind, "", style, rect, pParent, nID);
}

BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* pTime) {
    auto* d = As<QDateTimeEdit>(this);
    if (!d || !pTime) {
        return FALSE;
    }
    QDate date(pTime->wYear, pTime->wMonth, pTime->wDay);
    QTime time(pTime->wHour, pTime->wMinute, pTime->wSecond, pTime->wMilliseconds);
    if (!date.isValid() || !time.isValid()) {
        return FALSE;
    }
    // Qt would emit dateTimeChanged for a value set by code too; blocked, the parent gets no
    // DTN_DATETIMECHANGE for it.
    QSignalBlocker block(d);
    d->setDateTime(QDateTime(date, time));
    return TRUE;
}

DWORD CDateTimeCtrl::GetTime(SYSTEMTIME* pTime) const {
    auto* d = As<QDateTimeEdit>(this);
    if (!d || !pTime) {
        return GDT_NONE;
    }
    QDateTime value = d->dateTime();
    pTime->wYear = static_cast<WORD>(value.date().year());
    pTime->wMonth = static_cast<WORD>(value.date().month());
    pTime->wDay = static_cast<WORD>(value.date().day());
    // Qt counts Monday 1 to Sunday 7, SYSTEMTIME Sunday 0 to Saturday 6: 7 % 7 gives 0, and the
    // other days keep their number.
    pTime->wDayOfWeek = static_cast<WORD>(value.date().dayOfWeek() % 7);
    pTime->wHour = static_cast<WORD>(value.time().hour());
    pTime->wMinute = static_cast<WORD>(value.time().minute());
    pTime->wSecond = static_cast<WORD>(value.time().second());
    pTime->wMilliseconds = static_cast<WORD>(value.time().msec());
    return GDT_VALID;
}

BOOL CDateTimeCtrl::SetFormat(const std::string& format) {
    auto* d = As<QDateTimeEdit>(this);
    if (!d) {
        return FALSE;
    }
    d->setDisplayFormat(ToQt(format));
    return TRUE;
}
