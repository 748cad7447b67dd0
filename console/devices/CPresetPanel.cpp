/*
 * Drives the panel that programs a dome's presets, areas and tours. CallUp turns the dome's stored
 * words into list rows, the handlers edit the row text, and Close turns that text back into words
 * and saves them. In between, the text itself is the record: a tab and star mark a row as set, and
 * what follows holds tour times or the state of an area. UpdateButtons reads the selected row
 * after each step, sets buttons and prompt, and also sends dome commands through the pacer. A
 * HelixDome tour takes three choices from one list, tracked by changing m_nPanelMode.
 */
#include "console/devices/CPresetPanel.h"

#include "console/dialogs/cameras/CCameraTitleDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CPTZCmraSite.h"
#include "platform/afx/ListBox.h"
#include "platform/base/Format.h"

#include <cstdlib>

namespace {

// The lists keep their height whatever their rows (the framework's list boxes always do).
constexpr DWORD kNoIntegralHeight = 0x0100;
constexpr DWORD kListStyle = LBS_NOTIFY | LBS_USETABSTOPS | kNoIntegralHeight | WS_VSCROLL;

constexpr int kPlainRows = 12;
constexpr int kHelixRows = 64;
constexpr int kAreaRows = 16;
constexpr int kTitledRows = 16;
// A preset word of 100 means set without a tour. A tour is stored as dwell seconds plus 100 times
// the seek speed, and a title adds 1000, so 1215 is a titled preset with 15 seconds at speed 2.
// Dwell starts at 1, so speed 1 cannot be mistaken for the plain 100.
constexpr uint16_t kSet = 100;
constexpr uint16_t kTitled = 1000;
// The plain dome's two limit rows are the dome's presets 62 and 63.
constexpr int kPlainLimitRow = 10;
constexpr int kHelixLimitRow = 62;

int RowCount(uint8_t mode) {
    switch (mode) {
    case CPresetPanel::kPlainPresets:
        return kPlainRows;
    case CPresetPanel::kAreas:
        return kAreaRows;
    default:
        return kHelixRows;
    }
}

int LimitRow(uint8_t mode) {
    return mode == CPresetPanel::kPlainPresets ? kPlainLimitRow : kHelixLimitRow;
}

std::string RowLabel(uint8_t mode, int row) {
    std::string label = std::to_string(row);
    if (mode != CPresetPanel::kAreas && row == LimitRow(mode)) {
        label += " Left Limit";
    } else if (mode != CPresetPanel::kAreas && row == LimitRow(mode) + 1) {
        label += " Rt. Limit";
    }
    return label;
}

std::vector<std::string> Numbered(int first, int last) {
    std::vector<std::string> rows;
    for (int i = first; i <= last; ++i) {
        rows.push_back(std::to_string(i));
    }
    return rows;
}

// The preset number a row stands for.
int PresetOf(uint8_t mode, int row) {
    // Row 3 stays preset 3, while rows 10 and 11 become 62 and 63.
    if (mode == CPresetPanel::kPlainPresets && row >= kPlainLimitRow) {
        return kHelixLimitRow + row - kPlainLimitRow;
    }
    return row;
}

bool Has(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

} // namespace

// A right click steps the tour number in the button's caption from 1 to 4 and round to 1 again.
// The caption is where the choice is kept: the last step of OnSelchangeDwellList reads the digit
// back from position 5, so the text before it must stay five characters long.
void CTourButton::OnRButtonDown(UINT nFlags, CPoint point) {
    std::string text;
    GetWindowText(text);
    if (text.size() > 5) {
        text[5] = text[5] >= '1' && text[5] < '4' ? static_cast<char>(text[5] + 1) : '1';
        SetWindowText(text);
    }
    CButton::OnRButtonDown(nFlags, point);
}

const DialogTemplate& CPresetPanel::Template() {
    static const DialogTemplate kTemplate{
        .id = kTemplateId,
        .caption = "",
        .cx = 76,
        .cy = 154,
        .controls =
            {
                Static(IDC_PRESET_LABEL, "Select &Preset", {4, 3, 68, 9}),
                List(IDC_PRESETS, {4, 13, 68, 74}, kListStyle),
                PushButton(IDC_SET, "&Set ", {4, 90, 33, 13}, WS_DISABLED),
                PushButton(IDC_CLEAR, "&Clear", {39, 90, 33, 13}, WS_DISABLED),
                PushButton(IDC_TOUR, "Tour 1", {4, 106, 33, 13}, WS_DISABLED),
                PushButton(IDC_FOCUS, "&Focus", {39, 106, 33, 13}, WS_DISABLED),
                PushButton(IDC_EXIT, "E&xit", {4, 137, 68, 13}),
                PushButton(IDC_SET_TITLE, "S&et Title", {4, 122, 68, 13}).Hidden(),
                Static(IDC_DWELL_LABEL, "&Dwell Time ", {4, 90, 68, 9}).Hidden(),
                List(IDC_DWELL, {4, 100, 68, 34}, kListStyle).Hidden(),
            },
        // A bordered panel without a caption: no close box of the window manager hides it
        // behind Exit's back. Made hidden: it shows when a dome is called up, and never on
        // the screen at the start.
        .style = WS_POPUP | WS_BORDER,
        .hidden = true};
    return kTemplate;
}

CPresetPanel::CPresetPanel(CWnd* pParent, ConsoleServices* services)
    : CDialog(Template(), pParent) {
    MapCommand(IDC_SET, &CPresetPanel::OnSet);
    MapCommand(IDC_CLEAR, &CPresetPanel::OnClear);
    MapCommand(IDC_TOUR, &CPresetPanel::OnTour);
    MapCommand(IDC_EXIT, &CPresetPanel::OnExit);
    MapCommand(IDC_SET_TITLE, &CPresetPanel::OnSetTitle);
    MapCommand(IDC_FOCUS, &CPresetPanel::OnFocus);
    MapNotify(IDC_PRESETS, LBN_SELCHANGE, &CPresetPanel::OnSelchangePresetList);
    MapNotify(IDC_DWELL, LBN_SELCHANGE, &CPresetPanel::OnSelchangeDwellList);
    Create(pParent);
    SetServices(services);
}

// The window goes while this object and its pacer still exist; the members are destroyed only
// after this body has run.
CPresetPanel::~CPresetPanel() {
    if (m_hWnd) {
        DestroyWindow();
    }
}

void CPresetPanel::SetServices(ConsoleServices* services) {
    m_services = services;
    // The old pacer is gone before a new one takes the same timer id. Without services there is no
    // pacer, and Command and Run then do nothing. The address is handed over again so that a panel
    // already called up keeps its dome.
    m_pacer.reset();
    if (services) {
        m_pacer = std::make_unique<DomeCommandPacer>(*this, kPaceTimer, services->LinkSendQueue(),
                                                     nullptr);
        m_pacer->SetAddress(m_nDomeAddress);
    }
}

BOOL CPresetPanel::OnInitDialog() {
    CDialog::OnInitDialog();
    m_tourButton.SubclassDlgItem(IDC_TOUR, this);
    m_nTour = 1;
    if (auto* presets = GetDlgItem<CListBox>(IDC_PRESETS)) {
        const int stops[] = {10, 18};
        presets->SetTabStops(2, stops);
    }
    FillDwellList(Numbered(1, 31));
    return TRUE;
}

int CPresetPanel::OnMouseActivate(CWnd*, UINT, UINT) {
    // A click still reaches the controls but does not activate the panel, so the window the
    // operator was working in stays active.
    return MA_NOACTIVATE;
}

void CPresetPanel::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kPaceTimer && m_pacer) {
        m_pacer->OnTimer();
        return;
    }
    CDialog::OnTimer(nIDEvent);
}

