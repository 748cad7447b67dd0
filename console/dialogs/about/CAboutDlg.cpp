#include "console/dialogs/about/CAboutDlg.h"

#include "platform/afx/DataExchange.h"

namespace {

const DialogTemplate kTemplate{.id = CAboutDlg::IDD,
                               .caption = "Korvane Info",
                               .cx = 250,
                               .cy = 190,
                               .controls = {
                                   {.id = CAboutDlg::IDC_ABOUT_TEXT,
                                    .kind = ControlKind::Static,
                                    .x = 10,
                                    .y = 10,
                                    .cx = 230,
                                    .cy = 150,
                                    .style = SS_LEFT},
                                   {.id = IDOK,
                                    .kind = ControlKind::PushButton,
                                    .text = "OK",
                                    .x = 100,
                                    .y = 168,
                                    .cx = 50,
                                    .cy = 14,
                                    .style = BS_DEFPUSHBUTTON | WS_TABSTOP},
                               }};

} // namespace

CAboutDlg::CAboutDlg(CWnd* pParent) : CDialog(kTemplate, pParent) {}

void CAboutDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ABOUT_TEXT, m_strText);
}
