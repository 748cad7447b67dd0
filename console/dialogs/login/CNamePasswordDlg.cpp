#include "console/dialogs/login/CNamePasswordDlg.h"

#include "console/app/ConsoleServices.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/DataExchange.h"
#include "platform/afx/DisplayInfo.h"
#include "platform/afx/Edit.h"
#include "platform/afx/Prompts.h"

const DialogTemplate& CNamePasswordDlg::Template() {
    static const DialogTemplate kTemplate{
        .id = kTemplateId,
        .caption = "",
        .x = 288,
        .y = 238,
        .cx = 45,
        .cy = 25,
        .controls =
            {
                Static(IDC_LABEL, "Name", {2, 1, 41, 9}),
                Edit(IDC_ENTRY, {2, 11, 41, 12}, ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP),
                PushButton(IDOK, "OK", {0, 0, 1, 1}, BS_DEFPUSHBUTTON).Hidden(),
                PushButton(IDCANCEL, "Cancel", {0, 0, 1, 1}).Hidden(),
            },
        // Without a caption, at its place on the screen: over the title picture at start-up.
        .style = WS_POPUP | DS_ABSALIGN};
    return kTemplate;
}

CNamePasswordDlg::CNamePasswordDlg(ConsoleServices& services, CWnd* pParent)
    : CDialog(Template(), pParent), m_services(services) {}

BOOL CNamePasswordDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (GetSystemMetrics(SM_CYSCREEN) != 480) {
        CRect rect;
        GetWindowRect(&rect);
        MoveWindow(rect.left + 220, rect.top + 119, rect.Width(), rect.Height());
    }
    if (auto* entry = GetDlgItem<CEdit>(IDC_ENTRY)) {
        entry->SetPasswordChar(static_cast<char>(0x8D));
        entry->LimitText(kMaxEntry);
    }
    m_nStep = 0;
    return TRUE;
}

void CNamePasswordDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_ENTRY, m_strEntry);
    DDV_MaxChars(pDX, m_strEntry, kMaxEntry);
}

void CNamePasswordDlg::Restart() {
    m_nStep = 0;
    SetDlgItemText(IDC_LABEL, "Name");
    SetDlgItemText(IDC_ENTRY, "");
}

void CNamePasswordDlg::OnOK() {
    if (!UpdateData(TRUE)) {
        return;
    }
    if (m_nStep == 0) {
        const CLocatorDoc* doc = m_services.Document();
        if (CUserSetup* user = doc ? doc->FindUser(m_strEntry) : nullptr) {
            m_nStep = 1;
            m_strName = user->m_String1;
            m_pUser = user;
            SetDlgItemText(IDC_ENTRY, "");
            SetDlgItemText(IDC_LABEL, "Password");
            return;
        }
        AfxMessageBox("No Such Name Registered");
        SetDlgItemText(IDC_ENTRY, "");
        return;
    }
    if (m_pUser && m_pUser->CheckPassword(m_strEntry)) {
        EndDialog(IDOK);
        return;
    }
    // A wrong password starts again at the name, without a message.
    m_pUser = nullptr;
    m_strName.clear();
    Restart();
}
