/*
 * Runs the user list behind a password gate: a correct password in OnOK reveals the list and
 * enables New, and a selection enables the other buttons. Row n of the list and m_Keys[n] belong
 * to the same user, so code that adds or removes one must do the same to the other. Handlers turn
 * the selection into row numbers with SelectedRows, look the record up in the document by its key,
 * and end by clearing the selection where rows or rights may have changed. Deletions and security
 * levels are written by SaveUserFile here, after the change to the collection has ended.
 */
#include "console/dialogs/users/CUsersDlg.h"

#include "console/dialogs/common/ColumnHeadings.h"
#include "console/dialogs/common/PrivilegedDialog.h"
#include "console/dialogs/users/CEditUserDlg.h"
#include "console/dialogs/users/CGrantPrivilegesDlg.h"
#include "console/dialogs/users/CNewUserDlg.h"
#include "console/dialogs/users/CSecurityLevelDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CUserSetup.h"
#include "console/site/PrivilegeNames.h"
#include "platform/afx/Edit.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/Prompts.h"
#include "platform/afx/Static.h"

#include <algorithm>
#include <array>
#include <vector>

// The list and its heading start hidden and the action buttons start disabled, so nothing but the
// password box and OK can be used before OnOK unlocks the rest. The list has no LBS_SORT style: a
// sorted list would insert rows out of step with m_Keys.
const DialogTemplate& CUsersDlg::Template() {
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Users",
        .cx = 300,
        .cy = 196,
        .controls = {
            Static(static_cast<UINT>(-1), "Password", {8, 10, 40, 10}),
            Edit(IDC_PASSWORD, {50, 8, 80, 12},
                 ES_AUTOHSCROLL | ES_PASSWORD | WS_BORDER | WS_TABSTOP),
            Static(IDC_USERS_LABEL, "User Name        Full Name", {8, 28, 200, 10}).Hidden(),
            List(IDC_USERS, {8, 40, 220, 148},
                 LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER |
                     WS_TABSTOP)
                .Hidden(),
            PushButton(IDOK, "OK", {236, 8, 58, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDC_NEW, "New", {236, 40, 58, 14}, WS_TABSTOP | WS_DISABLED),
            PushButton(IDC_EDIT, "Edit", {236, 58, 58, 14}, WS_TABSTOP | WS_DISABLED),
            PushButton(IDC_DELETE, "Delete", {236, 76, 58, 14}, WS_TABSTOP | WS_DISABLED),
            PushButton(IDC_SECURITY, "Security Level", {236, 94, 58, 14}, WS_TABSTOP | WS_DISABLED),
            PushButton(IDC_COPY, "Copy Privileges", {236, 112, 58, 14}, WS_TABSTOP | WS_DISABLED),
        }};
    return kTemplate;
}

CUsersDlg::CUsersDlg(ConsoleServices& services, CWnd* pParent)
    : CDialog(Template(), pParent), m_services(services) {
    MapCommand(IDC_NEW, &CUsersDlg::OnNewUser);
    MapNotify(IDC_USERS, LBN_SELCHANGE, &CUsersDlg::OnSelChangeUsers);
    MapCommand(IDC_DELETE, &CUsersDlg::OnDeleteUsers);
    MapCommand(IDC_EDIT, &CUsersDlg::OnEditUser);
    MapCommand(IDC_SECURITY, &CUsersDlg::OnSecurityLevel);
    MapCommand(IDC_COPY, &CUsersDlg::OnCopyPrivileges);
}

CListBox* CUsersDlg::Users() const {
    return GetDlgItem<CListBox>(IDC_USERS);
}

