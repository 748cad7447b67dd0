/*
 * Offers two lists and leaves the chosen positions in m_nNumber and m_nSecond, without changing
 * the document. m_bMacroMode decides whether FillMacros or FillNumbers builds the lists, so it
 * must be set before the dialog opens. Both mark entries in use with an asterisk, and
 * OnSelchangeNumber reads that mark back from the entry's text: the macro form requires it, the
 * number form refuses it. m_nShown holds the last accepted position, so choosing the same entry
 * again raises no message.
 */
#include "console/dialogs/sites/CMuxSetupDlg.h"

#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CMonitorSite.h"
#include "console/site/CSite.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/DataExchange.h"
#include "platform/afx/Prompts.h"
#include "platform/base/Format.h"

#include <algorithm>
#include <string>

namespace {

// The second list of the macro form offers no more cameras than a site can file.
constexpr int kMaxSecondIndex = CLocatorDoc::kSiteKeys;

bool IsMultiplexerIcon(uint16_t code) {
    // Both multiplexers answer to the same numbers on the switcher.
    return code == CMonitorSite::kMultiplexerIconCode ||
           code == CMonitorSite::kUniversalMultiplexerIconCode;
}

// The asterisk in the text is all the selection handler has to go by, so "12 *" counts as in use
// and "12" as free. A change to the entry format in either filler must keep it.
bool Marked(const std::string& entry) {
    return entry.find('*') != std::string::npos;
}

} // namespace

const std::array<const char*, CMuxSetupDlg::kTypes>& CMuxSetupDlg::TypeNames() {
    // Positions are what gets stored, so moving a name or inserting one in the middle would
    // relabel multiplexers already saved. Fewer names than kTypes would leave null pointers at the
    // end, which FillNumbers would pass to AddString.
    static constexpr std::array<const char*, kTypes> kNames{
        "Trelmin",
        "AD/Robot",
        "Burle",
        "Ded. Micros II",
        "Digispec",
        "Gyyr",
        "Superscope Quad",
        "Vrc",
        "Ded. Micros Pro",
        "Vicon",
        "Sanyo",
        "Drax",
        "Atv",
        "Generic",
    };
    return kNames;
}

