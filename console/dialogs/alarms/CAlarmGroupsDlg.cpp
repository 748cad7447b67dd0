/*
 * Fills a list box with the caller's strings when the dialog opens and offers an OK button to
 * leave. The strings are read through a pointer and not owned, so they have to live until
 * OnInitDialog has run; the kind changes the captions, not the rows.
 */
#include "console/dialogs/alarms/CAlarmGroupsDlg.h"

#include "platform/afx/DataExchange.h"
#include "platform/archive/StringArray.h"

namespace {

const DialogTemplate kTemplate{
    .id = CAlarmGroupsDlg::IDD,
    .caption = "Groups Of Alarms ",
    .cx = 200,
    .cy = 170,
    .controls = {
        Static(CAlarmGroupsDlg::IDC_LIST_TITLE, "List Of Alarms ", {10, 8, 180, 10}),
        List(CAlarmGroupsDlg::IDC_LIST, {10, 20, 180, 120}, WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY),
        PushButton(IDOK, "OK", {75, 148, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
    }};

} // namespace

CAlarmGroupsDlg::CAlarmGroupsDlg(CWnd* pParent) : CDialog(kTemplate, pParent) {}

void CAlarmGroupsDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LIST_TITLE, m_Title);
    DDX_Control(pDX, IDC_LIST, m_List);
}

BOOL CAlarmGroupsDlg::OnInitDialog() {
    // Runs first: its data exchange attaches m_Title and m_List to their controls, which the lines
    // below use.
    CDialog::OnInitDialog();
    if (m_pStrings != nullptr) {
        for (const std::string& line : *m_pStrings) {
            m_List.AddString(line);
        }
    }
    if (m_nListKind == NetworkUsers) {
        SetWindowText("Network Users");
        m_Title.SetWindowText("List Of Users");
    }
    return TRUE;
}
