/*
 * Edits the button records in the map of one auxiliary site or dome, one button at a time.
 * LookupOwner finds that map when the dialog opens; ShowButton copies a record into the controls
 * and FillButton copies the controls back, so the two must agree on how captions and codes are
 * stored. Edits set m_bEdited; SaveButton and OnDeleteButton change the map and then write the
 * data file. m_nButton remembers whose values the controls hold, because the list already shows
 * the next button when a new choice is reported.
 */
#include "console/dialogs/sites/CAuxButtonFunctionDlg.h"

#include "console/devices/MacroCommandTable.h"
#include "console/dialogs/common/AuxFunctionLabels.h"
#include "console/dialogs/common/ComboEntries.h"
#include "console/dialogs/sites/SiteDialogSupport.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CAuxSite.h"
#include "console/site/CAuxiliaryBttn.h"
#include "console/site/CPTZCmraSite.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/Prompts.h"
#include "platform/base/Format.h"

#include <vector>

namespace {

using mor::devices::MacroCommandLetter;
using mor::devices::MacroFunctionCount;
using mor::devices::MacroFunctionOf;

// Button n is entry n - 1, so a list position is also the record's key in the owner's map: "Button
// 1" is key 0.
std::vector<std::string> ButtonEntries() {
    std::vector<std::string> entries;
    for (int n = 1; n <= CAuxButtonFunctionDlg::kButtons; ++n) {
        entries.push_back(mor::Format("Button %d", n));
    }
    return entries;
}

// Position p >= 1 stands for function p - 1.
std::vector<std::string> SecondFunctionEntries() {
    std::vector<std::string> entries{"None"};
    for (int f = 0; f < MacroFunctionCount; ++f) {
        entries.push_back(mor::Format("F%d", f));
    }
    return entries;
}

// A name of the document's lists: the text before its first TAB.
std::string BeforeTab(const std::string& text) {
    return text.substr(0, text.find('\t'));
}

} // namespace

