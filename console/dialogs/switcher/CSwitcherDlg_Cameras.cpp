// The camera lists: screen 2, each camera's number and arming on the monitors programmed, and
// screen 4, the camera titles.

#include "console/dialogs/switcher/CSwitcherDlg.h"

#include "console/dialogs/common/TitleFilter.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CSite.h"
#include "console/site/CSwitcher.h"
#include "platform/afx/Button.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/Edit.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/Prompts.h"
#include "platform/base/Format.h"

#include <algorithm>

namespace {

// Keeps the site, title and arming lists in step with one cached title per camera, and writes what
// is edited here into the document. FillCameraLists has to run first, because it sizes the
// per-camera vectors that the line builders and handlers read. Row n of a filled list is camera n,
// so the handlers use a row index as a camera number and must replace a row in place. Arming edits
// live only in the list's text until SaveArmingScreen parses it back, while title edits wait in
// m_titles with a flag for SaveTitleScreen.
constexpr char kDefaultArming[] = "2\tArmed";
// OnArmingValue reads combo row n as number n + 1, so row 1 matches the 2 in kDefaultArming.
constexpr int kDefaultNumberSelection = 1; // number 2
constexpr int kDefaultModeSelection = 2;   // what screen 1 gives a new record
constexpr COLORREF kRefusalColor = RGB(255, 0, 0);

// What a list shows of a stored title: 13 characters, no TAB to break the columns.
std::string Shown(const std::string& title) {
    std::string shown = title.substr(0, CSwitcherDlg::kTitleLength);
    std::replace(shown.begin(), shown.end(), '\t', ' ');
    return shown;
}

// The number and state at the end of an arming line ("n\tArmed"), or empty.
std::string ArmingOf(const std::string& line) {
    // The search runs from the end, so the camera and title columns do not matter:
    // "7\t*Lobby\t2\tArmed" gives "2\tArmed".
    const size_t state = line.rfind('\t');
    // A TAB at position 0 has nothing before it, and state - 1 would wrap round to npos and search
    // the whole line.
    if (state == std::string::npos || state == 0) {
        return {};
    }
    const size_t number = line.rfind('\t', state - 1);
    return number == std::string::npos ? std::string() : line.substr(number + 1);
}

} // namespace

// Drops title edits not yet saved, since the titles are read again and every edited flag is
// cleared. Without a document the rows still appear, with blank titles.
void CSwitcherDlg::FillCameraLists() {
    const CLocatorDoc* doc = m_services.Document();
    // The lower bound matters as much as the upper: a negative count cast to size_t would ask for
    // enormous vectors.
    m_nCameras = std::clamp(m_services.CameraCount(), 0, 512);
    m_titles.assign(static_cast<size_t>(m_nCameras), std::string());
    m_hasSite.assign(static_cast<size_t>(m_nCameras), false);
    m_titleEdited.assign(static_cast<size_t>(m_nCameras), false);
    auto* sites = GetDlgItem<CListBox>(IDC_SITES);
    auto* titles = GetDlgItem<CListBox>(IDC_TITLES);
    sites->ResetContent();
    titles->ResetContent();
    for (int c = 0; c < m_nCameras; ++c) {
        const auto index = static_cast<size_t>(c);
        CObject* object = nullptr;
        // An entry that is not a CSite counts as no site, and the camera's title then comes from
        // m_CameraTitles, the same split SaveTitleScreen writes by.
        const auto* site = doc != nullptr && doc->m_Cameras.Lookup(static_cast<uint16_t>(c), object)
                               ? dynamic_cast<const CSite*>(object)
                               : nullptr;
        m_hasSite[index] = site != nullptr;
        if (site != nullptr) {
            m_titles[index] = site->GetString4();
        } else if (doc != nullptr) {
            doc->m_CameraTitles.Lookup(std::to_string(c), m_titles[index]);
        }
        sites->AddString(SiteLine(c));
        titles->AddString(std::to_string(c) + "\t" + Shown(m_titles[index]));
    }
}

std::string CSwitcherDlg::SiteLine(int camera) const {
    const auto index = static_cast<size_t>(camera);
    std::string line = std::to_string(camera);
    // A camera without a site gets no TAB and no title, even if m_CameraTitles holds one;
    // ShowSteps depends on this when it cuts the line at the TAB.
    if (index < m_titles.size() && m_hasSite[index]) {
        line += "\t" + Shown(m_titles[index]);
    }
    return line;
}

