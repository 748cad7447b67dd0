/*
 * Supplies the fields, rights lists and checks shared by dialogs that edit one user record. Each
 * edit of a field passes a length check and then asks the derived class, through FieldsComplete
 * and EnableRights, whether the rights part may be used. OnSecurityLevel copies the chosen levels
 * and grants into members, which ShowRights and ShowLevels display, and nothing reaches a record
 * until the derived Save calls StoreInto. Save is expected to call CheckFieldsFilled first,
 * because that is where the names used by CheckNamesFree and StoreInto are set.
 */
#include "console/dialogs/users/CUserRecordDlg.h"

#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CUserSetup.h"
#include "console/site/PrivilegeNames.h"
#include "platform/afx/Edit.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/Prompts.h"
#include "platform/base/Format.h"

#include <algorithm>

// Carries over the keys only and stores each key as its own value, so a privilege's index from the
// security dialog becomes its name here. The two maps must be different objects, since the target
// is emptied before the source is read.
void CopyGrants(const CGrantMap& from, CGrantMap& to) {
    to.RemoveAll();
    for (const auto& [key, value] : from) {
        to.SetAt(key, key);
    }
}

CUserRecordDlg::CUserRecordDlg(const DialogTemplate& dialogTemplate, const FieldIds& ids,
                               ConsoleServices& services, CWnd* pParent)
    : CDialog(dialogTemplate, pParent), m_services(services), m_ids(ids) {
    // EN_UPDATE arrives before the changed text is drawn, so refused characters are removed before
    // they show.
    MapNotify(ids.userName, EN_UPDATE, &CUserRecordDlg::OnUpdateUserName);
    MapNotify(ids.fullName, EN_UPDATE, &CUserRecordDlg::OnUpdateFullName);
    MapNotify(ids.password, EN_UPDATE, &CUserRecordDlg::OnUpdatePassword);
    MapCommand(IDC_SECURITY, &CUserRecordDlg::OnSecurityLevel);
    for (UINT id : {IDC_PRIVILEGES, IDC_CAMERAS, IDC_MONITORS, IDC_MAPS}) {
        MapCommandFn(id, LBN_SELCHANGE, [this, id] { OnSelchangeRights(id); });
    }
}

// Derived dialogs call this first and then set their own starting state.
BOOL CUserRecordDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_Font.CreateFont(-11, 0, 0, 0, 400, FALSE, FALSE, 0, 0, 0, 0, 0, 0x26, "Arial");
    for (UINT id : {m_ids.userName, m_ids.fullName, m_ids.password, UINT(IDC_PRIVILEGES),
                    UINT(IDC_CAMERAS), UINT(IDC_MONITORS), UINT(IDC_MAPS)}) {
        if (CWnd* control = GetDlgItem(static_cast<int>(id))) {
            control->SetFont(&m_Font);
        }
    }
    if (auto* cameras = GetDlgItem<CListBox>(IDC_CAMERAS)) {
        cameras->SetTabStops(10);
    }
    if (auto* password = GetDlgItem<CEdit>(static_cast<int>(m_ids.password))) {
        password->SetPasswordChar('*');
    }
    GotoDlgCtrl(GetDlgItem(static_cast<int>(m_ids.userName)));
    // FALSE tells the framework that the focus was set here; TRUE would move it to the first
    // control in tab order.
    return FALSE;
}

// Returns true when the text was refused. With a limit of 8, eight characters pass and a ninth
// clears the whole field, not just the extra character.
bool CUserRecordDlg::RefuseLongText(UINT id, size_t limit, const char* message) {
    if (Field(id).size() <= limit) {
        return false;
    }
    MessageBeep(MB_ICONEXCLAMATION);
    AfxMessageBox(message);
    if (CWnd* security = GetDlgItem(IDC_SECURITY)) {
        security->EnableWindow(FALSE);
    }
    // Clearing the field triggers its update handler again, now with empty text, which passes the
    // limit and lets EnableRights see the incomplete fields.
    SetDlgItemText(static_cast<int>(id), "");
    return true;
}