void CPresetPanel::OnShowWindow(BOOL bShow, UINT nStatus) {
    CDialog::OnShowWindow(bShow, nStatus);
    // The call-up has set the buttons; a go-to again here would only move the dome twice.
    if (bShow) {
        return;
    }
    // On hiding, the status line goes back to the live camera, or to Ready when there is no
    // document or no live camera.
    const CLocatorDoc* doc = m_services ? m_services->Document() : nullptr;
    const CBaseCameraSite* live = doc ? doc->m_pLiveCamera : nullptr;
    Prompt(live ? "Current Camera " + std::to_string(live->GetWord2()) + live->GetString3()
                : "Ready");
}

// Builds the text that PresetWord later parses, so the two must change together. For row 3, word
// 15 gives number, star and "15 sec." on a plain dome, and 1215 gives number, star and "15 s. 2"
// on a HelixDome. A HelixDome word of 1000 is a title without a preset and gets no star.
std::string CPresetPanel::RowText(uint8_t mode, int row, uint16_t word) {
    std::string text = RowLabel(mode, row);
    if (mode == kAreas) {
        return word % 10000 >= kTitled ? text + "\t* TITLED" : text;
    }
    const int value = mode == kHelixPresets ? word % kTitled : word;
    if (value == 0) {
        return text;
    }
    text += "\t*";
    if (value == kSet || value > kSet * 10) {
        return text;
    }
    if (mode == kPlainPresets) {
        return value < kSet ? text + mor::Format("\t %d sec.", value) : text;
    }
    return text + mor::Format("\t %d s. %d", value % 100, value / 100);
}