// The entry must come last and hold its own TAB, because ArmingOf takes the last two columns.
// Camera 7 with a site titled Lobby and the default entry becomes "7\t*Lobby\t2\tArmed"; without a
// site a space stands in place of the star.
std::string CSwitcherDlg::ArmingLine(int camera, const std::string& entry) const {
    const auto index = static_cast<size_t>(camera);
    const bool site = index < m_hasSite.size() && m_hasSite[index];
    const std::string title = index < m_titles.size() ? Shown(m_titles[index]) : "";
    return mor::Format("%u\t%s%s\t", static_cast<unsigned>(camera), site ? "*" : " ",
                       title.c_str()) +
           entry;
}

void CSwitcherDlg::LoadArmingScreen() {
    // Several monitors start from the default; one shows what it holds.
    const CSwitcher* record = m_nMonitor >= 0 ? FindRecord(m_nMonitor) : nullptr;
    auto* arming = GetDlgItem<CListBox>(IDC_ARMING);
    arming->ResetContent();
    for (int c = 0; c < m_nCameras; ++c) {
        std::string entry;
        // A missing entry is how the default is stored, so it has to be filled in here to be seen.
        if (record == nullptr || !record->m_Map5.Lookup(std::to_string(c), entry)) {
            entry = kDefaultArming;
        }
        arming->AddString(ArmingLine(c, entry));
    }
    const int mode = record != nullptr ? record->GetWord(2) : kDefaultModeSelection;
    auto* modes = GetDlgItem<CComboBox>(IDC_MODE);
    // A stored mode the combo has no row for leaves it empty, and SaveArmingScreen then leaves
    // that word as it is.
    modes->SetCurSel(mode < modes->GetCount() ? mode : -1);
    CheckDlgButton(IDC_SELECT_ALL, BST_UNCHECKED);
    GetDlgItem<CComboBox>(IDC_NUMBER)->SetCurSel(kDefaultNumberSelection);
    GetDlgItem<CComboBox>(IDC_STATE)->SetCurSel(0);
}

// Gives the chosen number and state to every selected row. Only the list changes here; the records
// wait for SaveArmingScreen.
void CSwitcherDlg::OnArmingValue() {
    auto* arming = GetDlgItem<CListBox>(IDC_ARMING);
    const int number = GetDlgItem<CComboBox>(IDC_NUMBER)->GetCurSel() + 1;
    auto* states = GetDlgItem<CComboBox>(IDC_STATE);
    const int state = states->GetCurSel();
    if (number < 1 || state < 0 || arming->GetSelCount() <= 0) {
        return;
    }
    BeginWaitCursor();
    const std::string entry =
        mor::Format("%u\t", static_cast<unsigned>(number)) + states->GetLBText(state);
    // The selection is copied before the loop because deleting a row also loses its selected
    // state. Each row goes back at the same index, so the indexes still to come stay right.
    std::vector<int> selected(static_cast<size_t>(arming->GetSelCount()));
    arming->GetSelItems(static_cast<int>(selected.size()), selected.data());
    for (int line : selected) {
        arming->DeleteString(static_cast<UINT>(line));
        arming->InsertString(line, ArmingLine(line, entry));
        // The new row starts unselected; selecting it again lets the other combo be applied to the
        // same cameras.
        arming->SetSel(line, TRUE);
    }
    MarkChanged();
    EndWaitCursor();
}

void CSwitcherDlg::OnSelectAll() {
    auto* arming = GetDlgItem<CListBox>(IDC_ARMING);
    const BOOL all = IsDlgButtonChecked(IDC_SELECT_ALL) == BST_CHECKED;
    for (int line = 0; line < arming->GetCount(); ++line) {
        arming->SetSel(line, all);
    }
}

// Deselects the rows before the combos go back to their defaults, so no row takes the default
// values.
void CSwitcherDlg::OnClearSelection() {
    auto* arming = GetDlgItem<CListBox>(IDC_ARMING);
    for (int line = 0; line < arming->GetCount(); ++line) {
        arming->SetSel(line, FALSE);
    }
    CheckDlgButton(IDC_SELECT_ALL, BST_UNCHECKED);
    GetDlgItem<CComboBox>(IDC_NUMBER)->SetCurSel(kDefaultNumberSelection);
    GetDlgItem<CComboBox>(IDC_STATE)->SetCurSel(0);
}

// Writes the same rows to each monitor programmed. With several monitors the list started from the
// defaults, so those replace what the records held.
bool CSwitcherDlg::SaveArmingScreen(CLocatorDoc& doc) {
    const std::vector<int> monitors = MonitorsProgrammed();
    const auto* arming = GetDlgItem<CListBox>(IDC_ARMING);
    const int mode = GetDlgItem<CComboBox>(IDC_MODE)->GetCurSel();
    for (int monitor : monitors) {
        CSwitcher& record = RecordOf(doc, monitor, false);
        if (mode >= 0) {
            record.SetWord(static_cast<uint16_t>(mode), 2);
        }
        for (int c = 0; c < m_nCameras && c < arming->GetCount(); ++c) {
            const std::string entry = ArmingOf(arming->GetText(c));
            const std::string key = std::to_string(c);
            // The default is what a camera without an entry gets; it is never stored.
            if (entry.empty() || entry == kDefaultArming) {
                record.m_Map5.RemoveKey(key);
            } else {
                record.m_Map5.SetAt(key, entry);
            }
        }
    }
    return !monitors.empty();
}

