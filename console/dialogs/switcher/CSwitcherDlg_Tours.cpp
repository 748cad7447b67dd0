// Screen 3: the monitor's four sequence tours of up to 64 steps, each step a camera chosen
// from the site list.

#include "console/dialogs/switcher/CSwitcherDlg.h"

#include "console/document/CLocatorDoc.h"
#include "console/site/CSwitcher.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/Prompts.h"

#include <charconv>

namespace {

// Edits one tour at a time in m_steps, a copy of 64 entries in which an empty string is a free
// step. OnTourChosen sets m_nTour and LoadTour fills the copy from the record; the step handlers
// then change the copy and have ShowSteps redraw it. Nothing reaches the record until
// SaveTourScreen rewrites the tour's map, so m_nTour must still name the old tour when that is
// saved.
constexpr int kSeriesTour = 3; // tour 4 has a series type
constexpr int kSeriesTypes = 3;
constexpr COLORREF kHintColor = RGB(0, 0, 128);

// Any tour outside 0-2 lands on m_Map4, including -1 for none chosen, which SaveTourScreen turns
// away beforehand.
CMapStringToString& TourMap(CSwitcher& record, int tour) {
    switch (tour) {
    case 0:
        return record.m_Map1;
    case 1:
        return record.m_Map2;
    case 2:
        return record.m_Map3;
    default:
        return record.m_Map4;
    }
}

// The step of a stored key "1".."64", or -1.
int StepOfKey(const std::string& key) {
    int step = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), step);
    // The whole key must be a number in range: "12" gives 11, while "0", "65", "7a" and an empty
    // key give -1 and are skipped by LoadTour.
    if (error != std::errc() || end != key.data() + key.size() || step < 1 ||
        step > CSwitcherDlg::kSteps) {
        return -1;
    }
    return step - 1;
}

} // namespace

void CSwitcherDlg::OnTourChosen() {
    const int tour = GetDlgItem<CComboBox>(IDC_TOUR)->GetCurSel();
    // Choosing the current tour again must not reload it, or the unsaved steps would be lost.
    if (tour < 0 || tour == m_nTour) {
        return;
    }
    const bool seriesChosen =
        m_nTour != kSeriesTour || GetDlgItem<CComboBox>(IDC_SERIES)->GetCurSel() >= 0;
    // The question is put only when there is something to save: a change, at least one step and,
    // when leaving tour 4, a series type.
    if (m_nTour >= 0 && m_bChanged && FilledSteps() > 0 && seriesChosen &&
        AfxMessageBox("Save Previous Sequence Tour Setup ?", MB_YESNO) == IDYES) {
        // This must come before m_nTour changes, or the old steps would be stored under the new
        // tour. After a No, LoadTour overwrites them.
        Save(false);
    }
    m_nTour = tour;
    LoadTour();
}

void CSwitcherDlg::LoadTour() {
    m_bLoading = true;
    CSwitcher* record = FindRecord(m_nMonitor);
    // Always 64 entries from here on; the step handlers index and resize on that basis.
    m_steps.assign(kSteps, std::string());
    if (record != nullptr) {
        for (const auto& [key, value] : TourMap(*record, m_nTour)) {
            if (const int step = StepOfKey(key); step >= 0) {
                m_steps[static_cast<size_t>(step)] = value;
            }
        }
    }
    const bool series = m_nTour == kSeriesTour;
    auto* types = GetDlgItem<CComboBox>(IDC_SERIES);
    const int type = record != nullptr ? record->GetWord(0) : -1;
    types->SetCurSel(type >= 0 && type < kSeriesTypes ? type : -1);
    types->ShowWindow(series ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_SERIES_LABEL)->ShowWindow(series ? SW_SHOW : SW_HIDE);
    if (record == nullptr) {
        SetHint(series ? "Choose Series Type And Camera For Tour"
                       : "Choose Camera For Tour From Site Selection Box",
                kHintColor, false);
    } else {
        SetHint("", 0, false);
    }
    ShowSteps();
    EnableStepButtons();
    // The copy now matches the record, so only a later edit can bring up the question in
    // OnTourChosen.
    m_bChanged = false;
    m_bLoading = false;
}

// Gives the position just after the last filled step, not the number filled: with only steps 1 and
// 3 filled it returns 3.
int CSwitcherDlg::FilledSteps() const {
    int filled = 0;
    for (int step = 0; step < static_cast<int>(m_steps.size()); ++step) {
        if (!m_steps[static_cast<size_t>(step)].empty()) {
            filled = step + 1;
        }
    }
    return filled;
}

// Rebuilds all rows from m_steps. Step 3 holding camera 7, whose site is titled Lobby, becomes
// "3\t7\tLobby"; an entry that is not a known camera with a site is shown without a title.
void CSwitcherDlg::ShowSteps() {
    auto* steps = GetDlgItem<CListBox>(IDC_STEPS);
    // ResetContent drops the selection, so it is kept by index. After an insert it rests on the
    // new step, after a delete on the one that moved up.
    const int selected = steps->GetCurSel();
    steps->ResetContent();
    for (size_t step = 0; step < m_steps.size(); ++step) {
        std::string row = std::to_string(step + 1);
        const std::string& entry = m_steps[step];
        if (!entry.empty()) {
            row += "\t" + entry;
            int camera = -1;
            const auto [end, error] =
                std::from_chars(entry.data(), entry.data() + entry.size(), camera);
            if (error == std::errc() && end == entry.data() + entry.size() && camera >= 0 &&
                camera < m_nCameras && m_hasSite[static_cast<size_t>(camera)]) {
                const std::string site = SiteLine(camera);
                row += site.substr(site.find('\t'));
            }
        }
        steps->AddString(row);
    }
    if (selected >= 0 && selected < steps->GetCount()) {
        steps->SetCurSel(selected);
    }
}