std::vector<std::string> CPresetPanel::Rows(uint8_t mode, const CWordArray& words) {
    std::vector<std::string> rows;
    const int count = RowCount(mode);
    for (int row = 0; row < count; ++row) {
        // Rows beyond the stored words show as unset.
        rows.push_back(RowText(mode, row, row < words.GetSize() ? words.GetAt(row) : 0));
    }
    return rows;
}

// Reverses RowText for one row. `titled` has to be a bare multiple of 1000 for a HelixDome, since
// it is added to the tour value; Close strips the words to that before calling. Limit rows store
// just the set mark, whatever follows the star.
uint16_t CPresetPanel::PresetWord(uint8_t mode, int row, const std::string& text, uint16_t titled) {
    const size_t star = text.find('*');
    if (star == std::string::npos) {
        return titled;
    }
    const uint16_t flag = mode == kHelixPresets && row < kTitledRows ? titled : 0;
    const std::string rest = text.substr(star + 1);
    if (rest.find_first_not_of(" \t") == std::string::npos || row >= LimitRow(mode)) {
        return static_cast<uint16_t>(kSet + flag);
    }
    int value = std::atoi(rest.c_str() + rest.find_first_not_of(" \t"));
    // More than 99 seconds would spill into the hundreds, which hold the seek speed.
    value = std::clamp(value, 0, 99);
    if (mode == kHelixPresets) {
        // The speed is the last character of the row: "15 s. 2" gives 15 + 200 = 215. A row that
        // ends in "s." has no speed yet and adds nothing.
        const char last = rest.back();
        if (last >= '0' && last <= '9') {
            value += 100 * (last - '0');
        }
    }
    return static_cast<uint16_t>(value + flag);
}

// Prepares the panel for one dome; a negative singlePreset leaves the choice of row free,
// otherwise the list is tied to that row. The mode and the selection must be in place before the
// last two calls, which read them. If the tied row is already set, UpdateButtons sends the dome to
// it at once.
void CPresetPanel::CallUp(int address, uint8_t mode, const CWordArray& words, int singlePreset) {
    m_nDomeAddress = address;
    if (m_pacer) {
        m_pacer->SetAddress(address);
    }
    m_nPanelMode = mode;
    m_bDwellAssign = 0;
    m_bSinglePreset = singlePreset >= 0 ? 1 : 0;
    m_nSinglePreset = singlePreset >= 0 ? singlePreset : 0;
    auto* presets = GetDlgItem<CListBox>(IDC_PRESETS);
    presets->ResetContent();
    for (const std::string& row : Rows(mode, words)) {
        presets->AddString(row);
    }
    presets->EnableWindow(TRUE);
    presets->SetCurSel(m_bSinglePreset ? m_nSinglePreset : -1);
    m_nPreviousRow = presets->GetCurSel();
    SetDlgItemText(IDC_PRESET_LABEL, mode == kAreas ? "Select Area" : "Select Preset");
    Enable(IDC_FOCUS, mode != kPlainPresets);
    if (CWnd* title = GetDlgItem(IDC_SET_TITLE)) {
        title->ShowWindow(mode == kPlainPresets ? SW_HIDE : SW_SHOW);
    }
    Enable(IDC_EXIT, true);
    ShowDwellControls(false);
    UpdateButtons(false);
}

