#pragma once
// The login box of the top bar's login button and of the map view's identity check (template
// 141): one edit asks first for the name (label "Name"), then for the password (label
// "Password"). It ends with IDOK only when a user of the document and that user's password
// were entered, and then gives the name and the user's record; Cancel gives neither.
//
// With the subject "ID Check" the caption becomes "ID Check" and only the logged-in user's
// name is taken. Closing itself after a minute and logging the user out comes with the
// identity check of the view timer.

#include "platform/afx/Dialog.h"

#include <string>

class ConsoleServices;
class CUserSetup;

class CLoginDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 141;
    enum : UINT {
        IDC_ENTRY = 230,
        IDC_LABEL = 1502,
    };
    static constexpr const char* kIdCheck = "ID Check";

    static const DialogTemplate& Template();

    // The users come from the services' document; the identity check asks them for the user
    // logged in.
    explicit CLoginDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // "ID Check" for the identity check; empty for a login.
    std::string m_strSubject;
    std::string m_strName;
    CUserSetup* m_pUser = nullptr;

private:
    ConsoleServices& m_services;
    int m_nStep = 0;
    CUserSetup* m_pCandidate = nullptr;
};
