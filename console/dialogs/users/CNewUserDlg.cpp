/*
 * Creates a user record from typed fields and chosen rights, building on the shared behaviour of
 * CUserRecordDlg. The base class calls back into the overrides here: FieldsComplete decides
 * whether EnableRights opens the rights part, and Save runs when OK is confirmed. Save works in
 * stages, checking, asking and hashing the password before the document is touched, so a refusal
 * at any of them leaves the users unchanged.
 */
#include "console/dialogs/users/CNewUserDlg.h"

#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/Prompts.h"

#include <memory>

namespace {

// The order follows FieldIds: user name, full name, password, shunt text. Being a constant, it is
// ready when the constructor calls Template() before the base class exists.
constexpr CUserRecordDlg::FieldIds kIds{CNewUserDlg::IDC_USER_NAME, CNewUserDlg::IDC_FULL_NAME,
                                        CNewUserDlg::IDC_PASSWORD, CNewUserDlg::IDC_SHUNT_TEXT};

} // namespace

const DialogTemplate& CNewUserDlg::Template() {
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "New User",
        .cx = 308,
        .cy = 228,
        .controls = RecordControls(kIds, {IDC_RIGHTS_LABEL, IDC_PRIVILEGES_LABEL, IDC_CAMERAS_LABEL,
                                          IDC_MONITORS_LABEL, IDC_MAPS_LABEL}),
    };
    return kTemplate;
}

CNewUserDlg::CNewUserDlg(ConsoleServices& services, CWnd* pParent)
    : CUserRecordDlg(Template(), kIds, services, pParent) {}

BOOL CNewUserDlg::OnInitDialog() {
    BeginWaitCursor();
    // The base class has already placed the focus, and its result tells the framework so; it must
    // be passed on unchanged.
    const BOOL result = CUserRecordDlg::OnInitDialog();
    ShowLevels("Security Level: %u");
    EnableRights(false);
    EndWaitCursor();
    return result;
}

std::string CNewUserDlg::SecurityCaption() const {
    return "New User: " + Field(m_ids.userName);
}

bool CNewUserDlg::FieldsComplete() const {
    return !Field(m_ids.userName).empty() && !Field(m_ids.fullName).empty() &&
           !TypedPassword().empty();
}

// The name and password fields are left out, since they are what must be filled to enable the
// rest. The casts give the list one element type, as the ids come from different enums.
void CNewUserDlg::EnableRights(bool enable) {
    for (UINT id : {UINT(IDC_PRIVILEGES), UINT(IDC_CAMERAS), UINT(IDC_MONITORS), UINT(IDC_MAPS),
                    UINT(IDC_SECURITY), UINT(IDC_RIGHTS_LABEL), UINT(IDC_PRIVILEGES_LABEL),
                    UINT(IDC_CAMERAS_LABEL), UINT(IDC_MONITORS_LABEL), UINT(IDC_MAPS_LABEL),
                    UINT(IDC_SECURITY_TEXT), UINT(IDC_SHUNT_TEXT)}) {
        if (CWnd* control = GetDlgItem(static_cast<int>(id))) {
            control->EnableWindow(enable);
        }
    }
}

bool CNewUserDlg::Save() {
    CLocatorDoc* doc = m_services.Document();
    // The order matters: CheckFieldsFilled stores the names that CheckNamesFree compares. The
    // empty own key means that no existing record counts as this user's own.
    if (!doc || !CheckFieldsFilled(true) || !CheckNamesFree(*doc, {})) {
        return false;
    }
    if (AfxMessageBox("New User Data Will Be Saved", MB_YESNO) != IDYES) {
        return false;
    }
    // Until release() below, the record belongs to this pointer, so returning on a failed password
    // frees it.
    auto user = std::make_unique<CUserSetup>(CPoint(0, 0), "", 0, 0, "", "", "", 0, 0,
                                             CUserSetup::kTypeTag);
    if (!user->SetPassword(TypedPassword())) {
        AfxMessageBox("The Password Could Not Be Stored");
        return false;
    }
    StoreInto(*user);
    {
        CLocatorDoc::CollectionChange change(*doc);
        // The key must equal the full name that StoreInto put into the record, because users are
        // looked up by it.
        doc->m_Users.SetAt(m_strFullName, user.release());
    }
    SaveUserFile(*doc);
    m_services.AddActivity("New User\t" + m_strFullName, 0);
    return true;
}