std::string CPresetPanel::SelectedRow() const {
    auto* presets = GetDlgItem<CListBox>(IDC_PRESETS);
    const int selected = presets ? presets->GetCurSel() : -1;
    return selected < 0 ? std::string() : presets->GetText(selected);
}

void CPresetPanel::ReplaceRow(int index, const std::string& text, bool select) {
    auto* presets = GetDlgItem<CListBox>(IDC_PRESETS);
    // A list box cannot change an item's text, so the row is deleted and inserted again. That
    // loses the selection, which is why the caller says whether to restore it.
    presets->DeleteString(static_cast<UINT>(index));
    presets->InsertString(index, text);
    if (select) {
        presets->SetCurSel(index);
    }
}

void CPresetPanel::Enable(UINT id, bool enable) {
    if (CWnd* control = GetDlgItem(id)) {
        control->EnableWindow(enable);
    }
}

void CPresetPanel::Prompt(const std::string& text) {
    if (m_services) {
        m_services->SetStatusText(text);
    }
}

std::string CPresetPanel::Command(char letter, const std::string& parameter) const {
    if (!m_pacer) {
        return {};
    }
    std::string command = m_pacer->ProgramCommand(parameter);
    if (!command.empty()) {
        // The pacer builds the frame around its own command letter, and the fourth character is
        // replaced by the one wanted. This relies on a command that is not empty having at least
        // four characters.
        command[3] = letter;
    }
    return command;
}

DomeCommandPacer::Step CPresetPanel::Send(char letter, int number, bool wait) const {
    return {.wait = wait, .command = Command(letter, mor::Format("%02d", number % 100))};
}

void CPresetPanel::Run(std::vector<DomeCommandPacer::Step> steps) {
    if (m_pacer) {
        m_pacer->Run(std::move(steps));
    }
}

// Serves Set and Clear alike, with the same commands for both. A HelixDome needs the letter
// wrapped in a sequence that ends with 2F; in area mode and during the tour steps nothing is sent.
void CPresetPanel::ProgramPreset(int preset) {
    if (m_nPanelMode == kPlainPresets) {
        Run({Send('Q', preset)});
    } else if (m_nPanelMode == kHelixPresets) {
        Run({{.parameter = "2B"}, {.parameter = "30"}, Send('Q', preset), {.parameter = "2F"}});
    }
}