void CUserRecordDlg::OnUpdateUserName() {
    if (RefuseLongText(m_ids.userName, kMaxUserName, "Only 8 Characters Allowed")) {
        return;
    }
    std::string text = Field(m_ids.userName);
    // Only the letters A to Z in either case are kept; digits, spaces and punctuation count as
    // wrong.
    const auto notLetter = std::find_if(text.begin(), text.end(), [](char c) {
        return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    });
    if (notLetter != text.end()) {
        // Setting the text again runs this check again, until only letters are left.
        text.erase(notLetter);
        // One character goes per pass: "a1b2" becomes "ab2", and the nested pass makes it "ab".
        // The return leaves EnableRights to the last pass, which sees clean text.
        SetDlgItemText(static_cast<int>(m_ids.userName), text);
        return;
    }
    EnableRights(FieldsComplete());
}

void CUserRecordDlg::OnUpdateFullName() {
    if (RefuseLongText(m_ids.fullName, kMaxFullName, "Only 30 Characters Allowed")) {
        return;
    }
    EnableRights(FieldsComplete());
}

void CUserRecordDlg::OnUpdatePassword() {
    if (RefuseLongText(m_ids.password, kMaxPassword, "Only 12 Characters Allowed")) {
        return;
    }
    EnableRights(FieldsComplete());
}

void CUserRecordDlg::OnSelchangeRights(UINT id) {
    // The lists only show: the rights change through the security level dialog.
    if (auto* list = GetDlgItem<CListBox>(static_cast<int>(id))) {
        for (int row = 0; row < list->GetCount(); ++row) {
            list->SetSel(row, FALSE);
        }
    }
}

// Cancel returns before anything is copied, so earlier choices stay. The dialog is always opened
// for one user, whose key and caption come from the derived class.
void CUserRecordDlg::OnSecurityLevel() {
    CSecurityLevelDlg security(m_services, Opener(), this);
    security.m_strCaption = SecurityCaption();
    security.m_strUserKey = SecurityUserKey();
    security.m_nSelectedUsers = 1;
    if (security.DoModal() != IDOK) {
        return;
    }
    CopyGrants(security.m_PrivilegeRights, m_Rights);
    CopyGrants(security.m_CameraRights, m_Cameras);
    CopyGrants(security.m_MonitorRights, m_Monitors);
    CopyGrants(security.m_MapRights, m_Maps);
    // Turns a combo index into a level: index 4 is level 5, and -1, nothing chosen, is level 0.
    m_wSecurityLevel = static_cast<uint16_t>(std::max(security.m_nSecurityLevel + 1, 0));
    m_wShuntLevel = static_cast<uint16_t>(std::max(security.m_nShuntLevel + 1, 0));
    ShowRights();
    ShowLevels("Security Level: %u");
}

// Rebuilds the four lists from the members, not from a record, so it shows choices that are not
// saved yet. Privileges, cameras and monitors are walked in site order and tested against the
// grants.
void CUserRecordDlg::ShowRights() {
    const CLocatorDoc* doc = m_services.Document();
    // Empties the list and returns it, or returns null when the dialog has no such control, in
    // which case that part is skipped.
    const auto refill = [this](UINT id) {
        auto* list = GetDlgItem<CListBox>(static_cast<int>(id));
        if (list) {
            list->ResetContent();
        }
        return list;
    };
    if (CListBox* list = refill(IDC_PRIVILEGES)) {
        for (const char* name : PrivilegeNames) {
            if (m_Rights.Contains(name)) {
                list->AddString(name);
            }
        }
    }
    // The same limits as in the security level dialog, so both show the same range. A grant for a
    // camera beyond the site's count is not listed but stays in m_Cameras.
    const int cameras = std::clamp(m_services.CameraCount(), 0, CSecurityLevelDlg::kMaxCameras);
    if (CListBox* list = refill(IDC_CAMERAS)) {
        for (int n = 0; n < cameras; ++n) {
            const std::string key = std::to_string(n);
            if (!m_Cameras.Contains(key)) {
                continue;
            }
            const std::string title = doc ? doc->SiteCameraTitle(static_cast<uint16_t>(n)) : "";
            list->AddString(title.empty() ? key : key + "\t" + title);
        }
    }
    const int monitors = std::clamp(m_services.MonitorCount(), 0, CSecurityLevelDlg::kMaxMonitors);
    if (CListBox* list = refill(IDC_MONITORS)) {
        for (int n = 1; n <= monitors; ++n) {
            if (m_Monitors.Contains(std::to_string(n))) {
                list->AddString(std::to_string(n));
            }
        }
    }
    // Maps are listed straight from the grants, without asking the site, so a granted map is shown
    // even when the site no longer has it.
    if (CListBox* list = refill(IDC_MAPS)) {
        for (const auto& [name, value] : m_Maps) {
            list->AddString(std::string(name));
        }
    }
}

