#include "console/dialogs/login/CLoginDlg.h"

#include "console/app/ConsoleServices.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/Edit.h"
#include "platform/afx/Prompts.h"

const DialogTemplate& CLoginDlg::Template() {
    static const DialogTemplate kTemplate{
        .id = kTemplateId,
        .caption = "Login",
        .cx = 120,
        .cy = 46,
        .controls = {
            Static(IDC_LABEL, "Name", {6, 6, 50, 9}),
            Edit(IDC_ENTRY, {6, 17, 60, 12}, ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP),
            PushButton(IDOK, "OK", {72, 6, 42, 14}, BS_DEFPUSHBUTTON),
            PushButton(IDCANCEL, "Cancel", {72, 24, 42, 14}),
        }};
    return kTemplate;
}

CLoginDlg::CLoginDlg(ConsoleServices& services, CWnd* pParent)
    : CDialog(Template(), pParent), m_services(services) {}

BOOL CLoginDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (m_strSubject == kIdCheck) {
        SetWindowText(kIdCheck);
    }
    m_nStep = 0;
    return TRUE;
}

void CLoginDlg::OnOK() {
    const CLocatorDoc* doc = m_services.Document();
    const std::string entry = GetDlgItemText(IDC_ENTRY);
    SetDlgItemText(IDC_ENTRY, "");
    if (m_nStep == 0) {
        m_pCandidate = doc ? doc->FindUser(entry) : nullptr;
        const bool idCheck = m_strSubject == kIdCheck;
        if (!m_pCandidate || (idCheck && m_pCandidate != m_services.CurrentUser())) {
            m_pCandidate = nullptr;
            AfxMessageBox("No Such Name Registered");
            return;
        }
        m_nStep = 1;
        SetDlgItemText(IDC_LABEL, "Password");
        return;
    }
    if (m_pCandidate && m_pCandidate->CheckPassword(entry)) {
        m_strName = m_pCandidate->m_String1;
        m_pUser = m_pCandidate;
        EndDialog(IDOK);
        return;
    }
    m_nStep = 0;
    m_pCandidate = nullptr;
    SetDlgItemText(IDC_LABEL, "Name");
}
