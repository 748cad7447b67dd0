#include "console/dialogs/alarms/CAlarmGroupsDlg.h"

#include "platform/afx/DataExchange.h"
#include "platform/archive/StringArray.h"

namespace {

const DialogTemplate kTemplate{.id = CAlarmGroupsDlg::IDD,
                               .caption = "Groups Of Alarms ",
                               .cx = 200,
                               .cy = 170,
                               .controls = {
                                   {.id = CAlarmGroupsDlg::IDC_LIST_TITLE,
                                    .kind = ControlKind::Static,
                                    .text = "List Of Alarms ",
                                    .x = 10,
                                    .y = 8,
                                    .cx = 180,
                                    .cy = 10},
                                   {.id = CAlarmGroupsDlg::IDC_LIST,
                                    .kind = ControlKind::ListBox,
                                    .x = 10,
                                    .y = 20,
                                    .cx = 180,
                                    .cy = 120,
                                    .style = WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY},
                                   {.id = IDOK,
                                    .kind = ControlKind::PushButton,
                                    .text = "OK",
                                    .x = 75,
                                    .y = 148,
                                    .cx = 50,
                                    .cy = 14,
                                    .style = BS_DEFPUSHBUTTON | WS_TABSTOP},
                               }};

} // namespace

CAlarmGroupsDlg::CAlarmGroupsDlg(CWnd* pParent) : CDialog(kTemplate, pParent) {}

void CAlarmGroupsDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LIST_TITLE, m_Title);
    DDX_Control(pDX, IDC_LIST, m_List);
}

BOOL CAlarmGroupsDlg::OnInitDialog() {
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