// Besides the buttons and the prompt, this moves or programs the dome when a set preset is
// selected: `program` true stores the position, false is a go-to. Call it after the row text, the
// selection and m_bDwellAssign are up to date, and not more often than needed, as each call sends
// again.
void CPresetPanel::UpdateButtons(bool program) {
    if (m_nPanelMode == kSeekSpeedStep || m_nPanelMode == kTourStepStep) {
        return;
    }
    const bool areas = m_nPanelMode == kAreas;
    const std::string row = SelectedRow();
    // A tab appears in a row only once it has been set; the limit labels contain spaces but no
    // tab. Such unset rows offer Set alone, and during a dwell choice not even that.
    if (m_bDwellAssign || row.empty() || row.find('\t') == std::string::npos) {
        Enable(IDC_SET, !m_bDwellAssign && !row.empty());
        Enable(IDC_CLEAR, false);
        Enable(IDC_TOUR, false);
        Enable(IDC_SET_TITLE, false);
        if (m_bDwellAssign) {
            Prompt("Assign Dwell Time");
        } else if (row.empty()) {
            Prompt(areas ? "Position Camera And Select Area Number"
                         : "Position Camera And Select Preset Number");
        } else {
            Prompt(areas ? "Press Set Button To Save Top Left Pos."
                         : "Press Set Button To Save Position");
        }
        return;
    }
    const int index = GetDlgItem<CListBox>(IDC_PRESETS)->GetCurSel();
    if (!areas) {
        const int preset = PresetOf(m_nPanelMode, index);
        if (program) {
            ProgramPreset(preset);
        } else {
            Run({Send('E', preset)});
        }
        Enable(IDC_SET, false);
        // A panel tied to one preset must not lose it, so Clear stays off.
        Enable(IDC_CLEAR, !m_bSinglePreset);
        if (index >= LimitRow(m_nPanelMode)) {
            Enable(IDC_TOUR, false);
            if (m_nPanelMode == kHelixPresets) {
                Enable(IDC_SET_TITLE, false);
            }
            Prompt("Clear Preset or Choose Another Position");
        } else {
            Enable(IDC_TOUR, true);
            const bool titles = m_nPanelMode == kHelixPresets && index < kTitledRows;
            Enable(IDC_SET_TITLE, titles);
            Prompt(titles ? "Assign Tour/Title, Clear Preset, or Choose Pos."
                          : "Assign Tour, Clear Preset, or Choose Pos.");
        }
        FocusLiveVideo();
        return;
    }
    // The area number goes out as two separate digits, each behind a 1: area 13 sends 2B, 36, 11,
    // 13, 27.
    if (Has(row, "TOP")) {
        Run({{.parameter = "2B"},
             {.parameter = "36"},
             {.parameter = mor::Format("1%d", (index / 10) % 10)},
             {.parameter = mor::Format("1%d", index % 10)},
             {.parameter = "27"}});
    }
    if (Has(row, "SET")) {
        Run({{.parameter = "26"}});
        Enable(IDC_SET, false);
        Enable(IDC_SET_TITLE, true);
        // Both corners are stored but the title is not, so Exit stays off until OnSetTitle or
        // OnClear finishes the area.
        Enable(IDC_EXIT, false);
        Prompt("Assign Title or Clear");
    } else if (Has(row, "TOP")) {
        Enable(IDC_EXIT, false);
        Prompt("Assign Right Bottom Pos. And Press Set Button");
    } else if (Has(row, "TITLED")) {
        Enable(IDC_EXIT, true);
        Prompt("Clear Area, or Choose Pos.");
    } else {
        Prompt("Assign Top Left Area Limit or Choose Pos.");
    }
    Enable(IDC_CLEAR, true);
    FocusLiveVideo();
}

void CPresetPanel::FocusLiveVideo() {
    if (m_focusLiveVideo) {
        m_focusLiveVideo();
    }
}

// A preset is set with one press, an area with two: row 5 first gets "* TOP LFT", then "* POS
// SET". The new text must be in the list before UpdateButtons, which picks the dome commands from
// it.
void CPresetPanel::OnSet() {
    auto* presets = GetDlgItem<CListBox>(IDC_PRESETS);
    const int index = presets->GetCurSel();
    if (index < 0) {
        return;
    }
    std::string row = presets->GetText(index);
    if (m_nPanelMode != kAreas) {
        row += "\t*";
    } else if (!Has(row, "TOP LFT")) {
        row += "\t* TOP LFT";
    } else {
        row = row.substr(0, row.find('*')) + "* POS SET";
    }
    ReplaceRow(index, row, true);
    m_nPreviousRow = index;
    UpdateButtons(true);
}

void CPresetPanel::OnClear() {
    auto* presets = GetDlgItem<CListBox>(IDC_PRESETS);
    const int index = presets->GetCurSel();
    if (index < 0) {
        return;
    }
    const std::string row = presets->GetText(index);
    // Cutting at the first tab removes the star and all tour or area text but keeps the label, so
    // "62 Left Limit" survives. The row is left unselected.
    ReplaceRow(index, row.substr(0, row.find('\t')), false);
    if (m_nPanelMode == kAreas) {
        Enable(IDC_EXIT, true);
    } else {
        // The limit rows are presets 62 and 63 here too, as for Set and go-to.
        ProgramPreset(PresetOf(m_nPanelMode, index));
    }
    // With no previous row, the next selection is not pulled back to the one just cleared.
    m_nPreviousRow = -1;
    UpdateButtons(false);
}

void CPresetPanel::OnSelchangePresetList() {
    auto* presets = GetDlgItem<CListBox>(IDC_PRESETS);
    if (m_bSinglePreset) {
        if (presets->GetCurSel() != m_nSinglePreset) {
            Prompt("No Other Presets Setup Allowed");
        }
        presets->SetCurSel(m_nSinglePreset);
    }
    // The selection is held on its row while a dwell choice is open or an area is half done,
    // because the later steps write to whichever row is selected. An area is released once its
    // text becomes TITLED or is cleared.
    if (m_nPreviousRow >= 0 && m_nPreviousRow < presets->GetCount()) {
        const std::string previous = presets->GetText(m_nPreviousRow);
        if (m_bDwellAssign || Has(previous, "POS SET") || Has(previous, "TOP LFT")) {
            presets->SetCurSel(m_nPreviousRow);
        }
    }
    m_nPreviousRow = presets->GetCurSel();
    UpdateButtons(false);
}