// The label is used as a format string and must contain exactly one %u, for the security level.
void CUserRecordDlg::ShowLevels(const char* securityLabel) {
    SetDlgItemText(IDC_SECURITY_TEXT, mor::Format(securityLabel, unsigned(m_wSecurityLevel)));
    SetDlgItemText(static_cast<int>(m_ids.shuntText),
                   mor::Format("Shunt Level: %u", unsigned(m_wShuntLevel)));
}

// Returns true whenever the focus is in one of the three fields, even if it is empty and the focus
// stays, so Enter there never reaches Save. False means that the OK button or another control has
// the focus.
bool CUserRecordDlg::MoveOnFromField() {
    const CWnd* focus = GetFocus();
    const auto focused = [&](UINT id) {
        return focus && focus == GetDlgItem(static_cast<int>(id));
    };
    if (focused(m_ids.userName)) {
        if (!Field(m_ids.userName).empty()) {
            GotoDlgCtrl(GetDlgItem(static_cast<int>(m_ids.fullName)));
        }
        return true;
    }
    if (focused(m_ids.fullName)) {
        if (!Field(m_ids.fullName).empty()) {
            GotoDlgCtrl(GetDlgItem(static_cast<int>(m_ids.password)));
        }
        return true;
    }
    if (focused(m_ids.password)) {
        EnableRights(FieldsComplete());
        // OK gets the focus only when the derived class finds the fields complete; otherwise the
        // focus stays in the password.
        if (FieldsComplete()) {
            GotoDlgCtrl(GetDlgItem(IDOK));
        }
        return true;
    }
    return false;
}

void CUserRecordDlg::OnOK() {
    // Enter in a field moves on; the record is stored from the OK button only.
    if (MoveOnFromField()) {
        return;
    }
    // A failed or declined Save leaves the dialog open with the typed fields intact.
    if (Save()) {
        EndDialog(IDOK);
    }
}

// Stops at the first empty field in screen order, names it and moves the focus there. A caller
// that passes false for the password accepts an empty one, for example to leave an existing
// password alone.
bool CUserRecordDlg::CheckFieldsFilled(bool passwordRequired) {
    const struct {
        UINT id;
        const char* message;
        bool required;
    } fields[] = {
        {m_ids.userName, "Please, Type User Name", true},
        {m_ids.fullName, "Please, Type Full Name", true},
        {m_ids.password, "Please, Assign Password", passwordRequired},
    };
    for (const auto& field : fields) {
        if (field.required && Field(field.id).empty()) {
            AfxMessageBox(field.message);
            GotoDlgCtrl(GetDlgItem(static_cast<int>(field.id)));
            return false;
        }
    }
    // The names are taken only once the checks have passed; CheckNamesFree and StoreInto use these
    // copies, not the controls.
    m_strUserName = Field(m_ids.userName);
    m_strFullName = Field(m_ids.fullName);
    return true;
}

