#include "console/dialogs/login/CLoginBox.h"

#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/DataExchange.h"
#include "platform/afx/Edit.h"
#include "platform/afx/Prompts.h"
#include "platform/win/Clock.h"

CLoginBox::CLoginBox(const DialogTemplate& dialogTemplate, UINT labelId, ConsoleServices& services,
                     CWnd* pParent)
    : CDialog(dialogTemplate, pParent), m_nLabelId(labelId), m_services(services) {}

int CLoginBox::DoModal() {
    m_strName.clear();
    m_pUser = nullptr;
    const int result = CDialog::DoModal();
    if (IsIdCheck() && result != IDOK) {
        // Whoever cannot prove to be the user logged in is not left at the console.
        m_services.LogOut();
    }
    return result;
}

BOOL CLoginBox::OnInitDialog() {
    CDialog::OnInitDialog();
    if (auto* entry = GetDlgItem<CEdit>(IDC_ENTRY)) {
        entry->SetPasswordChar(static_cast<char>(0x8D));
    }
    m_nStep = 0;
    m_pNamed = nullptr;
    if (IsIdCheck()) {
        SetWindowText(kIdCheck);
        m_checkStartMs = m_services.ConsoleClock().TickCountMs();
        if (!StartCheckTimer()) {
            // Without the timer nobody would ever be asked to answer in time.
            EndDialog(IDCANCEL);
            return FALSE;
        }
    }
    if (CWnd* entry = GetDlgItem(IDC_ENTRY)) {
        entry->SetFocus();
    }
    return FALSE;
}

bool CLoginBox::StartCheckTimer() {
    return SetTimer(kCheckTimer, kCheckTickMs) != 0;
}

void CLoginBox::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_ENTRY, m_strEntry);
    DDV_MaxChars(pDX, m_strEntry, kMaxEntry);
}

CUserSetup* CLoginBox::FindNamed(const std::string& name) const {
    if (IsIdCheck()) {
        // Only the user logged in passes, not another with a name of the document.
        CUserSetup* current = m_services.CurrentUser();
        return current && current->m_String1 == name ? current : nullptr;
    }
    const CLocatorDoc* doc = m_services.Document();
    return doc ? doc->FindUser(name) : nullptr;
}

void CLoginBox::AskForName() {
    m_nStep = 0;
    m_pNamed = nullptr;
    SetDlgItemText(m_nLabelId, "Name");
}

void CLoginBox::OnOK() {
    if (IsModalEnded() || !UpdateData(TRUE)) {
        return;
    }
    const std::string entry = std::move(m_strEntry);
    m_strEntry.clear();
    SetDlgItemText(IDC_ENTRY, "");
    if (m_nStep == 0) {
        m_pNamed = FindNamed(entry);
        if (!m_pNamed) {
            AfxMessageBox("No Such Name Registered");
            return;
        }
        m_nStep = 1;
        SetDlgItemText(m_nLabelId, "Password");
        return;
    }
    if (m_pNamed && m_pNamed->CheckPassword(entry)) {
        KillTimer(kCheckTimer);
        m_strName = m_pNamed->m_String1;
        m_pUser = m_pNamed;
        EndDialog(IDOK);
        return;
    }
    AskForName();
}

void CLoginBox::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kCheckTimer || !IsIdCheck()) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    // By the tick count: a clock set back while the box is up gives no extra time.
    const uint32_t elapsedMs = m_services.ConsoleClock().TickCountMs() - m_checkStartMs;
    if (elapsedMs >= kCheckTimeMs && !IsModalEnded()) {
        KillTimer(kCheckTimer);
        EndDialog(IDCANCEL);
    }
}
