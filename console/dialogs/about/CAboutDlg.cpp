/*
 * Lays out the box as a static over an OK button; m_strText has to be filled before the dialog
 * opens, since the data exchange copies it into the static at the start.
 */
#include "console/dialogs/about/CAboutDlg.h"

#include "platform/afx/DataExchange.h"

namespace {

const DialogTemplate kTemplate{
    .id = CAboutDlg::IDD,
    .caption = "Korvane Info",
    .cx = 250,
    .cy = 190,
    .controls = {
        Static(CAboutDlg::IDC_ABOUT_TEXT, "", {10, 10, 230, 150}, SS_LEFT),
        PushButton(IDOK, "OK", {100, 168, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
    }};

} // namespace

CAboutDlg::CAboutDlg(CWnd* pParent) : CDialog(kTemplate, pParent) {}

void CAboutDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ABOUT_TEXT, m_strText);
}
