// Screen 1: where the monitor shows the camera title, the camera number and the time and date,
// with a preview drawn at the monitor's lines.

#include "console/dialogs/switcher/CSwitcherDlg.h"

#include "console/document/CLocatorDoc.h"
#include "console/site/CSwitcher.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/Prompts.h"
#include "platform/base/Format.h"

namespace {

// Moves the display settings between a monitor's record and the combos, and keeps the title and
// the time off the same line. Title row r and time row t share a line when t equals r + 1, and
// both row handlers test for that. A refused choice leaves its combo empty, which hides that part
// of the preview and tells SaveMonitorScreen to keep an existing record's value. PlacePreview
// reads the combos afresh, so it must run after they change.
constexpr int kTitleRows = 10;
constexpr int kTimeRows = 11; // off, then lines 1-10
constexpr int kNumberSides = 3;
// The preview, in the dialog's pixels: the title and number on line r + 1, the time on line t.
constexpr int kTitleX = 303;
// The two origins differ by one line height so that equal lines meet: title row 2 is at 39 + 30 =
// 69, and time row 3 at 24 + 45 = 69.
constexpr int kTitleY = 39;
constexpr int kNumberLeftX = 259;
constexpr int kNumberRightX = 426;
constexpr int kTimeX = 254;
constexpr int kTimeY = 24;
constexpr int kLineHeight = 15;
constexpr char kNoTitle[] = "XXXXXXXXXXXXX";

int SelectionOf(uint16_t word, int count) {
    // A stored word outside the combo falls back to the first row: with a count of 10, 9 stays 9
    // and 10 becomes 0.
    return word < count ? static_cast<int>(word) : 0;
}

} // namespace

// Needs m_titles filled for the preview. Several monitors, or one without a record, start with
// title row 0, number side 0, the time off and the option unchecked.
void CSwitcherDlg::LoadMonitorScreen() {
    const CSwitcher* record = m_nMonitor >= 0 ? FindRecord(m_nMonitor) : nullptr;
    GetDlgItem<CComboBox>(IDC_TITLE_ROW)
        ->SetCurSel(record ? SelectionOf(record->GetWord2(), kTitleRows) : 0);
    GetDlgItem<CComboBox>(IDC_NUMBER_SIDE)
        ->SetCurSel(record ? SelectionOf(record->GetWord1(), kNumberSides) : 0);
    GetDlgItem<CComboBox>(IDC_TIME_ROW)
        ->SetCurSel(record ? SelectionOf(record->GetWord3(), kTimeRows) : 0);
    CheckDlgButton(IDC_OPTION, record && record->GetWord4() == 1 ? BST_CHECKED : BST_UNCHECKED);
    // The preview shows the first camera that has a title.
    std::string title = kNoTitle;
    std::string number = "000";
    for (size_t c = 0; c < m_titles.size(); ++c) {
        if (!m_titles[c].empty()) {
            title = m_titles[c].substr(0, kTitleLength);
            // The index is the camera number, padded to three digits, so camera 7 shows as 007.
            number = mor::Format("%03u", static_cast<unsigned>(c));
            break;
        }
    }
    SetDlgItemText(IDC_PREVIEW_TITLE, title);
    SetDlgItemText(IDC_PREVIEW_NUMBER, number);
    SetDlgItemText(IDC_PREVIEW_TIME, "HH:MM:SS  MM/DD/YY");
    PlacePreview();
}