const DialogTemplate& CAuxButtonFunctionDlg::Template() {
    using Self = CAuxButtonFunctionDlg;
    constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Auxiliary Button Setup",
        .cx = 250,
        .cy = 150,
        .controls = {
            Picture(IDC_PICTURE, 2515, {5, 10, 40, 40}),
            Static(IDC_STATIC, "Button", {55, 8, 80, 9}),
            Combo(Self::IDC_BUTTON, {55, 18, 80, 12}, kList).Items(ButtonEntries()),
            Static(IDC_STATIC, "Caption", {145, 8, 95, 9}),
            Combo(Self::IDC_LABEL, {145, 18, 95, 12}, kList),
            Static(IDC_STATIC, "Function", {55, 40, 185, 9}),
            Combo(Self::IDC_FUNCTION, {55, 50, 185, 12}, kList),
            Static(IDC_STATIC, "2nd Function", {55, 72, 80, 9}),
            Combo(Self::IDC_SECOND_FUNCTION, {55, 82, 80, 12}, kList)
                .Items(SecondFunctionEntries()),
            Check(Self::IDC_LOG, "Log Activity", {145, 84, 95, 10}, WS_TABSTOP),
            PushButton(Self::IDC_DELETE, "Delete", {55, 126, 50, 14}, WS_TABSTOP),
            PushButton(IDOK, "OK", {125, 126, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDCANCEL, "Cancel", {190, 126, 50, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

CAuxButtonFunctionDlg::CAuxButtonFunctionDlg(ConsoleServices& services, CWnd* pParent)
    : CDialog(Template(), pParent), m_services(services) {
    MapNotify(IDC_BUTTON, CBN_SELENDOK, &CAuxButtonFunctionDlg::OnSelchangeButton);
    MapCommand(IDC_DELETE, &CAuxButtonFunctionDlg::OnDeleteButton);
    MapNotify(IDC_LABEL, CBN_SELENDOK, &CAuxButtonFunctionDlg::OnEdited);
    MapNotify(IDC_FUNCTION, CBN_SELENDOK, &CAuxButtonFunctionDlg::OnEdited);
    MapNotify(IDC_SECOND_FUNCTION, CBN_SELENDOK, &CAuxButtonFunctionDlg::OnEdited);
    MapCommand(IDC_LOG, &CAuxButtonFunctionDlg::OnEdited);
}

// Macro codes start at 512 and macro entries at position 161, so code 515 gives 515 - 512 + 161 =
// 164, the entry of M3. A smaller code is a command letter; its function number plus one skips the
// "None" entry.
int CAuxButtonFunctionDlg::FunctionPosition(uint16_t code) {
    if (code >= kMacroCode) {
        return code - kMacroCode + kFirstMacroPosition;
    }
    if (code >= MacroFunctionCount) {
        return 1; // no function has it: the entry of function 0
    }
    return MacroFunctionOf(static_cast<char>(code)) + 1;
}

// The way back for macros: position 164 gives 512 + 164 - 161 = 515. Positions 0 and 1, and a
// negative one, all give the letter of function 0.
uint16_t CAuxButtonFunctionDlg::FunctionCode(int position) {
    if (position >= kFirstMacroPosition) {
        return static_cast<uint16_t>(kMacroCode + position - kFirstMacroPosition);
    }
    const int function = position >= 1 ? position - 1 : 0;
    // The step through uint8_t keeps a negative char within 128 to 255. Widened directly it would
    // end up far above 512 and read back as a macro.
    return static_cast<uint8_t>(MacroCommandLetter(function));
}

BOOL CAuxButtonFunctionDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    BeginWaitCursor();
    SetWindowText(m_strCaption);
    // Without an owner the caption and function lists stay empty and m_pButtons stays null, which
    // makes FindButton and SaveButton do nothing.
    if (!LookupOwner(m_nSiteNumber)) {
        EndWaitCursor();
        return TRUE;
    }
    auto* labels = GetDlgItem<CComboBox>(IDC_LABEL);
    auto* functions = GetDlgItem<CComboBox>(IDC_FUNCTION);
    for (const char* label : AuxFunctionLabels) {
        labels->AddString(label);
    }
    for (int index = 0; index < kButtons; ++index) {
        MarkButton(index, FindButton(index) != nullptr);
    }
    functions->AddString("None");
    for (int f = 0; f < MacroFunctionCount; ++f) {
        // A function without a name still gets its entry, since FunctionPosition counts on 161
        // entries ("None" and F0 to F159) before the first macro.
        const std::string name =
            f < m_pDoc->m_FunctionNames.GetSize() ? BeforeTab(m_pDoc->m_FunctionNames[f]) : "";
        functions->AddString(mor::Format("F%d %s", f, name.c_str()));
    }
    for (int n = 0; n < m_pDoc->m_Macros.GetSize(); ++n) {
        functions->AddString(mor::Format("M%d %s", n, BeforeTab(m_pDoc->m_Macros[n]).c_str()));
    }
    ShowButton(0);
    GetDlgItem(IDC_BUTTON)->SetFocus();
    m_nButton = 0;
    EndWaitCursor();
    return FALSE;
}

// Clears m_pButtons first, so a missing document, a number out of range or an entry of another
// class leaves it null. The range check precedes the cast to 16 bits, which could wrap a large
// number onto another site's key.
bool CAuxButtonFunctionDlg::LookupOwner(int number) {
    m_pDoc = m_services.Document();
    m_pButtons = nullptr;
    if (!m_pDoc || number < 0 || number >= CLocatorDoc::kSiteKeys) {
        return false;
    }
    const auto key = static_cast<uint16_t>(number);
    if (m_nOwnerKind == OwnerDome) {
        if (auto* dome = dynamic_cast<CPTZCmraSite*>(m_pDoc->m_Cameras.Get(key))) {
            m_pButtons = &dome->m_Buttons;
        }
    } else if (auto* site = dynamic_cast<CAuxSite*>(m_pDoc->m_AuxSites.Get(key))) {
        m_pButtons = &site->m_Buttons;
    }
    return m_pButtons != nullptr;
}

CAuxiliaryBttn* CAuxButtonFunctionDlg::FindButton(int index) const {
    if (!m_pButtons || index < 0 || index >= kButtons) {
        return nullptr;
    }
    return dynamic_cast<CAuxiliaryBttn*>(m_pButtons->Get(static_cast<uint16_t>(index)));
}

// The star marks a button that has a record. The entry is rewritten only when its mark changes, so
// saving twice does not add a second star.
void CAuxButtonFunctionDlg::MarkButton(int index, bool marked) {
    auto* buttons = GetDlgItem<CComboBox>(IDC_BUTTON);
    const std::string text = buttons->GetLBText(index);
    const size_t star = text.find('*');
    if (marked == (star != std::string::npos)) {
        return;
    }
    // Unmarking also cuts the blank: in "Button 3 *" the star is at 9, so 8 characters remain. A
    // star at 0 is handled apart because star - 1 would wrap around.
    ReplaceEntry(*buttons, index, marked ? text + " *" : text.substr(0, star == 0 ? 0 : star - 1));
}

void CAuxButtonFunctionDlg::ShowButton(int index) {
    auto* labels = GetDlgItem<CComboBox>(IDC_LABEL);
    auto* functions = GetDlgItem<CComboBox>(IDC_FUNCTION);
    const CAuxiliaryBttn* button = FindButton(index);
    if (!button) {
        functions->SetCurSel(0);
        labels->SetCurSel(0);
        CheckDlgButton(IDC_LOG, BST_CHECKED);
    } else {
        // "Default" is stored as the button's own caption and code.
        const bool isDefault =
            button->m_Word1 == index &&
            button->m_String2 ==
                AuxFunctionLabels[static_cast<size_t>(kFirstDefaultCaption + index)];
        const int label = isDefault ? 0 : labels->FindStringExact(-1, button->m_String2);
        if (label >= 0) {
            labels->SetCurSel(label);
        }
        functions->SetCurSel(FunctionPosition(button->m_Word3));
        CheckDlgButton(IDC_LOG, button->GetWord(0) ? BST_CHECKED : BST_UNCHECKED);
    }
    GetDlgItem<CComboBox>(IDC_BUTTON)->SetCurSel(index);
    // Filling the controls is not an edit, so the flag starts afresh for the button now shown.
    m_bEdited = false;
}

void CAuxButtonFunctionDlg::FillButton(CAuxiliaryBttn& button, int index) {
    const int label = GetDlgItem<CComboBox>(IDC_LABEL)->GetCurSel();
    // A caption that is not in the list leaves none selected: the stored one stays.
    if (label >= 0 && label < kAuxLabelCount) {
        if (auto code = AuxLabelCode(label, index)) {
            button.m_Word1 = *code;
        }
        // Entry 0 is not stored as such: button index 2 gets the text at kFirstDefaultCaption + 2,
        // by which ShowButton recognises the default again.
        button.m_String2 = AuxFunctionLabels[static_cast<size_t>(
            label == 0 ? kFirstDefaultCaption + index : label)];
    }
    const int function = GetDlgItem<CComboBox>(IDC_FUNCTION)->GetCurSel();
    button.m_Word3 = FunctionCode(function < 0 ? 0 : function);
    const int second = GetDlgItem<CComboBox>(IDC_SECOND_FUNCTION)->GetCurSel();
    button.m_Word4 = FunctionCode(second < 0 ? 0 : second);
    button.SetWord(IsDlgButtonChecked(IDC_LOG) == BST_CHECKED ? 1 : 0, 0);
}

void CAuxButtonFunctionDlg::SaveButton(int index) {
    if (!m_pButtons || index < 0 || index >= kButtons) {
        return;
    }
    {
        // The block ends the life of the change object before the file is written.
        CLocatorDoc::CollectionChange change(*m_pDoc);
        CAuxiliaryBttn* button = FindButton(index);
        if (!button) {
            button = new CAuxiliaryBttn();
            button->m_Byte = CAuxiliaryBttn::kTypeTag;
            m_pButtons->SetAt(static_cast<uint16_t>(index), button);
        }
        FillButton(*button, index);
    }
    SaveDataFile();
    MarkButton(index, true);
    m_bEdited = false;
}

void CAuxButtonFunctionDlg::SaveDataFile() {
    // The document's own mark stays as it was: changes made elsewhere are not saved here.
    const BOOL modified = m_pDoc->IsModified();
    site_dialog::SaveIconicFile(*m_pDoc);
    m_pDoc->SetModifiedFlag(modified);
}

void CAuxButtonFunctionDlg::OnSelchangeButton() {
    const int previous = m_nButton;
    const int index = GetDlgItem<CComboBox>(IDC_BUTTON)->GetCurSel();
    // Picking the same entry again must not reload it, or unsaved edits would be lost.
    if (index < 0 || index == previous) {
        return;
    }
    // The controls still hold the previous button's values here, so they are saved under its index
    // before ShowButton overwrites them. Any answer but Yes drops the edits.
    if (m_bEdited && previous >= 0 &&
        AfxMessageBox("Previous Auxiliary Button Will Be Saved", MB_YESNO) == IDYES) {
        SaveButton(previous);
    }
    m_nButton = index;
    ShowButton(index);
}

void CAuxButtonFunctionDlg::OnDeleteButton() {
    const int index = GetDlgItem<CComboBox>(IDC_BUTTON)->GetCurSel();
    CAuxiliaryBttn* button = FindButton(index);
    if (!button) {
        return;
    }
    {
        CLocatorDoc::CollectionChange change(*m_pDoc);
        // The record leaves the map before it is deleted, so the map never holds a dangling
        // pointer.
        m_pButtons->RemoveKey(static_cast<uint16_t>(index));
        delete button;
    }
    SaveDataFile();
    // Shows the defaults and clears m_bEdited, so closing with OK does not create the record
    // again.
    ShowButton(index);
    MarkButton(index, false);
}

// Answering No still closes the dialog, without the current edits. Buttons saved or deleted
// earlier are already in the file, and Cancel does not bring them back.
void CAuxButtonFunctionDlg::OnOK() {
    if (m_bEdited && AfxMessageBox("Current Auxiliary Button Will Be Saved", MB_YESNO) != IDNO) {
        SaveButton(GetDlgItem<CComboBox>(IDC_BUTTON)->GetCurSel());
    }
    EndDialog(IDOK);
}
