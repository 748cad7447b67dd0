/*
 * Edits an existing user record found by its key, the full name. Opening the dialog copies the
 * record into the members of the base dialog, leaving out rights, cameras, monitors and maps the
 * site doesn't have. Save checks the input, asks for confirmation, writes the members back into
 * the same record and then saves the user file. The key set by the opener must stay unchanged in
 * between, since Save looks the record up again with it.
 */
#include "console/dialogs/users/CEditUserDlg.h"

#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CUserSetup.h"
#include "console/site/PrivilegeNames.h"
#include "platform/afx/Prompts.h"

#include <algorithm>

namespace {

// Filled by position, so the order must match FieldIds: user name, full name, password, shunt
// text.
constexpr CUserRecordDlg::FieldIds kIds{CEditUserDlg::IDC_USER_NAME, CEditUserDlg::IDC_FULL_NAME,
                                        CEditUserDlg::IDC_PASSWORD, CEditUserDlg::IDC_SHUNT_TEXT};

} // namespace

const DialogTemplate& CEditUserDlg::Template() {
    const UINT none = static_cast<UINT>(-1);
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Edit User",
        .cx = 308,
        .cy = 228,
        .controls = RecordControls(kIds, {none, none, none, none, none}),
    };
    return kTemplate;
}

CEditUserDlg::CEditUserDlg(ConsoleServices& services, CWnd* pParent)
    : CUserRecordDlg(Template(), kIds, services, pParent) {}

BOOL CEditUserDlg::OnInitDialog() {
    BeginWaitCursor();
    const BOOL result = CUserRecordDlg::OnInitDialog();
    const CLocatorDoc* doc = m_services.Document();
    // Null when there is no document, no such key or a record of another type. A non-null user
    // therefore also means that `doc` can be used below.
    const auto* user = doc ? dynamic_cast<const CUserSetup*>(doc->m_Users.Get(m_strKey)) : nullptr;
    if (user) {
        m_strUserName = user->m_String1;
        // A record without a full name shows its key, so saving it unchanged leaves it under that
        // key.
        m_strFullName = user->m_String2.empty() ? m_strKey : user->m_String2;
        m_wSecurityLevel = user->m_Word1;
        m_wShuntLevel = user->m_Word2;
        // What the lists show is what a save stores: the rights of the table, the site's
        // cameras and monitors, and the maps the site still has (hidden ones included).
        m_Rights.RemoveAll();
        for (const char* name : PrivilegeNames) {
            if (user->m_Rights.Contains(name)) {
                m_Rights.SetAt(name, name);
            }
        }
        const int cameras = std::clamp(m_services.CameraCount(), 0, CSecurityLevelDlg::kMaxCameras);
        m_Cameras.RemoveAll();
        // Cameras are keyed from 0 and monitors from 1: 16 cameras are "0" to "15", 4 monitors "1"
        // to "4". The two loops differ for that reason.
        for (int n = 0; n < cameras; ++n) {
            if (user->m_Cameras.Contains(std::to_string(n))) {
                m_Cameras.SetAt(std::to_string(n), std::to_string(n));
            }
        }
        const int monitors =
            std::clamp(m_services.MonitorCount(), 0, CSecurityLevelDlg::kMaxMonitors);
        m_Monitors.RemoveAll();
        for (int n = 1; n <= monitors; ++n) {
            if (user->m_Monitors.Contains(std::to_string(n))) {
                m_Monitors.SetAt(std::to_string(n), std::to_string(n));
            }
        }
        m_Maps.RemoveAll();
        for (const auto& [name, value] : user->m_Maps) {
            if (doc->IsSiteMap(std::string(name))) {
                m_Maps.SetAt(name, name);
            }
        }
    } else if (m_strFullName.empty()) {
        m_strFullName = m_strKey;
    }
    // The password field stays empty: the stored one is never shown.
    SetDlgItemText(IDC_USER_NAME, m_strUserName);
    SetDlgItemText(IDC_FULL_NAME, m_strFullName);
    ShowLevels("Acknowledge Level: %u");
    ShowRights();
    GotoDlgCtrl(GetDlgItem(IDC_USER_NAME));
    EndWaitCursor();
    return result;
}

std::string CEditUserDlg::SecurityCaption() const {
    // Read from the field, not the record, so the caption follows a name that was typed but not
    // saved.
    return "Editing User: " + Field(m_ids.userName);
}

bool CEditUserDlg::FieldsComplete() const {
    // The password doesn't count here, because an empty one means that the stored one stays.
    return !Field(m_ids.userName).empty() && !Field(m_ids.fullName).empty();
}

void CEditUserDlg::EnableRights(bool enable) {
    if (CWnd* security = GetDlgItem(IDC_SECURITY)) {
        security->EnableWindow(enable);
    }
}

bool CEditUserDlg::Save() {
    CLocatorDoc* doc = m_services.Document();
    if (!doc || !CheckFieldsFilled(false) || !CheckNamesFree(*doc, m_strKey)) {
        return false;
    }
    // Nothing in the record has changed yet, so answering No needs no undoing.
    if (AfxMessageBox("Edited User Data Will Be Saved", MB_YESNO) != IDYES) {
        return false;
    }
    auto* user = dynamic_cast<CUserSetup*>(doc->m_Users.Get(m_strKey));
    if (!user) {
        AfxMessageBox("Such User Does Not exist");
        return false;
    }
    const std::string password = TypedPassword();
    // The password is set before the record is moved or filled; if it fails, the user stays under
    // the old key with the old data.
    if (!password.empty() && !user->SetPassword(password)) {
        AfxMessageBox("The Password Could Not Be Stored");
        return false;
    }
    {
        // The inner block ends the collection change before SaveUserFile runs.
        CLocatorDoc::CollectionChange change(*doc);
        // The same object is put back under its new name below. Without the removal, a user
        // renamed from "Guard 1" to "Guard 2" would be found under both keys.
        if (m_strFullName != m_strKey) {
            doc->m_Users.RemoveKey(m_strKey);
        }
        StoreInto(*user);
        doc->m_Users.SetAt(m_strFullName, user);
    }
    SaveUserFile(*doc);
    m_services.AddActivity("User Changed\t" + m_strFullName, 0);
    return true;
}