BOOL CUsersDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    BeginWaitCursor();
    m_nWrongPasswords = 0;
    m_bUnlocked = false;
    if (auto* password = GetDlgItem<CEdit>(IDC_PASSWORD)) {
        password->SetPasswordChar('*');
    }
    // Emptied before the rows are filled in, since AddRow only appends and a leftover key would
    // shift every later row onto the wrong user.
    m_Keys.clear();
    if (CListBox* list = Users()) {
        const std::vector<int> stops{55, 180};
        list->SetTabStops(static_cast<int>(stops.size()), stops.data());
        if (auto* heads = GetDlgItem<CStatic>(IDC_USERS_LABEL)) {
            HeadColumns(*heads, 1, stops);
        }
        m_Font.CreateFont(-11, 0, 0, 0, 400, FALSE, FALSE, 0, 0, 0, 0, 0, 0x26, "Arial");
        list->SetFont(&m_Font);
        if (const CLocatorDoc* doc = m_services.Document()) {
            for (const auto& [fullName, object] : doc->m_Users) {
                // Objects of another type are passed over and get neither row nor key. The map's
                // key is the full name, which is what m_Keys holds.
                if (const auto* user = dynamic_cast<const CUserSetup*>(object)) {
                    AddRow(user->m_String1, fullName);
                }
            }
        }
    }
    GotoDlgCtrl(GetDlgItem(IDC_PASSWORD));
    EndWaitCursor();
    // FALSE tells the dialog manager that the focus has already been placed; TRUE would let it
    // move the focus to its own choice of control.
    return FALSE;
}

// Appends to both the list and m_Keys, which keeps the indexes equal. The four stars are fixed
// text and say nothing about the length of a password.
void CUsersDlg::AddRow(const std::string& userName, const std::string& fullName) {
    if (CListBox* list = Users()) {
        list->AddString(userName + "\t" + fullName + "\t****");
        m_Keys.push_back(fullName);
    }
}

// Enter and a click on OK both arrive here, and the focus tells them apart: in the password box
// the text is checked, on the OK button the dialog closes, and anywhere else nothing happens.
void CUsersDlg::OnOK() {
    const CWnd* focus = GetFocus();
    if (focus && focus == GetDlgItem(IDC_PASSWORD)) {
        const std::string entered = GetDlgItemText(IDC_PASSWORD);
        const CUserSetup* current = m_services.CurrentUser();
        if (current && current->CheckPassword(entered)) {
            m_bUnlocked = true;
            SetDlgItemText(IDC_PASSWORD, "");
            GetDlgItem(IDC_USERS)->ShowWindow(SW_SHOWNA);
            GetDlgItem(IDC_USERS_LABEL)->ShowWindow(SW_SHOWNA);
            GetDlgItem(IDC_NEW)->EnableWindow(TRUE);
            // The list must be visible by now, because the focus moves on to the next control that
            // can take it.
            NextDlgCtrl();
            return;
        }
        ++m_nWrongPasswords;
        m_services.AddActivity("Wrong Password\tUsers", 0);
        // The count is raised first: wrong entries 1 to 3 give the message and an empty box, while
        // the fourth makes 4 < 4 false and falls through to closing with IDCANCEL.
        if (m_nWrongPasswords < kPasswordTries) {
            AfxMessageBox("Please, Enter Proper Password");
            SetDlgItemText(IDC_PASSWORD, "");
            return;
        }
        EndDialog(IDCANCEL);
        return;
    }
    if (focus && focus == GetDlgItem(IDOK)) {
        EndDialog(IDOK);
    }
}

// Returns the selected rows in ascending order, at most kMaxSelected of them. The clamp turns the
// list box's error result of -1 into an empty selection, and callers that delete rows rely on the
// order to walk from the last one back.
std::vector<int> CUsersDlg::SelectedRows() const {
    std::array<int, kMaxSelected> rows{};
    const CListBox* list = Users();
    const int count = list ? list->GetSelItems(kMaxSelected, rows.data()) : 0;
    std::vector<int> selected(rows.begin(), rows.begin() + std::clamp(count, 0, kMaxSelected));
    std::sort(selected.begin(), selected.end());
    // Rows beyond the keys (none should be) are nobody's.
    std::erase_if(selected,
                  [this](int row) { return row < 0 || row >= static_cast<int>(m_Keys.size()); });
    return selected;
}

void CUsersDlg::EnableSelectionButtons(bool enable) {
    for (UINT id : {IDC_EDIT, IDC_DELETE, IDC_SECURITY, IDC_COPY}) {
        if (CWnd* button = GetDlgItem(static_cast<int>(id))) {
            button->EnableWindow(enable);
        }
    }
}

