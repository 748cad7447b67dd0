/*
 * Lets the user pick a start date and a start time and returns them as std::tm members.
 * OnInitDialog copies the members into the pickers and OnOK copies them back, so after Cancel they
 * still hold their opening values. Date and time are not merged: the caller takes the day from
 * m_StartDate and the clock time from m_StartTime.
 */
#include "console/dialogs/recorders/CStartTimeDlg.h"

#include "platform/afx/DateTimeCtrl.h"

namespace {

// std::tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 becomes year
// 2024, month 1.
SYSTEMTIME ToSystemTime(const std::tm& t) {
    SYSTEMTIME s;
    s.wYear = static_cast<WORD>(t.tm_year + 1900);
    s.wMonth = static_cast<WORD>(t.tm_mon + 1);
    s.wDay = static_cast<WORD>(t.tm_mday);
    s.wHour = static_cast<WORD>(t.tm_hour);
    s.wMinute = static_cast<WORD>(t.tm_min);
    s.wSecond = static_cast<WORD>(t.tm_sec);
    return s;
}

std::tm FromSystemTime(const SYSTEMTIME& s) {
    // The weekday and the day of the year stay 0, as they are not derived here.
    std::tm t{};
    t.tm_year = s.wYear - 1900;
    t.tm_mon = s.wMonth - 1;
    t.tm_mday = s.wDay;
    t.tm_hour = s.wHour;
    t.tm_min = s.wMinute;
    t.tm_sec = s.wSecond;
    // A negative value leaves it to mktime to work out whether daylight saving time applies.
    t.tm_isdst = -1;
    return t;
}

void Put(CDialog& dialog, UINT id, const std::tm& value) {
    if (auto* picker = dialog.GetDlgItem<CDateTimeCtrl>(id)) {
        const SYSTEMTIME s = ToSystemTime(value);
        picker->SetTime(&s);
    }
}

void Take(CDialog& dialog, UINT id, std::tm& value) {
    // Without the picker the value stays as it was.
    if (auto* picker = dialog.GetDlgItem<CDateTimeCtrl>(id)) {
        SYSTEMTIME s;
        picker->GetTime(&s);
        value = FromSystemTime(s);
    }
}

} // namespace

const DialogTemplate& CStartTimeDlg::Template() {
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Select Start Time",
        .cx = 150,
        .cy = 70,
        .controls = {
            Static(0xFFFF, "Start Date", {6, 8, 50, 9}),
            DateTime(IDC_START_DATE, {60, 6, 84, 13}, DTS_SHORTDATEFORMAT | WS_TABSTOP),
            Static(0xFFFF, "Start Time", {6, 26, 50, 9}),
            DateTime(IDC_START_TIME, {60, 24, 84, 13}, DTS_TIMEFORMAT | WS_TABSTOP),
            DateTime(IDC_STOP_DATE, {60, 6, 84, 13}, DTS_SHORTDATEFORMAT).Hidden(),
            DateTime(IDC_STOP_TIME, {60, 24, 84, 13}, DTS_TIMEFORMAT).Hidden(),
            PushButton(IDOK, "OK", {20, 48, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDCANCEL, "Cancel", {80, 48, 50, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

CStartTimeDlg::CStartTimeDlg(const std::tm& now, CWnd* pParent)
    : CDialog(Template(), pParent), m_StartTime(now), m_StopDate(now), m_StartDate(now),
      m_StopTime(now) {}

BOOL CStartTimeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    Put(*this, IDC_START_TIME, m_StartTime);
    Put(*this, IDC_STOP_DATE, m_StopDate);
    Put(*this, IDC_START_DATE, m_StartDate);
    Put(*this, IDC_STOP_TIME, m_StopTime);
    return TRUE;
}

void CStartTimeDlg::OnOK() {
    Take(*this, IDC_START_TIME, m_StartTime);
    Take(*this, IDC_STOP_DATE, m_StopDate);
    Take(*this, IDC_START_DATE, m_StartDate);
    Take(*this, IDC_STOP_TIME, m_StopTime);
    // The base class ends the dialog, so the pickers are read before this call.
    CDialog::OnOK();
}
