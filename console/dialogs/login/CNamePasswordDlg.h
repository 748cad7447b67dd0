#pragma once
// The console's login box (template 1146): one edit that first asks for the user name and then,
// in the same edit, for the password. It ends with IDOK only after a registered name and that
// user's password; m_strName and m_pUser then name the user. Escape cancels.
//
// The users are the document's (CLocatorDoc::FindUser); the user checks the password
// (CUserSetup::CheckPassword), so the box keeps no copy of it.

#include "platform/afx/Dialog.h"

#include <string>

class ConsoleServices;
class CUserSetup;

class CNamePasswordDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 1146;
    enum : UINT {
        IDC_ENTRY = 230,
        IDC_LABEL = 1502,
    };
    static constexpr int kMaxEntry = 12;

    static const DialogTemplate& Template();

    // The users come from the services' document.
    explicit CNamePasswordDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

    std::string m_strEntry;
    int m_nStep = 0;
    std::string m_strName;
    CUserSetup* m_pUser = nullptr;

private:
    void Restart();

    ConsoleServices& m_services;
};
