#include "console/dialogs/login/CLoginBox.h"

#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/services/LoginBrake.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/DataExchange.h"
#include "platform/afx/Edit.h"
#include "platform/afx/Prompts.h"
#include "platform/base/Format.h"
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
    // A box closed during a wait and opened again waits what is left.
    if (m_services.LoginFailures().WaitLeftMs(m_services.ConsoleClock().TickCountMs()) > 0) {
        StartWaiting();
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

void CLoginBox::RecordFailure(const char* why, const std::string& name) {
    // The name as typed, but on one line and with its fields apart: the event list and the
    // activity log are read line by line, fields by tabs.
    std::string shown = name;
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '?';
        }
    }
    m_services.AddLoginFailure(
        mor::Format("%s Failed\t%s\t%s", IsIdCheck() ? kIdCheck : "Login", why, shown.c_str()));
}

void CLoginBox::BrakeAfterFailure() {
    const uint32_t nowMs = m_services.ConsoleClock().TickCountMs();
    if (m_services.LoginFailures().Failed(nowMs) > 0) {
        StartWaiting();
    }
}

void CLoginBox::StartWaiting() {
    m_bWaiting = true;
    if (CWnd* entry = GetDlgItem(IDC_ENTRY)) {
        entry->EnableWindow(FALSE);
    }
    if (SetTimer(kBrakeTimer, kBrakeTickMs) == 0) {
        // Without the timer the edit stays open; entries are still refused until the wait
        // is over.
        if (CWnd* entry = GetDlgItem(IDC_ENTRY)) {
            entry->EnableWindow(TRUE);
        }
    }
    UpdateWait();
}

bool CLoginBox::UpdateWait() {
    const uint32_t leftMs =
        m_services.LoginFailures().WaitLeftMs(m_services.ConsoleClock().TickCountMs());
    if (leftMs > 0) {
        // The whole seconds left, rounded up: "Wait 1 s" until the end.
        SetDlgItemText(m_nLabelId, mor::Format("Wait %u s", unsigned((leftMs + 999) / 1000)));
        return false;
    }
    KillTimer(kBrakeTimer);
    m_bWaiting = false;
    SetDlgItemText(m_nLabelId, m_nStep == 0 ? "Name" : "Password");
    if (CWnd* entry = GetDlgItem(IDC_ENTRY)) {
        entry->EnableWindow(TRUE);
        entry->SetFocus();
    }
    return true;
}

void CLoginBox::OnOK() {
    if (IsModalEnded() || !UpdateData(TRUE)) {
        return;
    }
    const std::string entry = std::move(m_strEntry);
    m_strEntry.clear();
    SetDlgItemText(IDC_ENTRY, "");
    if (m_bWaiting && !UpdateWait()) {
        return; // nothing is taken while the box waits
    }
    if (m_nStep == 0) {
        m_pNamed = FindNamed(entry);
        if (!m_pNamed) {
            RecordFailure("No Such Name Registered", entry);
            AfxMessageBox("No Such Name Registered");
            // The wait starts once the operator has read the message.
            BrakeAfterFailure();
            return;
        }
        m_nStep = 1;
        SetDlgItemText(m_nLabelId, "Password");
        return;
    }
    if (m_pNamed && m_pNamed->CheckPassword(entry)) {
        KillTimer(kCheckTimer);
        m_services.LoginFailures().Succeeded();
        m_strName = m_pNamed->m_String1;
        m_pUser = m_pNamed;
        EndDialog(IDOK);
        return;
    }
    RecordFailure("Wrong Password", m_pNamed ? m_pNamed->m_String1 : std::string());
    AskForName();
    BrakeAfterFailure();
}

void CLoginBox::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kBrakeTimer) {
        if (m_bWaiting) {
            UpdateWait();
        }
        return;
    }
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