void CSwitcherDlg::OnSiteSelected() {
    auto* sites = GetDlgItem<CListBox>(IDC_SITES);
    const int row = sites->GetCurSel();
    // A second choice of the same line takes it back.
    if (row >= 0 && row == m_nSiteRow) {
        sites->SetCurSel(-1);
        m_nSiteRow = -1;
    } else {
        m_nSiteRow = row;
    }
    EnableStepButtons();
}

void CSwitcherDlg::EnableStepButtons() {
    const bool tour = m_nTour >= 0;
    // Inserting also needs a selected step, but the button does not wait for it; OnInsertStep asks
    // for one instead.
    const bool site = tour && m_nSiteRow >= 0;
    const bool step = tour && GetDlgItem<CListBox>(IDC_STEPS)->GetCurSel() >= 0;
    GetDlgItem(IDC_ADD)->EnableWindow(site ? TRUE : FALSE);
    GetDlgItem(IDC_INSERT)->EnableWindow(site ? TRUE : FALSE);
    GetDlgItem(IDC_DELETE)->EnableWindow(step ? TRUE : FALSE);
    GetDlgItem(IDC_DELETE_ALL)->EnableWindow(tour ? TRUE : FALSE);
}

void CSwitcherDlg::OnAddStep() {
    if (m_nTour < 0) {
        return;
    }
    if (m_nSiteRow < 0) {
        AfxMessageBox("No Camera Selected");
        return;
    }
    // Takes the first free step, which may be a gap: with steps 1 and 3 filled, the camera becomes
    // step 2.
    for (std::string& step : m_steps) {
        if (step.empty()) {
            // The site list has one row per camera in order, so the row is the camera number.
            step = std::to_string(m_nSiteRow);
            ShowSteps();
            MarkChanged();
            return;
        }
    }
    AfxMessageBox("No More Than 64 Steps Allowed");
}

void CSwitcherDlg::OnInsertStep() {
    if (m_nTour < 0) {
        return;
    }
    if (m_nSiteRow < 0) {
        AfxMessageBox("No Camera Selected");
        return;
    }
    const int before = GetDlgItem<CListBox>(IDC_STEPS)->GetCurSel();
    if (before < 0) {
        AfxMessageBox("Please, Select Where To Insert");
        return;
    }
    // The last step would fall off the end.
    if (!m_steps.back().empty()) {
        AfxMessageBox("All 64 Steps Are Selected");
        return;
    }
    // The row right after the last filled step is still allowed. With steps 1-3 filled, row 3
    // (step 4) passes and row 4 is refused.
    if (before > FilledSteps()) {
        AfxMessageBox("Please, Fill Earlier Steps");
        return;
    }
    m_steps.insert(m_steps.begin() + before, std::to_string(m_nSiteRow));
    // The insert made 65 entries; the one cut off is the last, known to be empty.
    m_steps.resize(kSteps);
    ShowSteps();
    MarkChanged();
}

void CSwitcherDlg::OnDeleteStep() {
    const int step = GetDlgItem<CListBox>(IDC_STEPS)->GetCurSel();
    if (m_nTour < 0 || step < 0 || step >= kSteps) {
        return;
    }
    if (AfxMessageBox("Delete Site From Tour ?", MB_YESNO) != IDYES) {
        return;
    }
    m_steps.erase(m_steps.begin() + step);
    // The later steps have moved up by one, and this adds an empty one at the end to keep 64.
    m_steps.resize(kSteps);
    ShowSteps();
    MarkChanged();
}

void CSwitcherDlg::OnDeleteAllSteps() {
    if (m_nTour < 0 || AfxMessageBox("Delete All Steps ?", MB_YESNO) != IDYES) {
        return;
    }
    // Clears only the copy; the stored tour stays until the screen is saved.
    m_steps.assign(kSteps, std::string());
    ShowSteps();
    MarkChanged();
}

bool CSwitcherDlg::SaveTourScreen(CLocatorDoc& doc) {
    // Tours are saved for one monitor only, so this fails when several are programmed.
    if (m_nMonitor < 0 || m_nTour < 0) {
        return false;
    }
    CSwitcher& record = RecordOf(doc, m_nMonitor, true);
    CMapStringToString& tour = TourMap(record, m_nTour);
    // The map is emptied first, or steps deleted here would survive under their old keys.
    tour.RemoveAll();
    for (size_t step = 0; step < m_steps.size(); ++step) {
        if (!m_steps[step].empty()) {
            // Keys are 1-based and free steps are left out, so gaps come back on loading: steps 1
            // and 3 are stored as "1" and "3".
            tour.SetAt(std::to_string(step + 1), m_steps[step]);
        }
    }
    if (m_nTour == kSeriesTour) {
        const int type = GetDlgItem<CComboBox>(IDC_SERIES)->GetCurSel();
        // With no type chosen 0 is stored, so the first type is selected the next time the tour is
        // loaded.
        record.SetWord(static_cast<uint16_t>(type >= 0 ? type : 0), 0);
    }
    return true;
}
