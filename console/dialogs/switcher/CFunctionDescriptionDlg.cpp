/*
 * Edits the function names held in the document while the list follows the typing. Every typed
 * change rewrites the selected line, but the document changes only when the operator agrees, on
 * choosing another function or on OK. m_nFunction is the function whose text the edit holds,
 * m_bTyped marks typing not yet stored, and m_bShowing hides the dialog's own changes from the
 * change handler.
 */
#include "console/dialogs/switcher/CFunctionDescriptionDlg.h"

#include "console/dialogs/schedules/ScheduleRecords.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/Edit.h"
#include "platform/afx/Prompts.h"
#include "platform/base/Format.h"

const DialogTemplate& CFunctionDescriptionDlg::Template() {
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Function Description",
        .cx = 240,
        .cy = 70,
        .controls = {
            Static(0, "Function", {7, 9, 40, 9}),
            Combo(IDC_FUNCTION, {50, 7, 183, 120}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            Static(0, "Description", {7, 28, 40, 9}),
            Edit(IDC_DESCRIPTION, {50, 26, 183, 14}, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
            PushButton(IDOK, "OK", {120, 49, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDCANCEL, "Cancel", {183, 49, 50, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

CFunctionDescriptionDlg::CFunctionDescriptionDlg(ConsoleServices& services, CWnd* pParent)
    : CDialog(Template(), pParent), m_services(services) {
    MapNotify(IDC_DESCRIPTION, EN_CHANGE, &CFunctionDescriptionDlg::OnChangeDescription);
    MapNotify(IDC_FUNCTION, CBN_SELENDOK, &CFunctionDescriptionDlg::OnSelchangeFunction);
}

std::string CFunctionDescriptionDlg::StoredDescription(int function) const {
    const CLocatorDoc* doc = m_services.Document();
    // The array may be shorter than the list; functions past its end have an empty description.
    if (doc == nullptr || function < 0 || function >= doc->m_FunctionNames.GetSize()) {
        return {};
    }
    return doc->m_FunctionNames.GetAt(function);
}

std::string CFunctionDescriptionDlg::Entry(int function, const std::string& description) const {
    // Only the part before a tab is shown: function 3 with "Door", a tab and more gives "F3 Door".
    // Without a tab, find returns npos and substr keeps the whole text.
    const std::string shown = description.substr(0, description.find('\t'));
    return mor::Format("F%u %s", static_cast<unsigned>(function), shown.c_str());
}

BOOL CFunctionDescriptionDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    auto* functions = GetDlgItem<CComboBox>(IDC_FUNCTION);
    if (auto* edit = GetDlgItem<CEdit>(IDC_DESCRIPTION)) {
        edit->LimitText(kMaxDescription);
    }
    if (functions == nullptr) {
        return TRUE;
    }
    for (int function = 0; function < kFunctions; ++function) {
        functions->AddString(Entry(function, StoredDescription(function)));
    }
    // SetCurSel sends no selection notice, so the first description is shown by a call of its own,
    // which also sets m_nFunction to 0.
    functions->SetCurSel(0);
    ShowDescription(0);
    return TRUE;
}

void CFunctionDescriptionDlg::ShowDescription(int function) {
    auto* edit = GetDlgItem<CEdit>(IDC_DESCRIPTION);
    if (edit == nullptr) {
        return;
    }
    m_nFunction = function;
    // Without the flag, loading a text would count as typing and bring up the save question on the
    // next choice.
    m_bShowing = true;
    edit->SetWindowText(function >= 0 ? StoredDescription(function) : std::string());
    m_bShowing = false;
}

std::string CFunctionDescriptionDlg::GetTypedDescription() const {
    const auto* edit = GetDlgItem<CEdit>(IDC_DESCRIPTION);
    return edit != nullptr ? edit->GetWindowText() : std::string();
}

void CFunctionDescriptionDlg::OnChangeDescription() {
    auto* functions = GetDlgItem<CComboBox>(IDC_FUNCTION);
    if (m_bShowing || functions == nullptr) {
        return;
    }
    const int selected = functions->GetCurSel();
    if (selected < 0) {
        return;
    }
    m_bTyped = true;
    // The line is replaced at its own position, so positions stay equal to function numbers.
    // Deleting the selected line drops the selection, and unless it is set again the next
    // keystroke would find -1 and be ignored.
    functions->DeleteString(static_cast<UINT>(selected));
    functions->InsertString(selected, Entry(selected, GetTypedDescription()));
    functions->SetCurSel(selected);
}

void CFunctionDescriptionDlg::StoreDescription(int function) {
    CLocatorDoc* doc = m_services.Document();
    if (doc == nullptr || function < 0 || function >= kFunctions) {
        return;
    }
    // The text comes straight from the edit, so this must run while the edit still shows the text
    // of `function`.
    doc->m_FunctionNames.SetAtGrow(function, GetTypedDescription());
    mor::schedules::SaveThirdFile(*doc);
}

void CFunctionDescriptionDlg::OnSelchangeFunction() {
    auto* functions = GetDlgItem<CComboBox>(IDC_FUNCTION);
    if (functions == nullptr) {
        return;
    }
    const int selected = functions->GetCurSel();
    // m_nFunction still names the function being left, as only ShowDescription moves it on; the
    // list already has the new one selected.
    const int previous = m_nFunction;
    if (selected < 0 || selected == previous) {
        return;
    }
    if (m_bTyped && previous >= 0) {
        if (AfxMessageBox("Save Function Name ?", MB_YESNO) == IDYES) {
            StoreDescription(previous);
        } else {
            functions->DeleteString(static_cast<UINT>(previous));
            functions->InsertString(previous, Entry(previous, StoredDescription(previous)));
            functions->SetCurSel(selected);
        }
    }
    m_bTyped = false;
    // Comes after the question, since it overwrites the typed text that StoreDescription reads.
    ShowDescription(selected);
}

void CFunctionDescriptionDlg::OnOK() {
    // With No the document keeps its old name; the list needs no repair because the dialog closes.
    if (m_bTyped && AfxMessageBox("Save Function Name ?", MB_YESNO) == IDYES) {
        StoreDescription(m_nFunction);
    }
    m_bTyped = false;
    EndDialog(IDOK);
}