void CSwitcherDlg::OnTitleSelected() {
    const int row = GetDlgItem<CListBox>(IDC_TITLES)->GetCurSel();
    m_nTitleRow = row;
    if (row < 0 || static_cast<size_t>(row) >= m_titles.size()) {
        return;
    }
    // Filling the edit must not count as typing: a stored title of 13 characters would otherwise
    // bring up the length hint. The old flag is put back in case a caller was already loading.
    const bool loading = m_bLoading;
    m_bLoading = true;
    SetDlgItemText(IDC_TITLE, TitleCharacters(Shown(m_titles[static_cast<size_t>(row)])));
    m_bLoading = loading;
}

void CSwitcherDlg::OnTitleTyped() {
    if (m_bLoading) {
        return;
    }
    const std::string text = GetDlgItemText(IDC_TITLE);
    const std::string kept = TitleCharacters(text);
    if (kept != text) {
        MessageBeep(MB_ICONEXCLAMATION);
        // Writing the filtered text back changes the edit again, and the flag stops this handler
        // from running on its own correction.
        m_bLoading = true;
        SetDlgItemText(IDC_TITLE, kept);
        if (auto* edit = GetDlgItem<CEdit>(IDC_TITLE)) {
            // Replacing the text moves the caret, so it is put at the end for typing to go on.
            const int end = static_cast<int>(kept.size());
            edit->SetSel(end, end);
        }
        m_bLoading = false;
        SetHint("Unacceptable Character, Try Again", kRefusalColor, true);
    } else if (static_cast<int>(kept.size()) >= kTitleLength) {
        SetHint("Title Maximum: 13 Characters", kRefusalColor, true);
    }
}

void CSwitcherDlg::ApplyTitle() {
    const std::string title = TitleCharacters(GetDlgItemText(IDC_TITLE)).substr(0, kTitleLength);
    if (title.empty()) {
        AfxMessageBox("Please Enter Title");
        return;
    }
    const int row = m_nTitleRow;
    if (row < 0 || static_cast<size_t>(row) >= m_titles.size()) {
        return;
    }
    const auto index = static_cast<size_t>(row);
    // The cached title must change before any row is rebuilt, as ArmingLine, SiteLine and
    // ShowSteps all read it.
    m_titles[index] = title;
    m_titleEdited[index] = true;
    auto* titles = GetDlgItem<CListBox>(IDC_TITLES);
    titles->DeleteString(static_cast<UINT>(row));
    titles->InsertString(row, std::to_string(row) + "\t" + title);
    auto* arming = GetDlgItem<CListBox>(IDC_ARMING);
    // The list has no rows until LoadArmingScreen has filled it.
    if (row < arming->GetCount()) {
        // The number and state exist only in the old row's text, so they are read before it is
        // deleted.
        const std::string entry = ArmingOf(arming->GetText(row));
        arming->DeleteString(static_cast<UINT>(row));
        arming->InsertString(row, ArmingLine(row, entry.empty() ? kDefaultArming : entry));
    }
    auto* sites = GetDlgItem<CListBox>(IDC_SITES);
    if (row < sites->GetCount()) {
        sites->DeleteString(static_cast<UINT>(row));
        sites->InsertString(row, SiteLine(row));
    }
    ShowSteps();
    MarkChanged();
    // On to the next camera.
    const int next = row + 1 < titles->GetCount() ? row + 1 : row;
    titles->SetCurSel(next);
    // Selecting from code sends no notification, so the handler is called to update m_nTitleRow
    // and the edit.
    OnTitleSelected();
}

bool CSwitcherDlg::SaveTitleScreen(CLocatorDoc& doc) {
    for (int c = 0; c < m_nCameras; ++c) {
        const auto index = static_cast<size_t>(c);
        // Titles not typed here stay as stored, however long.
        if (!m_titleEdited[index] || m_titles[index].empty()) {
            continue;
        }
        CObject* object = nullptr;
        auto* site = doc.m_Cameras.Lookup(static_cast<uint16_t>(c), object)
                         ? dynamic_cast<CSite*>(object)
                         : nullptr;
        if (site != nullptr) {
            site->SetString4(m_titles[index]);
        } else {
            doc.m_CameraTitles.SetAt(std::to_string(c), m_titles[index]);
        }
        // Clearing the flag keeps a later save from writing the title again over a newer stored
        // one.
        m_titleEdited[index] = false;
    }
    return true;
}
