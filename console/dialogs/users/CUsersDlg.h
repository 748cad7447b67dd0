#pragma once
// The console's users (template 2517), for an administrator who first gives his own password
// again (four tries: the fourth wrong one closes the dialog). Then every user is listed, "user
// name<TAB>full name<TAB>****", and can be added, edited, deleted, given levels and rights
// (one or several at once) or made the source of a copy of rights. The user logged in cannot
// select his own row. Every change is saved to the user file at once and recorded as the
// administrator's activity, and so is each wrong password.

#include "platform/afx/Dialog.h"
#include "platform/afx/GdiObjects.h"

#include <string>
#include <vector>

class ConsoleServices;
class CListBox;

class CUsersDlg : public CDialog {
public:
    static constexpr UINT IDD = 2517;
    enum : UINT {
        IDC_COPY = 1138,
        IDC_SECURITY = 336,
        IDC_DELETE = 217,
        IDC_EDIT = 329,
        IDC_NEW = 328,
        IDC_USERS = 331,
        IDC_USERS_LABEL = 330,
        IDC_PASSWORD = 230,
    };
    // Wrong passwords that are answered; the next one closes the dialog.
    static constexpr int kPasswordTries = 4;
    // Rows one button works on, at most.
    static constexpr int kMaxSelected = 128;
    // The command that opens the dialog, for a user with the privilege "Users".
    static constexpr UINT kCommand = 33023;
    static constexpr const char* kRight = "Users";

    static const DialogTemplate& Template();

    explicit CUsersDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    void OnNewUser();
    void OnSelChangeUsers();
    void OnDeleteUsers();
    void OnEditUser();
    void OnSecurityLevel();
    void OnCopyPrivileges();

    // Whether the password was given and the list is open.
    bool IsUnlocked() const { return m_bUnlocked; }

private:
    CListBox* Users() const;
    std::vector<int> SelectedRows() const;
    void AddRow(const std::string& userName, const std::string& fullName);
    // Deselects every row and disables the buttons that need a selection.
    void ClearSelection();
    void EnableSelectionButtons(bool enable);
    void SaveUserFile();

    ConsoleServices& m_services;
    int m_nWrongPasswords = 0;
    bool m_bUnlocked = false;
    CFont m_Font;
    // The full name of each row, in list order: the key every button finds its record by.
    std::vector<std::string> m_Keys;
};

// The Users command: the dialog for a user holding "Users"; the result is not used.
int RunUsersDialog(ConsoleServices& services, CWnd* parent);
