/*
 * Edits one macro at a time and writes it to the document only through SaveMacro. OnInitDialog
 * fills the combos so that an entry's position gives its value, then LoadMacroIntoList puts macro
 * 1 on screen. From there the list box and the name edit hold the working copy, and m_nMacro tells
 * which stored macro it belongs to. The handlers set m_bChanged as the user edits; OnSelectMacro
 * and OnOK read it to decide whether to ask, and a save that fails keeps the dialog on the same
 * macro.
 */
#include "console/dialogs/switcher/CMacroDlg.h"

#include "console/dialogs/schedules/ScheduleRecords.h"
#include "console/dialogs/switcher/MacroText.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CSite.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/Edit.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/Prompts.h"
#include "platform/archive/MapWordToOb.h"
#include "platform/base/Format.h"

#include <algorithm>
#include <vector>

using namespace mor::dialogs;
using mor::Format;

namespace {

// What a description or title shows in a combo entry: its text before the first TAB.
std::string Shown(const std::string& text) {
    // Without a TAB find gives npos and substr keeps the whole text; "Lobby\tEast" gives "Lobby",
    // and a text that starts with a TAB gives an empty string.
    return text.substr(0, text.find('\t'));
}

} // namespace

const DialogTemplate& CMacroDlg::Template() {
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Macro",
        .cx = 300,
        .cy = 190,
        .controls = {
            Static(0, "Macro", {7, 9, 30, 9}),
            Combo(IDC_MACRO, {40, 7, 120, 150}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            Static(0, "Name", {170, 9, 25, 9}),
            Edit(IDC_NAME, {198, 7, 95, 12}, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
            List(IDC_STEPS, {7, 26, 150, 140},
                 LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER |
                     WS_TABSTOP),
            Static(0, "Address", {165, 28, 40, 9}),
            Combo(IDC_ADDRESS, {165, 38, 128, 150}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            Static(0, "Function", {165, 56, 40, 9}),
            Combo(IDC_FUNCTION, {165, 66, 128, 150}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            Static(0, "Parameter", {165, 84, 40, 9}),
            Combo(IDC_PARAMETER, {165, 94, 60, 150}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            PushButton(IDC_ADD, "&Add", {165, 115, 60, 14}, WS_TABSTOP),
            PushButton(IDC_DELETE, "&Delete", {233, 115, 60, 14}, WS_TABSTOP),
            PushButton(IDOK, "OK", {165, 169, 60, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDCANCEL, "Cancel", {233, 169, 60, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

CMacroDlg::CMacroDlg(ConsoleServices& services, CWnd* pParent)
    : CDialog(Template(), pParent), m_services(services) {
    MapNotify(IDC_MACRO, CBN_SELENDOK, &CMacroDlg::OnSelectMacro);
    MapNotify(IDC_NAME, EN_CHANGE, &CMacroDlg::OnNameChanged);
    MapNotify(IDC_STEPS, LBN_SELCHANGE, &CMacroDlg::OnStepsChanged);
    MapCommand(IDC_ADD, &CMacroDlg::OnAddFunction);
    MapCommand(IDC_DELETE, &CMacroDlg::OnDeleteFunctions);
}

BOOL CMacroDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    auto* macros = GetDlgItem<CComboBox>(IDC_MACRO);
    auto* addresses = GetDlgItem<CComboBox>(IDC_ADDRESS);
    auto* functions = GetDlgItem<CComboBox>(IDC_FUNCTION);
    auto* parameters = GetDlgItem<CComboBox>(IDC_PARAMETER);
    const CLocatorDoc* doc = m_services.Document();
    if (!macros || !addresses || !functions || !parameters || doc == nullptr) {
        return TRUE;
    }
    if (auto* name = GetDlgItem<CEdit>(IDC_NAME)) {
        name->LimitText(static_cast<UINT>(MaxMacroNameLength));
    }
    // Macro n sits at index n - 1, so entry 0 is macro 1; SetMacroEntry and OnSelectMacro rely on
    // that shift.
    for (int n = 1; n <= MaxMacroNumber; ++n) {
        macros->AddString(
            Format("%u %s", static_cast<unsigned>(n), StoredMacroName(doc->m_Macros, n).c_str()));
    }
    const int cameras = std::clamp(m_services.CameraCount(), 0, kAddresses);
    // Addresses are listed whether or not they have a site, so the index is the address itself.
    // One without a CSite shows the bare number; a site whose title is empty gets " *".
    for (int c = 0; c < std::max(cameras, kAddresses); ++c) {
        CObject* object = nullptr;
        const auto* site = doc->m_Cameras.Lookup(static_cast<uint16_t>(c), object)
                               ? dynamic_cast<const CSite*>(object)
                               : nullptr;
        std::string entry = std::to_string(c);
        if (site != nullptr) {
            const std::string title = Shown(site->GetString3()).substr(0, MaxMacroNameLength);
            entry += title.empty() ? std::string(" *") : " " + title;
        }
        addresses->AddString(entry);
    }
    // A function beyond the stored names still gets an entry, with no description, so that index f
    // stays function f.
    for (int f = 0; f < 160; ++f) {
        const std::string description =
            f < doc->m_FunctionNames.GetSize() ? Shown(doc->m_FunctionNames.GetAt(f)) : "";
        functions->AddString(Format("%u %s", static_cast<unsigned>(f),
                                    description.substr(0, MaxMacroNameLength).c_str()));
    }
    // "None" takes index 0, which makes the index equal the parameter: index 7 is parameter 7.
    parameters->AddString("None");
    for (int p = 1; p <= kParameters; ++p) {
        parameters->AddString(std::to_string(p));
    }
    macros->SetCurSel(0);
    LoadMacroIntoList(1);
    return TRUE;
}

// Replaces the working copy and clears m_bChanged, so unsaved edits must be dealt with before the
// call, as OnSelectMacro does. A number past the end of m_Macros is loaded as an empty text.
void CMacroDlg::LoadMacroIntoList(int number) {
    auto* steps = GetDlgItem<CListBox>(IDC_STEPS);
    auto* name = GetDlgItem<CEdit>(IDC_NAME);
    const CLocatorDoc* doc = m_services.Document();
    if (number < 1 || !steps || !name || doc == nullptr) {
        return;
    }
    m_nMacro = number;
    steps->ResetContent();
    GetDlgItem<CComboBox>(IDC_ADDRESS)->SetCurSel(-1);
    GetDlgItem<CComboBox>(IDC_FUNCTION)->SetCurSel(-1);
    GetDlgItem<CComboBox>(IDC_PARAMETER)->SetCurSel(0);
    const MacroListing listing = mor::dialogs::LoadMacroIntoList(
        number < doc->m_Macros.GetSize() ? doc->m_Macros.GetAt(number) : std::string());
    // Setting the edit's text sends EN_CHANGE; without this flag OnNameChanged would take the load
    // for an edit and rewrite the combo entry.
    m_bLoading = true;
    name->SetWindowText(listing.name);
    m_bLoading = false;
    for (const std::string& line : listing.lines) {
        steps->AddString(line);
    }
    m_bChanged = false;
    OnStepsChanged();
}

mor::Result<std::string> CMacroDlg::BuildMacroText() const {
    const auto* steps = GetDlgItem<CListBox>(IDC_STEPS);
    const auto* name = GetDlgItem<CEdit>(IDC_NAME);
    std::vector<std::string> lines;
    for (int i = 0; steps != nullptr && i < steps->GetCount(); ++i) {
        lines.push_back(steps->GetText(i));
    }
    return mor::dialogs::BuildMacroText(name != nullptr ? name->GetWindowText() : "", lines);
}

void CMacroDlg::SetMacroEntry(int number, const std::string& name) {
    auto* macros = GetDlgItem<CComboBox>(IDC_MACRO);
    if (macros == nullptr || number < 1 || number > MaxMacroNumber) {
        return;
    }
    // A combo entry cannot be renamed in place, so it is deleted and inserted again. Deleting the
    // selected entry drops the selection, hence the index is read first and set back last. When
    // OnSelectMacro calls this, that index is the newly chosen macro, not `number`.
    const int selected = macros->GetCurSel();
    macros->DeleteString(static_cast<UINT>(number - 1));
    macros->InsertString(number - 1, Format("%u %s", static_cast<unsigned>(number), name.c_str()));
    macros->SetCurSel(selected);
}

// The text is built before anything is stored, so a refused name leaves the document and the file
// as they were. m_bChanged is left to the callers: OnSelectMacro goes on to a load that clears it,
// and OnOK closes.
bool CMacroDlg::SaveMacro(int number) {
    CLocatorDoc* doc = m_services.Document();
    auto text = BuildMacroText();
    if (!text) {
        AfxMessageBox(text.error().message, MB_OK);
        return false;
    }
    if (doc == nullptr) {
        return false;
    }
    StoreMacro(doc->m_Macros, number, text.value());
    mor::schedules::SaveThirdFile(*doc);
    // Alarms and buttons send macros from the serial thread's copy.
    m_services.PublishSiteSnapshot();
    return true;
}

void CMacroDlg::OnNameChanged() {
    if (m_bLoading || m_nMacro < 1) {
        return;
    }
    m_bChanged = true;
    // The combo entry follows the typing before anything is stored; OnSelectMacro puts the stored
    // name back when the user declines to save.
    SetMacroEntry(m_nMacro, GetDlgItem<CEdit>(IDC_NAME)->GetWindowText());
}

void CMacroDlg::OnStepsChanged() {
    const auto* steps = GetDlgItem<CListBox>(IDC_STEPS);
    if (CWnd* remove = GetDlgItem(IDC_DELETE)) {
        remove->EnableWindow(steps != nullptr && steps->GetSelCount() > 0);
    }
}

void CMacroDlg::OnAddFunction() {
    auto* steps = GetDlgItem<CListBox>(IDC_STEPS);
    const int address = GetDlgItem<CComboBox>(IDC_ADDRESS)->GetCurSel();
    const int function = GetDlgItem<CComboBox>(IDC_FUNCTION)->GetCurSel();
    const int parameter = GetDlgItem<CComboBox>(IDC_PARAMETER)->GetCurSel();
    if (steps == nullptr) {
        return;
    }
    if (steps->GetCount() >= MaxMacroSteps) {
        AfxMessageBox("Macro Limited To Only 32 Functions", MB_OK);
        return;
    }
    // Several selected lines give no single place to insert, and -1 from a combo means nothing is
    // chosen. Loading a macro clears address and function, so both must be picked before the first
    // Add.
    if (steps->GetSelCount() > 1 || parameter < 0 || address < 0 || function < 0) {
        return;
    }
    const std::string line = MacroStepLine(address, function, parameter);
    // With one line selected the new step goes in above it; with none it goes to the end.
    int before = -1;
    if (steps->GetSelCount() == 1) {
        steps->GetSelItems(1, &before);
    }
    if (before >= 0) {
        steps->InsertString(before, line);
    } else {
        const int count = steps->GetCount();
        steps->AddString(line);
        // Brings the appended line into view in a longer list: with 12 lines before, the new one
        // has index 12 and the top line becomes 7.
        if (count > 8) {
            steps->SetTopIndex(count - 5);
        }
    }
    m_bChanged = true;
}

void CMacroDlg::OnDeleteFunctions() {
    auto* steps = GetDlgItem<CListBox>(IDC_STEPS);
    if (steps == nullptr || steps->GetSelCount() <= 0) {
        return;
    }
    std::vector<int> selected(static_cast<size_t>(steps->GetSelCount()));
    steps->GetSelItems(static_cast<int>(selected.size()), selected.data());
    std::sort(selected.rbegin(), selected.rend());
    for (int line : selected) {
        steps->DeleteString(static_cast<UINT>(line));
    }
    m_bChanged = true;
    OnStepsChanged();
}

void CMacroDlg::OnSelectMacro() {
    auto* macros = GetDlgItem<CComboBox>(IDC_MACRO);
    const int selected = macros != nullptr ? macros->GetCurSel() : -1;
    // Choosing the macro already shown must do nothing, or it would be reloaded over unsaved
    // edits.
    if (selected < 0 || selected + 1 == m_nMacro) {
        return;
    }
    const int previous = m_nMacro;
    if (m_bChanged) {
        if (AfxMessageBox("Save Macro ?", MB_YESNO) == IDYES) {
            if (!SaveMacro(previous)) {
                // Kept on screen to be mended.
                macros->SetCurSel(previous - 1);
                return;
            }
        } else if (const CLocatorDoc* doc = m_services.Document()) {
            SetMacroEntry(previous, StoredMacroName(doc->m_Macros, previous));
        }
    }
    LoadMacroIntoList(selected + 1);
}

void CMacroDlg::OnOK() {
    // Only Yes followed by a failed save keeps the dialog open; No closes it with IDOK and the
    // edits are dropped.
    if (m_bChanged && AfxMessageBox("Save Macro ?", MB_YESNO) == IDYES && !SaveMacro(m_nMacro)) {
        return;
    }
    EndDialog(IDOK);
}