void CPresetPanel::FillDwellList(const std::vector<std::string>& rows) {
    auto* dwell = GetDlgItem<CListBox>(IDC_DWELL);
    dwell->ResetContent();
    for (const std::string& row : rows) {
        dwell->AddString(row);
    }
}

// Swaps Exit and Set Title for the dwell list. It does nothing outside the two preset modes, so
// code that ends a tour assignment has to put m_nPanelMode back to kHelixPresets before calling
// it.
void CPresetPanel::ShowDwellControls(bool show) {
    if (m_nPanelMode != kPlainPresets && m_nPanelMode != kHelixPresets) {
        return;
    }
    const int dwell = show ? SW_SHOW : SW_HIDE;
    const int others = show ? SW_HIDE : SW_SHOW;
    GetDlgItem(IDC_EXIT)->ShowWindow(others);
    GetDlgItem(IDC_SET_TITLE)->ShowWindow(m_nPanelMode == kHelixPresets ? others : SW_HIDE);
    GetDlgItem(IDC_DWELL_LABEL)->ShowWindow(dwell);
    GetDlgItem(IDC_DWELL)->ShowWindow(dwell);
}

void CPresetPanel::OnTour() {
    Enable(IDC_PRESETS, false);
    // Set before UpdateButtons, which then turns the buttons off and prompts for a dwell time
    // instead of sending the dome to the preset again.
    m_bDwellAssign = 1;
    UpdateButtons(false);
    ShowDwellControls(true);
}

// One list serves every step of a tour assignment. A plain dome is done after the dwell time. A
// HelixDome goes on to seek speed and tour step, each choice changing m_nPanelMode and refilling
// the list, and the dome gets the whole entry only at the last one.
void CPresetPanel::OnSelchangeDwellList() {
    auto* presets = GetDlgItem<CListBox>(IDC_PRESETS);
    auto* dwell = GetDlgItem<CListBox>(IDC_DWELL);
    const int index = presets->GetCurSel();
    const int choice = dwell->GetCurSel();
    if (index < 0 || choice < 0) {
        return;
    }
    std::string row = presets->GetText(index);
    const size_t star = row.find('*');
    switch (m_nPanelMode) {
    case kPlainPresets:
    case kHelixPresets: {
        if (star == std::string::npos) {
            return;
        }
        const bool plain = m_nPanelMode == kPlainPresets;
        // Everything behind the star is replaced, so choosing 20 on a row that showed "15 s. 2"
        // leaves "20 s." with the old speed gone.
        row = row.substr(0, star + 1) + "\t " + dwell->GetText(choice) + (plain ? " sec." : " s.");
        // The list accepts clicks again, yet OnSelchangePresetList holds the row as long as
        // m_bDwellAssign is set.
        presets->EnableWindow(TRUE);
        ReplaceRow(index, row, true);
        if (plain) {
            // The dome is sent the list index, not the seconds: 15 seconds is index 14 and goes
            // out as "14". The first step has an empty action and contributes just its wait.
            Run({{.wait = true, .action = [] {}}, {.parameter = "31"}, Send(']', choice)});
            ShowDwellControls(false);
            m_bDwellAssign = 0;
            UpdateButtons(false);
            return;
        }
        // The list starts at 1, so index 14 is 15 seconds.
        m_nDwell = choice + 1;
        m_nPanelMode = kSeekSpeedStep;
        SetDlgItemText(IDC_DWELL_LABEL, "Seek Speed");
        Prompt("Assign Seek Speed");
        FillDwellList({"0", "1", "2", "3 (Default)"});
        return;
    }
    case kSeekSpeedStep:
        m_nPanelMode = kTourStepStep;
        m_nSeekSpeed = choice;
        // The speed has to end the row, because PresetWord takes it from the last character.
        ReplaceRow(index, row + " " + std::to_string(choice), true);
        SetDlgItemText(IDC_DWELL_LABEL, "Tour Step");
        FillDwellList(Numbered(1, 16));
        return;
    case kTourStepStep: {
        m_nPanelMode = kHelixPresets;
        std::string tour;
        GetDlgItemText(IDC_TOUR, tour);
        // An unexpected caption falls back to tour 1.
        m_nTour = tour.size() > 5 && tour[5] >= '1' && tour[5] <= '4' ? tour[5] - '0' : 1;
        // A HelixDome row begins with its own preset number, and atoi stops at the tab behind it.
        const int preset = std::atoi(row.c_str());
        std::vector<DomeCommandPacer::Step> steps{
            {.parameter = "2B"},
            {.parameter = "3C"},
            {.parameter = mor::Format("1%d", m_nTour), .wait = false},
        };
        // One 22 goes out for each tour step passed over: choosing step 4 is index 3 and sends
        // three, step 1 sends none.
        for (int step = 0; step < choice; ++step) {
            steps.push_back({.parameter = "22"});
        }
        // Preset 7 at speed 2 for 15 seconds goes out as 10, 17, 23, 12, 23, 11, 15: each digit
        // behind a 1, with 23 between the values.
        const std::vector<std::string> rest{mor::Format("1%d", (preset / 10) % 10),
                                            mor::Format("1%d", preset % 10),
                                            "23",
                                            mor::Format("1%d", m_nSeekSpeed % 10),
                                            "23",
                                            mor::Format("1%d", (m_nDwell / 10) % 10),
                                            mor::Format("1%d", m_nDwell % 10)};
        for (const std::string& parameter : rest) {
            steps.push_back({.parameter = parameter});
        }
        steps.push_back({.parameter = "2F", .wait = false});
        Run(std::move(steps));
        SetDlgItemText(IDC_DWELL_LABEL, "Dwell Time");
        FillDwellList(Numbered(1, 31));
        ShowDwellControls(false);
        m_bDwellAssign = 0;
        UpdateButtons(false);
        return;
    }
    default:
        return;
    }
}