// Deselecting from code sends no LBN_SELCHANGE, so OnSelChangeUsers does not run and the buttons
// have to be disabled here.
void CUsersDlg::ClearSelection() {
    if (CListBox* list = Users()) {
        for (int row = 0; row < list->GetCount(); ++row) {
            list->SetSel(row, FALSE);
        }
    }
    EnableSelectionButtons(false);
}

void CUsersDlg::OnSelChangeUsers() {
    CListBox* list = Users();
    if (!list || !m_bUnlocked) {
        return;
    }
    // The row of the user logged in is found by its full name, exactly: another user of the
    // same login name keeps his own row.
    if (const CUserSetup* current = m_services.CurrentUser()) {
        for (size_t row = 0; row < m_Keys.size(); ++row) {
            // GetSel gives a positive value only for a selected row; 0 means unselected and -1 an
            // error. In a range over rows 2 to 5 with the current user at 4, just row 4 is dropped
            // and the others stay selected.
            if (m_Keys[row] == current->m_String2 && list->GetSel(static_cast<int>(row)) > 0) {
                AfxMessageBox("Current User Cannot Be Selected");
                list->SetSel(static_cast<int>(row), FALSE);
            }
        }
    }
    if (list->GetSelCount() > 0) {
        EnableSelectionButtons(true);
    } else {
        EnableSelectionButtons(false);
        // With the focus on OK, the next Enter closes the dialog through OnOK.
        GotoDlgCtrl(GetDlgItem(IDOK));
    }
}

// The save mode is a field of the document, so it is set just for this call and put back to
// SaveAll; otherwise later saves of the document would keep the users-only mode.
void CUsersDlg::SaveUserFile() {
    if (CLocatorDoc* doc = m_services.Document()) {
        doc->m_nSaveMode = CLocatorDoc::SaveUsersInto;
        doc->OnSaveDocument(doc->m_strUserFile);
        doc->m_nSaveMode = CLocatorDoc::SaveAll;
    }
}

// Only the row is added here, from the names the dialog still holds after it closes.
void CUsersDlg::OnNewUser() {
    CNewUserDlg dialog(m_services, this);
    if (dialog.DoModal() == IDOK) {
        AddRow(dialog.m_strUserName, dialog.m_strFullName);
    }
    ClearSelection();
}

void CUsersDlg::OnEditUser() {
    const std::vector<int> rows = SelectedRows();
    if (rows.size() != 1) {
        AfxMessageBox("Please, Select Single User");
        return;
    }
    const int row = rows.front();
    CEditUserDlg dialog(m_services, this);
    dialog.m_strKey = m_Keys[static_cast<size_t>(row)];
    dialog.m_nRow = row;
    if (dialog.DoModal() == IDOK) {
        // The full name may have changed, and with it the key, so the old row and key go and a new
        // pair is appended. Editing row 1 of four rows puts that user at row 3.
        Users()->DeleteString(static_cast<UINT>(row));
        m_Keys.erase(m_Keys.begin() + row);
        AddRow(dialog.m_strUserName, dialog.m_strFullName);
    }
    ClearSelection();
}

// Works in two passes over the same rows: the first removes records from the document, the second
// removes rows and keys. The keys have to survive the first pass, which finds each record by them.
void CUsersDlg::OnDeleteUsers() {
    if (AfxMessageBox("Selected Users Will Be Deleted", MB_YESNO) != IDYES) {
        return;
    }
    CLocatorDoc* doc = m_services.Document();
    const CUserSetup* current = m_services.CurrentUser();
    const std::vector<int> rows = SelectedRows();
    if (doc) {
        CLocatorDoc::CollectionChange change(*doc);
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            const std::string key = m_Keys[static_cast<size_t>(*row)];
            CObject* object = doc->m_Users.Get(key);
            auto* user = dynamic_cast<CUserSetup*>(object);
            // Never the user logged in, whatever the list holds.
            if (!user || user == current) {
                continue;
            }
            // The entry leaves the map before the object is deleted, so the map never holds a
            // pointer to a freed record.
            doc->m_Users.RemoveKey(key);
            delete user;
            m_services.AddActivity("User Deleted\t" + key, 0);
        }
    }
    // Goes from the last row back, because each deletion shifts the rows after it. With rows 2 and
    // 5 chosen, removing 2 first would leave the other user at 4 and the index 5 pointing at
    // someone else.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        Users()->DeleteString(static_cast<UINT>(*row));
        m_Keys.erase(m_Keys.begin() + *row);
    }
    EnableSelectionButtons(false);
    NextDlgCtrl();
    SaveUserFile();
    ClearSelection();
}

