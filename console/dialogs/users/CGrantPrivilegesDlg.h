#pragma once
// Gives other users the levels and rights of one user (template 2535). The users dialog sets
// m_strFromUser to the full name of the user whose rights are given and runs it modally; the
// list shows every other user but the one logged in, "name<TAB>full name", and OK (enabled
// once a line is selected) asks, grants to the selected users and saves the user file.

#include "platform/afx/Dialog.h"
#include "platform/afx/GdiObjects.h"

#include <string>
#include <vector>

class ConsoleServices;
class CUserSetup;

class CGrantPrivilegesDlg : public CDialog {
public:
    static constexpr UINT IDD = 2535;
    enum : UINT { IDC_USERS = 1140 };
    // Lines granted at one time, at most.
    static constexpr int kMaxSelected = 128;

    static const DialogTemplate& Template();

    // The users, the user logged in and the site's camera and monitor counts come from the
    // services.
    explicit CGrantPrivilegesDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSelchangeUsers();

    // Makes `to`'s levels and rights those of `from`, in place of all `to` held: both levels,
    // the privileges of PrivilegeNames, the site's cameras (0 to cameras - 1) and monitors (1
    // to monitors) that `from` holds, and every map of `from`.
    static void CopyPrivileges(const CUserSetup& from, CUserSetup& to, int cameras, int monitors);

    // The full name of the user whose rights are given.
    std::string m_strFromUser;

private:
    ConsoleServices& m_services;
    CFont m_Font;
    // The full name of each line, in list order.
    std::vector<std::string> m_Keys;
};
