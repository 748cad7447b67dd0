/*
 * Edits the dates of one holiday as "M/D" lines in a list box and turns them back into keys of the
 * owner's day map. OnInitDialog fills the list from the map; OnAdd and OnDelete then change just
 * the list and set the document's modified flag. OnOK reads that flag to decide whether to ask
 * about saving, and on Yes swaps the stored dates for the list. The list box is thus the working
 * copy, and closing by Cancel leaves the day map as it was.
 */
#include "console/dialogs/schedules/CHolidaysDlg.h"

#include "console/dialogs/schedules/ScheduleRecords.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CTimeofDaySchedule.h"
#include "platform/afx/Button.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/Prompts.h"
#include "platform/archive/MapWordToOb.h"

#include <charconv>
#include <optional>
#include <string>

using namespace mor::schedules;

namespace {

// "M/D" of the list, checked: the list is ours, but a date outside the holiday's keys would
// file a marker under another holiday.
std::optional<uint16_t> DateKey(int holiday, const std::string& line) {
    const size_t slash = line.find('/');
    if (slash == std::string::npos) {
        return std::nullopt;
    }
    int month = 0;
    int day = 0;
    const char* text = line.data();
    const auto m = std::from_chars(text, text + slash, month);
    const auto d = std::from_chars(text + slash + 1, text + line.size(), day);
    // from_chars stops at the first character that does not fit, so the end pointers are checked
    // as well as the error codes: "12/25" gives 12 and 25, while "12x/25" stops before the slash
    // and is refused.
    if (m.ec != std::errc() || d.ec != std::errc() || m.ptr != text + slash ||
        d.ptr != text + line.size() || month < 1 || month > 12 || day < 1 || day > 31) {
        return std::nullopt;
    }
    return HolidayDateKey(holiday, month, day);
}

} // namespace

const DialogTemplate& CHolidaysDlg::Template() {
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Holiday",
        .cx = 160,
        .cy = 120,
        .controls = {
            Static(0, "Month", {7, 7, 30, 9}),
            Combo(IDC_MONTH, {7, 18, 34, 14}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            Static(0, "Day", {47, 7, 30, 9}),
            Combo(IDC_DAY, {47, 18, 34, 14}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            PushButton(IDC_ADD, "&Add", {7, 38, 74, 14}, WS_TABSTOP),
            List(IDC_DATES, {7, 56, 74, 57}, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
            PushButton(IDOK, "OK", {100, 7, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDCANCEL, "Cancel", {100, 24, 50, 14}, WS_TABSTOP),
            PushButton(IDC_DELETE, "&Delete", {100, 56, 50, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

CHolidaysDlg::CHolidaysDlg(ConsoleServices& services, CWnd* pParent)
    : CDialog(Template(), pParent), m_services(services) {
    MapCommand(IDC_ADD, &CHolidaysDlg::OnAdd);
    MapCommand(IDC_DELETE, &CHolidaysDlg::OnDelete);
    MapNotify(IDC_DATES, LBN_SELCHANGE, &CHolidaysDlg::OnDatesChanged);
}

int CHolidaysDlg::Holiday() const {
    // Day code 11 is holiday 1 and 12 is holiday 2; the rest fall to 3, so the opener must set
    // m_nDayCode before DoModal.
    return m_nDayCode == 11 ? 1 : m_nDayCode == 12 ? 2 : 3;
}

BOOL CHolidaysDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const int holiday = Holiday();
    SetWindowText("Holiday " + std::to_string(holiday));
    auto* month = GetDlgItem<CComboBox>(IDC_MONTH);
    auto* day = GetDlgItem<CComboBox>(IDC_DAY);
    auto* dates = GetDlgItem<CListBox>(IDC_DATES);
    if (!month || !day || !dates) {
        return TRUE;
    }
    for (int n = 1; n <= 31; ++n) {
        if (n <= 12) {
            month->AddString(std::to_string(n));
        }
        day->AddString(std::to_string(n));
    }
    month->SetCurSel(0);
    day->SetCurSel(0);
    const CLocatorDoc* doc = m_services.Document();
    if (const CMapWordToOb* dayMap = doc ? DayMapOf(*doc, m_wGroupKey) : nullptr) {
        for (const auto& [key, object] : *dayMap) {
            // The day map holds other keys besides this holiday's dates, so the holiday's own key
            // range picks them out.
            if (key >= FirstHolidayKey(holiday) && key <= LastHolidayKey(holiday)) {
                dates->AddString(HolidayDateText(key, holiday));
            }
        }
    }
    GetDlgItem(IDC_DELETE)->EnableWindow(FALSE);
    return TRUE;
}

void CHolidaysDlg::OnAdd() {
    auto* dates = GetDlgItem<CListBox>(IDC_DATES);
    auto* month = GetDlgItem<CComboBox>(IDC_MONTH);
    auto* day = GetDlgItem<CComboBox>(IDC_DAY);
    // The limit counts lines, so with kMaxDates lines listed a click on Add does nothing until one
    // is deleted.
    if (!dates || !month || !day || dates->GetCount() >= kMaxDates) {
        return;
    }
    // The text must keep the "M/D" form that DateKey splits at the slash on OK. The same date may
    // be listed twice; OnOK files it once.
    dates->AddString(month->GetLBText(month->GetCurSel()) + "/" + day->GetLBText(day->GetCurSel()));
    if (CLocatorDoc* doc = m_services.Document()) {
        doc->SetModifiedFlag();
    }
}

void CHolidaysDlg::OnDelete() {
    auto* dates = GetDlgItem<CListBox>(IDC_DATES);
    if (!dates || dates->GetCurSel() < 0) {
        return;
    }
    dates->DeleteString(static_cast<UINT>(dates->GetCurSel()));
    dates->SetCurSel(-1);
    GetDlgItem(IDC_DELETE)->EnableWindow(FALSE);
    // A deleted date is a change to save, as an added one is.
    if (CLocatorDoc* doc = m_services.Document()) {
        doc->SetModifiedFlag();
    }
}

void CHolidaysDlg::OnDatesChanged() {
    const auto* dates = GetDlgItem<CListBox>(IDC_DATES);
    GetDlgItem(IDC_DELETE)->EnableWindow(dates && dates->GetCurSel() >= 0 && dates->GetCount() > 0);
}

void CHolidaysDlg::OnOK() {
    CLocatorDoc* doc = m_services.Document();
    // The flag belongs to the document and not to this dialog, so an unsaved change made elsewhere
    // also leads to the question.
    if (!doc || !doc->IsModified()) {
        EndDialog(IDOK);
        return;
    }
    if (AfxMessageBox("Save Holidays ?", MB_YESNO) == IDYES) {
        const int holiday = Holiday();
        const auto* dates = GetDlgItem<CListBox>(IDC_DATES);
        CLocatorDoc::CollectionChange change(*doc);
        CMapWordToOb& dayMap = DayMapFor(*doc, m_wGroupKey);
        // The old dates go first, so a date deleted from the list disappears from the map. The
        // lines are then added one by one, and a key already present is skipped, so 7/4 listed
        // twice makes one record.
        RemoveHolidayDates(dayMap, holiday);
        for (int line = 0; dates && line < dates->GetCount(); ++line) {
            const std::optional<uint16_t> key = DateKey(holiday, dates->GetText(line));
            if (key && !dayMap.Get(*key)) {
                dayMap.SetAt(*key, NewScheduleRecord());
            }
        }
    }
    SaveThirdFile(*doc);
    EndDialog(IDOK);
}