void CUsersDlg::OnSecurityLevel() {
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        AfxMessageBox("Please, Select User(s)");
        return;
    }
    CSecurityLevelDlg dialog(m_services, SecurityOpener::UsersDialog, this);
    // A single user's key is handed to the dialog, and the caption takes the user name from the
    // row text up to the first tab. For several users no key is set and the caption gives their
    // number.
    dialog.m_nSelectedUsers = static_cast<int>(rows.size());
    if (rows.size() == 1) {
        const std::string& key = m_Keys[static_cast<size_t>(rows.front())];
        dialog.m_strUserKey = key;
        const std::string text = Users()->GetText(rows.front());
        dialog.m_strCaption = "Selected User:  " + text.substr(0, text.find('\t')) + "  " + key;
    } else {
        dialog.m_strCaption = std::to_string(rows.size()) + " Users Are Selected";
    }
    CLocatorDoc* doc = m_services.Document();
    if (dialog.DoModal() == IDOK && doc) {
        {
            // This block ends the collection change before SaveUserFile runs below it.
            CLocatorDoc::CollectionChange change(*doc);
            for (int row : rows) {
                const std::string& key = m_Keys[static_cast<size_t>(row)];
                auto* user = dynamic_cast<CUserSetup*>(doc->m_Users.Get(key));
                if (!user) {
                    continue;
                }
                // The dialog's levels count from 0 and the record's from 1: choice 0 is stored as
                // 1, and -1 is stored as 0.
                user->m_Word1 = static_cast<uint16_t>(std::max(dialog.m_nSecurityLevel + 1, 0));
                user->m_Word2 = static_cast<uint16_t>(std::max(dialog.m_nShuntLevel + 1, 0));
                user->m_Cameras.RemoveAll();
                for (const auto& [camera, value] : dialog.m_CameraRights) {
                    user->m_Cameras.SetAt(camera, camera);
                }
                // Cameras, monitors and maps are replaced outright, but here just the names in
                // PrivilegeNames are set or removed, so any other entry in m_Rights is kept.
                for (const char* name : PrivilegeNames) {
                    if (dialog.m_PrivilegeRights.Contains(name)) {
                        user->m_Rights.SetAt(name, name);
                    } else {
                        user->m_Rights.RemoveKey(name);
                    }
                }
                user->m_Monitors.RemoveAll();
                for (const auto& [monitor, value] : dialog.m_MonitorRights) {
                    user->m_Monitors.SetAt(monitor, monitor);
                }
                user->m_Maps.RemoveAll();
                for (const auto& [map, value] : dialog.m_MapRights) {
                    user->m_Maps.SetAt(map, map);
                }
                m_services.AddActivity("Security Level Set\t" + key, 0);
            }
        }
        SaveUserFile();
    }
    ClearSelection();
}

// Takes exactly one source user: two or more give a message, none returns silently. The selection
// is left as it was.
void CUsersDlg::OnCopyPrivileges() {
    const std::vector<int> rows = SelectedRows();
    if (rows.size() >= 2) {
        AfxMessageBox("To Copy Privileges Select A Single User");
        return;
    }
    if (rows.empty()) {
        return;
    }
    CGrantPrivilegesDlg dialog(m_services, this);
    dialog.m_strFromUser = m_Keys[static_cast<size_t>(rows.front())];
    if (dialog.DoModal() == IDOK) {
        m_services.AddActivity("Privileges Copied\t" + dialog.m_strFromUser, 0);
    }
}

int RunUsersDialog(ConsoleServices& services, CWnd* parent) {
    return RunPrivilegedDialog<CUsersDlg>(services, parent);
}