void CSwitcherDlg::PlacePreview() {
    const int row = GetDlgItem<CComboBox>(IDC_TITLE_ROW)->GetCurSel();
    const int side = GetDlgItem<CComboBox>(IDC_NUMBER_SIDE)->GetCurSel();
    const int time = GetDlgItem<CComboBox>(IDC_TIME_ROW)->GetCurSel();
    // The controls are shown only while m_nScreen is already MonitorScreen, so it has to be set
    // before this runs.
    const bool shown = m_nScreen == MonitorScreen;
    CWnd* title = GetDlgItem(IDC_PREVIEW_TITLE);
    CWnd* number = GetDlgItem(IDC_PREVIEW_NUMBER);
    CWnd* clock = GetDlgItem(IDC_PREVIEW_TIME);
    // An empty combo gives -1, which would place the title one line above the first; the controls
    // stay where they are and are hidden below.
    if (row >= 0) {
        const int y = kTitleY + kLineHeight * row;
        title->SetWindowPos(nullptr, kTitleX, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        number->SetWindowPos(nullptr, side == 1 ? kNumberRightX : kNumberLeftX, y, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER);
    }
    title->ShowWindow(shown && row >= 0 ? SW_SHOW : SW_HIDE);
    // Side 0 is left and 1 is right; the third choice, or an empty combo, hides the number.
    number->ShowWindow(shown && row >= 0 && (side == 0 || side == 1) ? SW_SHOW : SW_HIDE);
    if (time > 0) {
        clock->SetWindowPos(nullptr, kTimeX, kTimeY + kLineHeight * time, 0, 0,
                            SWP_NOSIZE | SWP_NOZORDER);
    }
    clock->ShowWindow(shown && time > 0 ? SW_SHOW : SW_HIDE);
}

void CSwitcherDlg::OnTitleRow() {
    auto* rows = GetDlgItem<CComboBox>(IDC_TITLE_ROW);
    const int row = rows->GetCurSel();
    const int time = GetDlgItem<CComboBox>(IDC_TIME_ROW)->GetCurSel();
    // Time row 0 (off) and an empty combo give -1 and -2 here, which no valid row can equal.
    if (row >= 0 && row == time - 1) {
        AfxMessageBox(
            "Time/Date Is Displayed at This Position. Change Camera or Time/Date Position");
        // Emptying the combo is not marked as a change, since nothing new was accepted.
        rows->SetCurSel(-1);
    } else {
        MarkChanged();
    }
    PlacePreview();
}

void CSwitcherDlg::OnTimeRow() {
    auto* times = GetDlgItem<CComboBox>(IDC_TIME_ROW);
    const int time = times->GetCurSel();
    const int row = GetDlgItem<CComboBox>(IDC_TITLE_ROW)->GetCurSel();
    // The same test as in OnTitleRow, but here the time is the choice taken back and the title
    // stays.
    if (time > 0 && row >= 0 && time == row + 1) {
        AfxMessageBox(
            "Camera Title Is Displayed at This Position. Change Camera or Time/Date Position");
        times->SetCurSel(-1);
    } else {
        MarkChanged();
    }
    PlacePreview();
}

void CSwitcherDlg::OnMonitorSetting() {
    MarkChanged();
    PlacePreview();
}

// Each monitor programmed gets the same settings, whether or not its record held others.
bool CSwitcherDlg::SaveMonitorScreen(CLocatorDoc& doc) {
    const std::vector<int> monitors = MonitorsProgrammed();
    const int row = GetDlgItem<CComboBox>(IDC_TITLE_ROW)->GetCurSel();
    const int side = GetDlgItem<CComboBox>(IDC_NUMBER_SIDE)->GetCurSel();
    const int time = GetDlgItem<CComboBox>(IDC_TIME_ROW)->GetCurSel();
    const bool option = IsDlgButtonChecked(IDC_OPTION) == BST_CHECKED;
    for (int monitor : monitors) {
        if (CSwitcher* found = FindRecord(monitor)) {
            // A combo left empty after a refused choice keeps the stored value.
            if (side >= 0) {
                found->SetWord1(static_cast<uint16_t>(side));
            }
            if (row >= 0) {
                found->SetWord2(static_cast<uint16_t>(row));
            }
            if (time >= 0) {
                found->SetWord3(static_cast<uint16_t>(time));
            }
            found->SetWord4(option ? 1 : 0);
        } else {
            // A monitor without a record has no stored value to keep, so RecordOf builds one from
            // the controls.
            RecordOf(doc, monitor, true);
        }
    }
    return !monitors.empty();
}
