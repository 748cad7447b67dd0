/*
 * Edits the response texts held in the document, one slot at a time. OnSelectResponse offers to
 * store the text of the slot being left and loads the chosen one, while OnOK stores the last; both
 * write through StoreResponse. m_nResponse names the slot the edit belongs to, m_bTextChanged
 * records typing not yet stored, and m_bShowing keeps texts set by the dialog from counting as
 * typed.
 */
#include "console/dialogs/switcher/CAlarmResponsesDlg.h"

#include "console/dialogs/schedules/ScheduleRecords.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/DataExchange.h"
#include "platform/afx/Edit.h"
#include "platform/afx/Prompts.h"

#include <vector>

const DialogTemplate& CAlarmResponsesDlg::Template() {
    // Built once, on the first call, and shared by every dialog after that.
    static const DialogTemplate kTemplate = [] {
        std::vector<std::string> slots;
        for (int slot = 1; slot <= kSlots; ++slot) {
            // Labels count from 1 and positions from 0: "Response 1" is slot 0.
            slots.push_back("Response " + std::to_string(slot));
        }
        return DialogTemplate{
            .id = IDD,
            .caption = "Alarm Responses",
            .cx = 260,
            .cy = 70,
            .controls = {
                Static(IDC_RESPONSE_LABEL, "Response", {7, 9, 40, 9}),
                Combo(IDC_RESPONSE_LIST, {50, 7, 90, 120},
                      CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)
                    .Items(slots),
                Edit(IDC_RESPONSE_TEXT, {7, 26, 246, 14}, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
                PushButton(IDOK, "OK", {140, 49, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
                PushButton(IDCANCEL, "Cancel", {200, 49, 50, 14}, WS_TABSTOP),
            }};
    }();
    return kTemplate;
}

CAlarmResponsesDlg::CAlarmResponsesDlg(ConsoleServices& services, CWnd* pParent)
    : CDialog(Template(), pParent), m_services(services) {
    MapNotify(IDC_RESPONSE_LIST, CBN_SELENDOK, &CAlarmResponsesDlg::OnSelectResponse);
    MapNotify(IDC_RESPONSE_TEXT, EN_CHANGE, &CAlarmResponsesDlg::OnTextChanged);
}

void CAlarmResponsesDlg::DoDataExchange(CDataExchange* pDX) {
    // The initial -1 leaves the list without a selection, so no slot is open at first.
    DDX_CBIndex(pDX, IDC_RESPONSE_LIST, m_nResponse);
}

BOOL CAlarmResponsesDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    auto* list = GetDlgItem<CComboBox>(IDC_RESPONSE_LIST);
    const CLocatorDoc* doc = m_services.Document();
    if (list == nullptr || doc == nullptr) {
        return TRUE;
    }
    // Slots that hold a text are marked.
    const int stored = std::min(doc->m_Responses.GetSize(), list->GetCount());
    for (int slot = 0; slot < stored; ++slot) {
        const std::string entry = list->GetLBText(slot) + " *";
        // A combo box line cannot be changed in place; inserting at the position just deleted
        // keeps each position equal to its slot number.
        list->DeleteString(static_cast<UINT>(slot));
        list->InsertString(slot, entry);
    }
    return TRUE;
}

void CAlarmResponsesDlg::OnTextChanged() {
    // Text typed before a slot is chosen has nowhere to go.
    if (!m_bShowing && m_nResponse >= 0) {
        m_bTextChanged = true;
    }
}

void CAlarmResponsesDlg::StoreResponse(int slot, const std::string& text) {
    CLocatorDoc* doc = m_services.Document();
    if (doc == nullptr || slot < 0 || slot >= kSlots) {
        return;
    }
    // SetAtGrow lengthens a short array: with 3 texts stored, writing slot 5 makes 6 entries, and
    // slots 3 and 4 are empty.
    doc->m_Responses.SetAtGrow(slot, text);
    mor::schedules::SaveThirdFile(*doc);
}

void CAlarmResponsesDlg::OnSelectResponse() {
    const int previous = m_nResponse;
    auto* list = GetDlgItem<CComboBox>(IDC_RESPONSE_LIST);
    auto* edit = GetDlgItem<CEdit>(IDC_RESPONSE_TEXT);
    if (list == nullptr || edit == nullptr) {
        return;
    }
    const int chosen = list->GetCurSel();
    // Choosing the same slot again returns before anything is loaded, so text being typed stays in
    // the edit.
    if (chosen < 0 || chosen == previous) {
        return;
    }
    m_nResponse = chosen;
    // The edit still shows the previous slot's text here, so asking and storing must come before
    // the new text is set.
    if (m_bTextChanged && previous >= 0 && AfxMessageBox("Save response?", MB_YESNO) == IDYES) {
        StoreResponse(previous, edit->GetWindowText());
    }
    // Cleared after either answer: with No the typed text is dropped when the next one is shown.
    m_bTextChanged = false;
    const CLocatorDoc* doc = m_services.Document();
    m_bShowing = true;
    // A slot past the end of the array shows as empty, as slot 5 does when 3 texts are stored.
    edit->SetWindowText(doc != nullptr && chosen < doc->m_Responses.GetSize()
                            ? doc->m_Responses.GetAt(chosen)
                            : std::string());
    m_bShowing = false;
    edit->SetFocus();
}

void CAlarmResponsesDlg::OnLButtonDown(UINT nFlags, CPoint point) {
    // The hook is optional; the click goes on to the base class either way.
    if (m_focusLiveVideo) {
        m_focusLiveVideo();
    }
    CDialog::OnLButtonDown(nFlags, point);
}

void CAlarmResponsesDlg::OnOK() {
    const int slot = m_nResponse;
    const auto* edit = GetDlgItem<CEdit>(IDC_RESPONSE_TEXT);
    const std::string text = edit != nullptr ? edit->GetWindowText() : std::string();
    // Only a typed, non-empty text of a chosen slot is written; otherwise the dialog closes
    // without a save.
    if (m_bTextChanged && slot >= 0 && slot < kSlots && !text.empty()) {
        StoreResponse(slot, text);
        m_bTextChanged = false;
    }
    EndDialog(IDOK);
}
