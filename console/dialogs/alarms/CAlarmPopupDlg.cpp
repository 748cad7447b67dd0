/*
 * Shows an alarm's instructions and collects the operator's answer in public members that the
 * opener reads after the dialog ends. OnInitDialog fills the response list and may switch the
 * display mode, OnSelchangeResponse stores a response as soon as it is picked, and OnOK adds the
 * choice between Acknowledge and Shunt. Cancel does not undo a response already picked, so the
 * answer counts only after IDOK.
 */
#include "console/dialogs/alarms/CAlarmPopupDlg.h"

#include "console/dialogs/memo/CMemoDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "platform/afx/DataExchange.h"
#include "platform/afx/ListBox.h"

const DialogTemplate& CAlarmPopupDlg::Template() {
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "ALARM",
        // Wide enough for the caption set at opening, "*ALARM*  " and the alarm's title, in
        // the title bar beside its buttons.
        .cx = 180,
        .cy = 156,
        .controls = {
            Static(IDC_STATIC, "Description and Instructions", {7, 4, 166, 8}),
            Edit(IDC_INSTRUCTIONS, {7, 14, 166, 44},
                 ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | WS_VSCROLL | WS_BORDER),
            Group(IDC_STATIC, "Action", {7, 60, 166, 26}),
            Radio(IDC_ACKNOWLEDGE, "&Acknowledge", {14, 71, 70, 10},
                  BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP),
            Radio(IDC_SHUNT, "&Shunt", {100, 71, 60, 10}, BS_AUTORADIOBUTTON),
            Static(IDC_STATIC, "&Response", {7, 90, 166, 8}),
            List(IDC_RESPONSE, {7, 100, 166, 32},
                 LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP),
            PushButton(IDOK, "OK", {38, 136, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP),
            PushButton(IDCANCEL, "Cancel", {92, 136, 50, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

CAlarmPopupDlg::CAlarmPopupDlg(ConsoleServices& services, CWnd* pParent)
    : CDialog(Template(), pParent), m_services(services) {
    MapNotify(IDC_RESPONSE, LBN_SELCHANGE, &CAlarmPopupDlg::OnSelchangeResponse);
}

void CAlarmPopupDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_INSTRUCTIONS, m_strInstructions);
}

BOOL CAlarmPopupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_strResponse.clear();
    if (auto* list = GetDlgItem<CListBox>(IDC_RESPONSE)) {
        // Position 0 is always the note.
        list->AddString(kNote);
        if (const CLocatorDoc* doc = m_services.Document()) {
            for (const std::string& response : doc->m_Responses) {
                // Skipped blanks shift the rows, so a row number is no index into m_Responses;
                // OnSelchangeResponse reads the row's text instead.
                if (!response.empty()) {
                    list->AddString(response);
                }
            }
        }
    }
    SetWindowText(kCaptionPrefix + m_strTitle);
    CheckDlgButton(IDC_ACKNOWLEDGE, BST_CHECKED);
    // Here m_bShunt is still the opener's permission: with 0, Shunt is greyed and the checked
    // Acknowledge stays the sole choice.
    if (m_bShunt == 0) {
        if (CWnd* shunt = GetDlgItem(IDC_SHUNT)) {
            shunt->EnableWindow(FALSE);
        }
    }
    // The box stands over the map; live video in a third of the screen stays beside it.
    if (m_services.VideoMode() != DisplayMode::ThirdVideo) {
        m_services.SetVideoMode(DisplayMode::Map);
    }
    return TRUE;
}

void CAlarmPopupDlg::OnSelchangeResponse() {
    UpdateData(TRUE);
    const auto* list = GetDlgItem<CListBox>(IDC_RESPONSE);
    if (!list) {
        return;
    }
    const int selected = list->GetCurSel();
    if (selected > 0) {
        m_strResponse = list->GetText(selected);
        return;
    }
    if (selected < 0) {
        return;
    }
    CMemoDlg memo(this);
    memo.m_strSubject = m_strTitle;
    // The memo is handed the response held so far, be it an earlier note or a prepared line;
    // leaving it without OK keeps that response.
    memo.m_strText = m_strResponse;
    if (memo.DoModal() == IDOK) {
        m_strResponse = memo.m_strMemo;
    }
}

void CAlarmPopupDlg::OnOK() {
    // From here m_bShunt no longer means permission but the choice: 0 for Acknowledge, 1
    // otherwise. A caller that opens the same object again has to set it anew.
    m_bShunt = IsDlgButtonChecked(IDC_ACKNOWLEDGE) == BST_CHECKED ? 0 : 1;
    EndDialog(IDOK);
}
