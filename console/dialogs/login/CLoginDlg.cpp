#include "console/dialogs/login/CLoginDlg.h"

#include "console/app/ConsoleServices.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/Edit.h"
#include "platform/afx/Prompts.h"

const DialogTemplate& CLoginDlg::Template() {
    static const DialogTemplate kTemplate{.id = kTemplateId,
                                          .caption = "Login",
                                          .cx = 120,
                                          .cy = 46,
                                          .controls = {
                                              {.id = IDC_LABEL,
                                               .kind = ControlKind::Static,
                                               .text = "Name",
                                               .x = 6,
                                               .y = 6,
                                               .cx = 50,
                                               .cy = 9},
                                              {.id = IDC_ENTRY,
                                               .kind = ControlKind::Edit,
                                               .text = "",
                                               .x = 6,
                                               .y = 17,
                                               .cx = 60,
                                               .cy = 12,
                                               .style = ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP},
                                              {.id = IDOK,
                                               .kind = ControlKind::PushButton,
                                               .text = "OK",
                                               .x = 72,
                                               .y = 6,
                                               .cx = 42,
                                               .cy = 14,
                                               .style = BS_DEFPUSHBUTTON},
                                              {.id = IDCANCEL,
                                               .kind = ControlKind::PushButton,
                                               .text = "Cancel",
                                               .x = 72,
                                               .y = 24,
                                               .cx = 42,
                                               .cy = 14},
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