const DialogTemplate& CMuxSetupDlg::Template() {
    constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Setup Monitor",
        .cx = 180,
        .cy = 96,
        .controls = {
            Static(IDC_NUMBER_LABEL, "Select Monitor #", {8, 8, 76, 9}),
            Combo(IDC_NUMBER, {8, 20, 76, 120}, kList),
            Static(IDC_TYPE_LABEL, "Select Camera #", {96, 8, 76, 9}),
            Combo(IDC_TYPE, {96, 20, 76, 120}, kList),
            PushButton(IDOK, "OK", {30, 72, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDCANCEL, "Cancel", {100, 72, 50, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

CMuxSetupDlg::CMuxSetupDlg(ConsoleServices& services, CWnd* pParent)
    : CDialog(Template(), pParent), m_services(services) {
    MapNotify(IDC_NUMBER, CBN_SELCHANGE, &CMuxSetupDlg::OnSelchangeNumber);
}

BOOL CMuxSetupDlg::OnInitDialog() {
    // The lists must be filled before CDialog::OnInitDialog, whose data exchange selects m_nNumber
    // and m_nSecond in them; an empty list would have nothing to select.
    if (m_bMacroMode) {
        FillMacros();
    } else {
        FillNumbers();
    }
    CDialog::OnInitDialog();
    m_nShown = GetDlgItem<CComboBox>(IDC_NUMBER)->GetCurSel();
    return TRUE;
}

void CMuxSetupDlg::FillNumbers() {
    auto* numbers = GetDlgItem<CComboBox>(IDC_NUMBER);
    auto* types = GetDlgItem<CComboBox>(IDC_TYPE);
    if (m_bMultiplexer) {
        SetWindowText("Setup Multiplexer");
        SetDlgItemText(IDC_NUMBER_LABEL, "Select Mux #");
        SetDlgItemText(IDC_TYPE_LABEL, "Select Mux Type");
        for (const char* name : TypeNames()) {
            types->AddString(name);
        }
        // Replaces whatever the opener put in m_nSecond; a new choice starts from the generic
        // type.
        m_nSecond = CMonitorSite::kGenericMultiplexerType;
    } else {
        GetDlgItem(IDC_TYPE_LABEL)->ShowWindow(SW_HIDE);
        types->ShowWindow(SW_HIDE);
        m_nSecond = -1;
    }
    // Number n sits at position n - 1, so an m_nNumber of 0 on OK means number 1.
    for (int number = 1; number <= kNumbers; ++number) {
        numbers->AddString(std::to_string(number));
    }
    const CLocatorDoc* doc = m_services.Document();
    if (doc == nullptr) {
        return;
    }
    for (const CObject* object : doc->m_MonitorScreen) {
        const auto* site = dynamic_cast<const CSite*>(object);
        // Only sites of the kind being placed count: monitor 5 does not mark number 5 as taken for
        // a multiplexer, nor the other way round.
        if (site == nullptr || site->m_Byte != CMonitorSite::kTypeTag ||
            IsMultiplexerIcon(site->m_Word1) != (m_bMultiplexer != 0)) {
            continue;
        }
        const int number = site->m_Word2;
        if (number >= 1 && number <= kNumbers) {
            // Deleting and inserting at the same position keeps the order: for number 5, entry 4
            // becomes "5 *" and entry 5 is still number 6. A second site with the same number just
            // writes the same text again.
            numbers->DeleteString(static_cast<UINT>(number - 1));
            numbers->InsertString(number - 1, std::to_string(number) + " *");
        }
    }
    if (m_nNumber < -1 || m_nNumber >= kNumbers) {
        m_nNumber = -1;
    }
}

void CMuxSetupDlg::FillMacros() {
    SetWindowText("Select Macro");
    SetDlgItemText(IDC_NUMBER_LABEL, "Select Macro #");
    auto* macros = GetDlgItem<CComboBox>(IDC_NUMBER);
    auto* cameras = GetDlgItem<CComboBox>(IDC_TYPE);
    const CLocatorDoc* doc = m_services.Document();
    // "None" takes position 0, so a macro's position equals its number.
    macros->AddString("None");
    for (unsigned macro = 1; macro <= kMacros; ++macro) {
        // m_Macros is indexed by the macro number itself, so an array of size 10 can mark macros 1
        // to 9; an empty slot counts as no macro.
        const bool exists = doc != nullptr && static_cast<int>(macro) < doc->m_Macros.GetSize() &&
                            !doc->m_Macros.GetAt(static_cast<int>(macro)).empty();
        macros->AddString(mor::Format(exists ? "%u *" : "%u", macro));
    }
    cameras->AddString("None");
    const int count = std::min(m_services.CameraCount(), kMaxSecondIndex);
    // Cameras count from 0 but follow "None", so camera 4 is at position 5 and the opener has to
    // subtract one.
    for (int camera = 0; camera < count; ++camera) {
        cameras->AddString(std::to_string(camera));
    }
    m_nNumber = m_nInitialMacro >= 0 && m_nInitialMacro <= kMacros ? m_nInitialMacro : 0;
    // With 16 cameras the list has 17 entries: position 16 stands, and 17 falls back to "None".
    if (m_nSecond < 0 || m_nSecond > kMaxSecondIndex || m_nSecond >= cameras->GetCount()) {
        m_nSecond = 0;
    }
}

// Runs both ways: into the lists when the dialog opens, and back into the members on OK.
void CMuxSetupDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_CBIndex(pDX, IDC_NUMBER, m_nNumber);
    DDX_CBIndex(pDX, IDC_TYPE, m_nSecond);
}

void CMuxSetupDlg::OnSelchangeNumber() {
    auto* numbers = GetDlgItem<CComboBox>(IDC_NUMBER);
    const int chosen = numbers->GetCurSel();
    if (chosen == m_nShown) {
        return;
    }
    const std::string entry = chosen >= 0 ? numbers->GetLBText(chosen) : std::string();
    if (m_bMacroMode) {
        // Only a macro that has commands may be given to a camera.
        if (chosen > 0 && !Marked(entry)) {
            AfxMessageBox("Only Existing Macros May Be Assigned", MB_OK);
            // The macro form can fall back to "None", while the number form has no such entry and
            // clears the selection, which OnOK then refuses. SetCurSel sends no CBN_SELCHANGE, so
            // the handler is not entered again.
            numbers->SetCurSel(0);
        }
    } else if (Marked(entry)) {
        // Two monitors (or multiplexers) under one number would take each other's commands.
        AfxMessageBox("Monitor With This Number Already Set", MB_OK);
        numbers->SetCurSel(-1);
    }
    // Read back from the list rather than copied from chosen, since a refusal has just changed the
    // selection.
    m_nShown = numbers->GetCurSel();
}

void CMuxSetupDlg::OnOK() {
    if (GetDlgItem<CComboBox>(IDC_NUMBER)->GetCurSel() < 0) {
        AfxMessageBox(m_bMacroMode ? "Please, Select Macro #" : "Please, Select Monitor #", MB_OK);
        return;
    }
    if (AfxMessageBox("Current Setup Will Be Saved", MB_YESNO) != IDYES) {
        return;
    }
    // The base class runs the data exchange that stores the two positions, then closes with IDOK;
    // the returns above leave the members as they were.
    CDialog::OnOK();
}