void CPresetPanel::OnSetTitle() {
    if (!m_services || (m_nPanelMode != kHelixPresets && m_nPanelMode != kAreas)) {
        return;
    }
    auto* presets = GetDlgItem<CListBox>(IDC_PRESETS);
    const int index = presets->GetCurSel();
    if (index < 0) {
        return;
    }
    CCameraTitleDlg title(*m_services, this);
    title.m_nPreset = index;
    // Area titles too go to the dome's own address.
    title.m_nAddress = m_nDomeAddress;
    title.m_nTitleKind =
        m_nPanelMode == kHelixPresets ? CCameraTitleDlg::kPresetTitle : CCameraTitleDlg::kAreaTitle;
    const bool ok = title.DoModal() == IDOK;
    const std::string row = presets->GetText(index);
    // TITLED replaces POS SET, which frees the selection and makes Exit available. A titled
    // HelixDome preset keeps its row text; Close takes the title mark from the dome's words
    // instead.
    if (ok && m_nPanelMode == kAreas && row.find('*') != std::string::npos) {
        ReplaceRow(index, row.substr(0, row.find('*')) + "* TITLED", true);
        Enable(IDC_EXIT, true);
    }
}

void CPresetPanel::OnFocus() {
    // The panel's own dome, whichever camera was selected since.
    Run({{.wait = false, .command = Command('*', "00")}});
}

void CPresetPanel::OnCancel() {
    // Escape and a close of the window leave the panel standing: only Exit writes the rows
    // back and gives the console its buttons and its map again.
}

void CPresetPanel::OnExit() {
    const uint8_t mode = m_nPanelMode;
    // A panel opened for one preset stays up until that preset has been set.
    if ((mode == kPlainPresets || mode == kHelixPresets) && m_bSinglePreset &&
        SelectedRow().find('*') == std::string::npos) {
        return;
    }
    Close();
}