// ownKey is the full name under which the edited record is already filed, so that a user does not
// clash with itself; for a new user it is empty. Needs the names set by CheckFieldsFilled.
bool CUserRecordDlg::CheckNamesFree(const CLocatorDoc& doc, const std::string& ownKey) {
    // The full name is the collection's key, so one lookup is enough; the user name is not, and
    // the loop below has to compare each record.
    if (m_strFullName != ownKey && doc.m_Users.Get(m_strFullName)) {
        AfxMessageBox("User With Such Full Name Is Already Setup");
        GotoDlgCtrl(GetDlgItem(static_cast<int>(m_ids.fullName)));
        return false;
    }
    // Two users of one login name: only the first could ever log in.
    for (const auto& [key, object] : doc.m_Users) {
        const auto* other = dynamic_cast<const CUserSetup*>(object);
        if (other && key != ownKey && other->m_String1 == m_strUserName) {
            AfxMessageBox("User With Such User Name Is Already Setup");
            GotoDlgCtrl(GetDlgItem(static_cast<int>(m_ids.userName)));
            return false;
        }
    }
    return true;
}

// Writes names, levels and grants, replacing all grants the record held. It sets no password and
// does not file the record; the caller must do both, using m_strFullName as the key.
void CUserRecordDlg::StoreInto(CUserSetup& user) const {
    user.m_String1 = m_strUserName;
    user.m_String2 = m_strFullName;
    user.m_Word1 = m_wSecurityLevel;
    user.m_Word2 = m_wShuntLevel;
    CopyGrants(m_Rights, user.m_Rights);
    CopyGrants(m_Cameras, user.m_Cameras);
    CopyGrants(m_Monitors, user.m_Monitors);
    CopyGrants(m_Maps, user.m_Maps);
}

// The save mode goes back to SaveAll whether or not the save succeeded, and the result is handed
// to the caller.
bool CUserRecordDlg::SaveUserFile(CLocatorDoc& doc) const {
    doc.m_nSaveMode = CLocatorDoc::SaveUsersInto;
    const bool saved = doc.OnSaveDocument(doc.m_strUserFile);
    doc.m_nSaveMode = CLocatorDoc::SaveAll;
    return saved;
}

// Derived dialogs pass in their own ids, so that one layout serves several templates. The labels
// are taken by position: rights, privileges, cameras, monitors, maps.
std::vector<DialogControl> CUserRecordDlg::RecordControls(const FieldIds& ids,
                                                          const std::array<UINT, 5>& labels) {
    // The lists have no WS_TABSTOP, so Tab goes from the password straight to the security level
    // button.
    constexpr DWORD kRightsList = LBS_NOTIFY | LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER;
    // Captions with this id are never looked up; those that EnableRights must grey get an id of
    // their own.
    const UINT none = static_cast<UINT>(-1);
    return {
        Static(none, "User Name", {8, 10, 50, 10}),
        Edit(ids.userName, {62, 8, 80, 12}, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        Static(none, "Full Name", {8, 26, 50, 10}),
        Edit(ids.fullName, {62, 24, 140, 12}, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        Static(none, "Password", {8, 42, 50, 10}),
        Edit(ids.password, {62, 40, 80, 12}, ES_AUTOHSCROLL | ES_PASSWORD | WS_BORDER | WS_TABSTOP),
        Static(labels[0], "Rights", {8, 60, 60, 10}),
        Static(IDC_SECURITY_TEXT, "", {8, 72, 110, 10}),
        Static(ids.shuntText, "", {124, 72, 110, 10}),
        Static(labels[1], "Privileges", {8, 86, 80, 10}),
        List(IDC_PRIVILEGES, {8, 98, 80, 100}, kRightsList),
        Static(labels[2], "Cameras", {92, 86, 80, 10}),
        List(IDC_CAMERAS, {92, 98, 80, 100}, kRightsList),
        Static(labels[3], "Monitors", {176, 86, 40, 10}),
        List(IDC_MONITORS, {176, 98, 40, 100}, kRightsList),
        Static(labels[4], "Maps", {220, 86, 80, 10}),
        List(IDC_MAPS, {220, 98, 80, 100}, kRightsList),
        PushButton(IDC_SECURITY, "Security Level...", {8, 206, 80, 14}, WS_TABSTOP),
        PushButton(IDOK, "OK", {194, 206, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
        PushButton(IDCANCEL, "Cancel", {250, 206, 50, 14}, WS_TABSTOP),
    };
}
