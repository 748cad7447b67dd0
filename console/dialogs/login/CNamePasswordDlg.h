#pragma once
// The console's login box (template 1146): one edit that first asks for the user name and then,
// in the same edit, for the password. It ends with IDOK only after a registered name and that
// user's password; m_strName and m_pUser then name the user. Escape cancels.
//
// Passwords are compared as the user file holds them.

#include "platform/afx/Dialog.h"

#include <string>

class CLocatorDoc;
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

    // The users come from `doc` (the open document when null).
    explicit CNamePasswordDlg(CLocatorDoc* doc = nullptr, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

    std::string m_strEntry;
    int m_nStep = 0;
    std::string m_strName;
    std::string m_strPassword;
    CUserSetup* m_pUser = nullptr;

private:
    void Restart();

    CLocatorDoc* m_pDoc;
};