void CPresetPanel::CloseForLogout() {
    if (!IsWindowVisible()) {
        return;
    }
    // A tour assignment half done ends here. A HelixDome's tour entry goes to the dome only at
    // its last step: until then its row is a set preset and nothing more.
    if (m_nPanelMode == kSeekSpeedStep || m_nPanelMode == kTourStepStep) {
        auto* presets = GetDlgItem<CListBox>(IDC_PRESETS);
        const int index = presets ? presets->GetCurSel() : -1;
        const std::string row = SelectedRow();
        if (const size_t star = row.find('*'); index >= 0 && star != std::string::npos) {
            // The dwell time and speed chosen so far are cut off, so Close stores 100 rather than
            // a tour the dome does not have.
            ReplaceRow(index, row.substr(0, star + 1), true);
        }
        // Close picks the way it writes the rows by the mode, and ShowDwellControls would ignore a
        // step mode, so this comes before both.
        m_nPanelMode = kHelixPresets;
        SetDlgItemText(IDC_DWELL_LABEL, "Dwell Time");
        FillDwellList(Numbered(1, 31));
    }
    if (m_bDwellAssign) {
        m_bDwellAssign = 0;
        ShowDwellControls(false);
        Enable(IDC_PRESETS, true);
    }
    // Goes past the check in OnExit: at logout the panel closes even if its single preset was not
    // set.
    Close();
}

// Writes the rows into the dome's words, hides the panel, then hands the screen back. If the
// address finds no dome, the rows are dropped and nothing is saved, but the console still gets its
// buttons.
void CPresetPanel::Close() {
    CLocatorDoc* doc = m_services ? m_services->Document() : nullptr;
    CObject* found = nullptr;
    // A negative address would wrap in the cast to 16 bits, -1 to 65535, and look up a different
    // key.
    auto* dome = doc && m_nDomeAddress >= 0 &&
                         doc->m_Cameras.Lookup(static_cast<uint16_t>(m_nDomeAddress), found)
                     ? dynamic_cast<CPTZCmraSite*>(found)
                     : nullptr;
    auto* presets = GetDlgItem<CListBox>(IDC_PRESETS);
    const uint8_t mode = m_nPanelMode;
    if (dome) {
        CWordArray& words = dome->m_WordArray;
        if (mode == kPlainPresets) {
            words.RemoveAll();
        } else if (mode == kHelixPresets) {
            // Reduces the words to their title marks before the rows are added. Going backwards
            // keeps the indexes valid while entries are removed, and trims empty ones from the
            // end: 1215, 15, 0 becomes just 1000. Rows from 16 on carry no title and are dropped.
            for (int i = words.GetSize() - 1; i >= 0; --i) {
                const auto kept = static_cast<uint16_t>(words.GetAt(i) / kTitled * kTitled);
                if (i >= kTitledRows || (kept == 0 && i == words.GetSize() - 1)) {
                    words.RemoveAt(i);
                } else {
                    words.SetAt(i, kept);
                }
            }
        }
        for (int row = 0; row < presets->GetCount(); ++row) {
            const std::string text = presets->GetText(row);
            if (mode == kAreas) {
                if (row < kAreaRows) {
                    // An area row decides only the title mark; the part below 1000 is kept, so
                    // 1005 without a title becomes 5. An area left at POS SET counts as untitled.
                    const uint16_t old = row < words.GetSize() ? words.GetAt(row) : 0;
                    words.SetAtGrow(row, static_cast<uint16_t>(
                                             old % kTitled + (Has(text, "TITLED") ? kTitled : 0)));
                }
            } else if (text.find('*') != std::string::npos) {
                const uint16_t titled = row < words.GetSize() ? words.GetAt(row) : 0;
                words.SetAtGrow(row, PresetWord(mode, row, text, titled));
            }
        }
    }
    // Hiding leads to OnShowWindow, which resets the status line.
    ShowWindow(SW_HIDE);
    // The console takes its buttons back, and the dome's full-screen video goes with the panel.
    if (m_services) {
        m_services->ShowPresetPanel(FALSE);
        if (m_bCloseVideoOnExit == 1) {
            m_services->ShowMapWindow();
        }
    }
    if (dome && doc) {
        doc->SaveIconicFile();
    }
    if (dome && (mode == kHelixPresets || mode == kAreas)) {
        // The window is hidden but not destroyed, so its timer can still drive the pacer for this
        // last step.
        Run({{.parameter = "2F", .wait = false}});
    }
}
