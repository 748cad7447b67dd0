/*
 * Lists the users who may receive rights, copies one user's levels and grants onto the selected
 * ones and saves the user file. OnInitDialog builds the lines together with m_Keys, and OnOK turns
 * a line's position into a key and the key into a record, so the two must stay in step.
 * m_strFromUser has to be set before the dialog runs: it decides who is left out of the list and
 * whose record is read. OK fetches the records from the document again and keeps no pointers from
 * the time the list was filled.
 */
#include "console/dialogs/users/CGrantPrivilegesDlg.h"

#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CUserSetup.h"
#include "console/site/PrivilegeNames.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/Prompts.h"

#include <algorithm>
#include <array>

// The list has no LBS_SORT, so lines stay in the order they were added and match m_Keys. Without
// LBS_NOTIFY it would send no LBN_SELCHANGE and OK would stay disabled.
const DialogTemplate& CGrantPrivilegesDlg::Template() {
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Grant Privileges",
        .cx = 160,
        .cy = 150,
        .controls = {
            List(IDC_USERS, {8, 8, 144, 112},
                 LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER |
                     WS_TABSTOP),
            PushButton(IDOK, "OK", {55, 128, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
        }};
    return kTemplate;
}

CGrantPrivilegesDlg::CGrantPrivilegesDlg(ConsoleServices& services, CWnd* pParent)
    : CDialog(Template(), pParent), m_services(services) {
    MapNotify(IDC_USERS, LBN_SELCHANGE, &CGrantPrivilegesDlg::OnSelchangeUsers);
}

BOOL CGrantPrivilegesDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    BeginWaitCursor();
    auto* list = GetDlgItem<CListBox>(IDC_USERS);
    const CLocatorDoc* doc = m_services.Document();
    m_Keys.clear();
    if (list) {
        list->SetTabStops(55);
        // The font is a member because a control only borrows the font it is given; it must
        // outlive the list. The negative height asks for a character height of 11 units rather
        // than a cell height.
        m_Font.CreateFont(-11, 0, 0, 0, 400, FALSE, FALSE, 0, 0, 0, 0, 0, 0x26, "Arial");
        list->SetFont(&m_Font);
    }
    if (list && doc) {
        const CUserSetup* current = m_services.CurrentUser();
        for (const auto& [fullName, object] : doc->m_Users) {
            const auto* user = dynamic_cast<const CUserSetup*>(object);
            // Neither the giver nor the user logged in is given anything here.
            if (!user || fullName == m_strFromUser || (current && fullName == current->m_String2)) {
                continue;
            }
            // Line and key are added as a pair; adding one without the other would shift every
            // later grant to the wrong user.
            list->AddString(user->m_String1 + "\t" + fullName);
            m_Keys.push_back(fullName);
        }
    }
    // Nothing is selected yet, so this first call disables OK.
    OnSelchangeUsers();
    EndWaitCursor();
    return TRUE;
}

void CGrantPrivilegesDlg::OnSelchangeUsers() {
    const auto* list = GetDlgItem<CListBox>(IDC_USERS);
    if (CWnd* ok = GetDlgItem(IDOK)) {
        ok->EnableWindow(list && list->GetSelCount() > 0);
    }
}

void CGrantPrivilegesDlg::CopyPrivileges(const CUserSetup& from, CUserSetup& to, int cameras,
                                         int monitors) {
    // With one record on both sides, the RemoveAll calls below would wipe the grants about to be
    // read.
    if (&from == &to) {
        return;
    }
    to.m_Word1 = from.m_Word1;
    to.m_Word2 = from.m_Word2;
    to.m_Rights.RemoveAll();
    to.m_Cameras.RemoveAll();
    to.m_Monitors.RemoveAll();
    to.m_Maps.RemoveAll();
    const int privileges = static_cast<int>(PrivilegeNames.size());
    const int limit = std::max({cameras, monitors, privileges});
    std::string value;
    // One counter serves three ranges, each with its own bound. With 16 cameras and 4 monitors,
    // cameras "0" to "15" and monitors "1" to "4" are looked up; at i = 4 the monitor key is "5"
    // and is skipped. A key the giver lacks stays absent, as the target's maps were emptied first.
    for (int i = 0; i < limit; ++i) {
        if (i < privileges) {
            const char* name = PrivilegeNames[static_cast<size_t>(i)];
            if (from.m_Rights.Lookup(name, value)) {
                to.m_Rights.SetAt(name, value);
            }
        }
        const std::string camera = std::to_string(i);
        if (i < cameras && from.m_Cameras.Lookup(camera, value)) {
            to.m_Cameras.SetAt(camera, value);
        }
        // Only the site's monitors: one past them is a grant no users' dialog would show.
        const std::string monitor = std::to_string(i + 1);
        if (i < monitors && from.m_Monitors.Lookup(monitor, value)) {
            to.m_Monitors.SetAt(monitor, value);
        }
    }
    for (const auto& [map, mapValue] : from.m_Maps) {
        to.m_Maps.SetAt(map, mapValue);
    }
}

void CGrantPrivilegesDlg::OnOK() {
    if (AfxMessageBox("Privileges Will Be Granted For Users Selected", MB_YESNO) != IDYES) {
        return;
    }
    CLocatorDoc* doc = m_services.Document();
    const auto* list = GetDlgItem<CListBox>(IDC_USERS);
    // The giver is looked up afresh, as the record may have been removed while the dialog was
    // open.
    const auto* from =
        doc ? dynamic_cast<const CUserSetup*>(doc->m_Users.Get(m_strFromUser)) : nullptr;
    if (!doc || !list || !from) {
        // The giver is gone: there is nothing to give.
        EndDialog(IDCANCEL);
        return;
    }
    // GetSelItems fills in at most kMaxSelected line numbers, so lines selected beyond that number
    // are not granted.
    std::array<int, kMaxSelected> selected{};
    const int count = list->GetSelItems(kMaxSelected, selected.data());
    {
        // The change object lives for this block only, so it is destroyed before the save below
        // starts.
        CLocatorDoc::CollectionChange change(*doc);
        for (int n = 0; n < count; ++n) {
            const auto line = static_cast<size_t>(selected[static_cast<size_t>(n)]);
            // The cast to size_t turns a negative line into a huge number, so this one test
            // rejects both ends of the range.
            if (line >= m_Keys.size()) {
                continue;
            }
            // A user deleted since the list was made is passed over.
            if (auto* to = dynamic_cast<CUserSetup*>(doc->m_Users.Get(m_Keys[line]))) {
                CopyPrivileges(*from, *to, m_services.CameraCount(), m_services.MonitorCount());
            }
        }
    }
    // The mode is set on the document around the call and put back afterwards, so that later saves
    // are not limited to the users.
    doc->m_nSaveMode = CLocatorDoc::SaveUsersInto;
    doc->OnSaveDocument(doc->m_strUserFile);
    doc->m_nSaveMode = CLocatorDoc::SaveAll;
    EndDialog(IDOK);
}
