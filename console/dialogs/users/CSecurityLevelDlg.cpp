/*
 * Shows a user's grants as rows ending in Yes or No, lets the rows be changed in bulk and turns
 * them back into rights maps on OK. FillLists writes each row together with its key, the buttons
 * rewrite the row text, and ReadRows takes the answer from that text, so the list boxes themselves
 * hold the state being edited. The program button privilege has no row; its check box and its
 * entry in m_PrivilegeRights are kept in step separately. The document's records are only read,
 * and the opener collects the results from the public members after the dialog closes.
 */
#include "console/dialogs/users/CSecurityLevelDlg.h"

#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CUserSetup.h"
#include "console/site/PrivilegeNames.h"
#include "platform/afx/Button.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/Prompts.h"

#include <algorithm>

namespace {

// LBS_EXTENDEDSEL lets one press of Yes or No answer many rows. There is no LBS_SORT, which would
// break the match between rows and keys, above all when SetRow inserts text again.
constexpr DWORD kRowListStyle =
    LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER | WS_TABSTOP;

// The entries run from "1" upwards, so entry index 0 is level 1 and index 8 is level 9.
std::vector<std::string> LevelEntries() {
    std::vector<std::string> entries;
    for (int level = 1; level <= CSecurityLevelDlg::kLevels; ++level) {
        entries.push_back(std::to_string(level));
    }
    return entries;
}

// Gives the position in PrivilegeNames, or -1 for a name that is not there.
int PrivilegeIndex(const std::string& name) {
    const auto found = std::find(PrivilegeNames.begin(), PrivilegeNames.end(), name);
    return found == PrivilegeNames.end() ? -1 : static_cast<int>(found - PrivilegeNames.begin());
}

} // namespace

const DialogTemplate& CSecurityLevelDlg::Template() {
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Security Level",
        // The four lists two by two, each wide enough for its rows' last column, "Yes" or
        // "No" at the list's tab stop, beside the scroll bar.
        .cx = 304,
        .cy = 300,
        .controls = {
            Static(IDC_CAPTION, "", {8, 6, 288, 10}),
            Static(static_cast<UINT>(-1), "Security Level", {8, 22, 60, 10}),
            Combo(IDC_SECURITY_LEVEL, {70, 20, 40, 14}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)
                .Items(LevelEntries()),
            Static(static_cast<UINT>(-1), "Shunt Level", {120, 22, 50, 10}),
            Combo(IDC_SHUNT_LEVEL, {172, 20, 40, 14}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)
                .Items(LevelEntries()),
            Check(IDC_PROGRAM_BUTTON, "Program Button", {220, 22, 80, 10},
                  BS_AUTOCHECKBOX | WS_TABSTOP),
            Static(static_cast<UINT>(-1), "Privileges", {8, 40, 140, 10}),
            List(IDC_PRIVILEGES, {8, 52, 140, 90}, kRowListStyle),
            Check(IDC_ALL_PRIVILEGES, "All", {8, 148, 30, 10}, BS_AUTOCHECKBOX | WS_TABSTOP),
            PushButton(IDC_PRIVILEGES_YES, "Yes", {84, 146, 30, 14}, WS_TABSTOP),
            PushButton(IDC_PRIVILEGES_NO, "No", {118, 146, 30, 14}, WS_TABSTOP),
            Static(static_cast<UINT>(-1), "Cameras", {156, 40, 140, 10}),
            List(IDC_CAMERAS, {156, 52, 140, 90}, kRowListStyle),
            Check(IDC_ALL_CAMERAS, "All", {156, 148, 30, 10}, BS_AUTOCHECKBOX | WS_TABSTOP),
            PushButton(IDC_CAMERAS_YES, "Yes", {232, 146, 30, 14}, WS_TABSTOP),
            PushButton(IDC_CAMERAS_NO, "No", {266, 146, 30, 14}, WS_TABSTOP),
            Static(static_cast<UINT>(-1), "Monitors", {8, 166, 140, 10}),
            List(IDC_MONITORS, {8, 178, 140, 80}, kRowListStyle),
            Check(IDC_ALL_MONITORS, "All", {8, 264, 30, 10}, BS_AUTOCHECKBOX | WS_TABSTOP),
            PushButton(IDC_MONITORS_YES, "Yes", {84, 262, 30, 14}, WS_TABSTOP),
            PushButton(IDC_MONITORS_NO, "No", {118, 262, 30, 14}, WS_TABSTOP),
            Static(static_cast<UINT>(-1), "Maps", {156, 166, 140, 10}),
            List(IDC_MAPS, {156, 178, 140, 80}, kRowListStyle),
            Check(IDC_ALL_MAPS, "All", {156, 264, 30, 10}, BS_AUTOCHECKBOX | WS_TABSTOP),
            PushButton(IDC_MAPS_YES, "Yes", {232, 262, 30, 14}, WS_TABSTOP),
            PushButton(IDC_MAPS_NO, "No", {266, 262, 30, 14}, WS_TABSTOP),
            PushButton(IDOK, "OK", {186, 282, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDCANCEL, "Cancel", {246, 282, 50, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

// Ties each list to its buttons so that one handler can serve all four. The first list is not
// supervised: the program button leaves the other privileges to be answered one by one.
const std::vector<CSecurityLevelDlg::RowList>& CSecurityLevelDlg::RowLists() {
    static const std::vector<RowList> kLists = {
        {IDC_PRIVILEGES, IDC_PRIVILEGES_YES, IDC_PRIVILEGES_NO, IDC_ALL_PRIVILEGES, false},
        {IDC_CAMERAS, IDC_CAMERAS_YES, IDC_CAMERAS_NO, IDC_ALL_CAMERAS, true},
        {IDC_MONITORS, IDC_MONITORS_YES, IDC_MONITORS_NO, IDC_ALL_MONITORS, true},
        {IDC_MAPS, IDC_MAPS_YES, IDC_MAPS_NO, IDC_ALL_MAPS, true},
    };
    return kLists;
}

CSecurityLevelDlg::CSecurityLevelDlg(ConsoleServices& services, SecurityOpener opener,
                                     CWnd* pParent)
    : CDialog(Template(), pParent), m_services(services), m_opener(opener) {
    for (const RowList& rows : RowLists()) {
        // Each handler captures its own control id by value, and the handlers find the matching
        // list from that id.
        MapCommandFn(rows.yes, BN_CLICKED, [this, id = rows.yes] { OnSetRows(id); });
        MapCommandFn(rows.no, BN_CLICKED, [this, id = rows.no] { OnSetRows(id); });
        MapCommandFn(rows.all, BN_CLICKED, [this, id = rows.all] { OnSelectAll(id); });
    }
    MapCommand(IDC_PROGRAM_BUTTON, &CSecurityLevelDlg::OnProgramButton);
}

// Returns null when the control does not exist, and callers test for that.
CListBox* CSecurityLevelDlg::RowsOf(UINT id) const {
    return GetDlgItem<CListBox>(id);
}

BOOL CSecurityLevelDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    BeginWaitCursor();
    // Both counts are fixed here, before FillLists uses them. A count of 600 cameras is cut to
    // 512, and a negative one becomes 0.
    m_nCameras = std::clamp(m_services.CameraCount(), 0, kMaxCameras);
    m_nMonitors = std::clamp(m_services.MonitorCount(), 0, kMaxMonitors);
    SetDlgItemText(IDC_CAPTION, m_strCaption);
    // Both combos start at level 1; FillLists moves them when the user has a level that fits.
    for (UINT combo : {IDC_SECURITY_LEVEL, IDC_SHUNT_LEVEL}) {
        if (auto* box = GetDlgItem<CComboBox>(combo)) {
            box->SetCurSel(0);
        }
    }
    m_Font.CreateFont(-11, 0, 0, 0, 400, FALSE, FALSE, 0, 0, 0, 0, 0, 0x26, "Arial");
    // One stop per tab in a row. Camera rows have two, for number, title and answer; the others
    // have only the answer after the name or number.
    const std::pair<UINT, std::vector<int>> stops[] = {{IDC_PRIVILEGES, {110}},
                                                       {IDC_MAPS, {110}},
                                                       {IDC_CAMERAS, {20, 110}},
                                                       {IDC_MONITORS, {100}}};
    for (const auto& [id, tabs] : stops) {
        if (CListBox* list = RowsOf(id)) {
            list->SetTabStops(static_cast<int>(tabs.size()), tabs.data());
            list->SetFont(&m_Font);
        }
    }
    const CLocatorDoc* doc = m_services.Document();
    const CUserSetup* user = nullptr;
    // With several users selected no single record can stand for them, so the lists start at No,
    // as they do for an empty or unknown key.
    if (doc && m_nSelectedUsers <= 1 && !m_strUserKey.empty()) {
        user = dynamic_cast<const CUserSetup*>(doc->m_Users.Get(m_strUserKey));
    }
    FillLists(user);
    EndWaitCursor();
    return TRUE;
}

// A null user gives No in every row and leaves the level combos alone. Keys and rows are cleared
// and refilled together, and a key is added only when its list exists, so that position n means
// the same in both.
void CSecurityLevelDlg::FillLists(const CUserSetup* user) {
    const CLocatorDoc* doc = m_services.Document();
    const auto yesNo = [](bool yes) { return yes ? std::string("\tYes") : std::string("\tNo"); };
    m_PrivilegeKeys.clear();
    m_CameraKeys.clear();
    m_MonitorKeys.clear();
    m_MapKeys.clear();
    for (UINT id : {IDC_PRIVILEGES, IDC_CAMERAS, IDC_MONITORS, IDC_MAPS}) {
        if (CListBox* list = RowsOf(id)) {
            list->ResetContent();
        }
    }
    if (CListBox* maps = RowsOf(IDC_MAPS); maps && doc) {
        for (const std::string& name : doc->SiteMapNames()) {
            maps->AddString(name + yesNo(user && user->m_Maps.Contains(name)));
            m_MapKeys.push_back(name);
        }
    }
    if (CListBox* privileges = RowsOf(IDC_PRIVILEGES)) {
        for (int n = 0; n < static_cast<int>(PrivilegeNames.size()); ++n) {
            const std::string name = PrivilegeNames[static_cast<size_t>(n)];
            // The check box stands for this privilege. Leaving it out means a later row's number
            // is one less than its index, which is why ReadRows finds the index by name.
            if (n == kProgramButton) {
                continue;
            }
            privileges->AddString(name + yesNo(user && user->m_Rights.Contains(name)));
            m_PrivilegeKeys.push_back(name);
        }
    }
    // Setting the check here sends no click, so OnProgramButton does not run and the rows keep
    // showing what the record itself holds.
    const bool supervisor = user && user->m_Rights.Contains(PrivilegeNames[kProgramButton]);
    CheckDlgButton(IDC_PROGRAM_BUTTON, supervisor ? BST_CHECKED : BST_UNCHECKED);
    // No row will restore this privilege in ReadRows, so it is carried over here with its stored
    // value; otherwise pressing OK untouched would drop it.
    m_PrivilegeRights.RemoveAll();
    if (supervisor) {
        std::string value;
        user->m_Rights.Lookup(PrivilegeNames[kProgramButton], value);
        m_PrivilegeRights.SetAt(PrivilegeNames[kProgramButton], value);
    }
    if (CListBox* cameras = RowsOf(IDC_CAMERAS)) {
        for (int n = 0; n < m_nCameras; ++n) {
            const std::string key = std::to_string(n);
            // Camera keys count from 0 while monitor keys below count from 1; the title is only
            // for display and is not part of the key.
            const std::string title = doc ? doc->SiteCameraTitle(static_cast<uint16_t>(n)) : "";
            cameras->AddString(key + "\t" + title + yesNo(user && user->m_Cameras.Contains(key)));
            m_CameraKeys.push_back(key);
        }
    }
    if (CListBox* monitors = RowsOf(IDC_MONITORS)) {
        for (int n = 1; n <= m_nMonitors; ++n) {
            const std::string key = std::to_string(n);
            monitors->AddString(key + yesNo(user && user->m_Monitors.Contains(key)));
            m_MonitorKeys.push_back(key);
        }
    }
    if (user) {
        const std::pair<UINT, uint16_t> levels[] = {{IDC_SECURITY_LEVEL, user->m_Word1},
                                                    {IDC_SHUNT_LEVEL, user->m_Word2}};
        for (const auto& [id, level] : levels) {
            auto* combo = GetDlgItem<CComboBox>(id);
            // Level 4 selects index 3. Level 0, or one above the number of entries, has no entry
            // to select, so the combo stays at the first.
            if (combo && level > 0 && level <= combo->GetCount()) {
                combo->SetCurSel(level - 1);
            }
        }
    }
}

// Replaces only the text after the last tab: "3\tLobby\tNo" becomes "3\tLobby\tYes". A row without
// a tab gets the answer appended.
void CSecurityLevelDlg::SetRow(CListBox& list, int row, bool yes) {
    std::string text = list.GetText(row);
    const size_t tab = text.rfind('\t');
    if (tab != std::string::npos) {
        text.erase(tab);
    }
    text += yes ? "\tYes" : "\tNo";
    // List box text cannot be changed in place, so the row is removed and put back at the same
    // position, which keeps the row's key valid.
    list.DeleteString(static_cast<UINT>(row));
    list.InsertString(row, text);
}

// Looks behind the last tab only, so "0\tYard\tNo" is a No despite the Y in its title. The length
// test covers a row that ends in a tab.
bool CSecurityLevelDlg::RowIsYes(const std::string& row) {
    const size_t tab = row.rfind('\t');
    return tab != std::string::npos && tab + 1 < row.size() && row[tab + 1] == 'Y';
}

void CSecurityLevelDlg::OnSetRows(UINT button) {
    const auto& lists = RowLists();
    // The button pressed selects the list as well as the answer; an id found in no entry leaves
    // the list null and ends the call.
    const auto rows = std::find_if(lists.begin(), lists.end(), [button](const RowList& r) {
        return r.yes == button || r.no == button;
    });
    CListBox* list = rows == lists.end() ? nullptr : RowsOf(rows->list);
    if (!list) {
        return;
    }
    const bool yes = button == rows->yes;
    // A supervisor holds every camera, monitor and map.
    if (!yes && rows->supervised && IsDlgButtonChecked(IDC_PROGRAM_BUTTON) == BST_CHECKED) {
        return;
    }
    BeginWaitCursor();
    // The count stays the same throughout, since SetRow puts back each row it removes, so no row
    // is skipped or visited twice.
    for (int row = 0; row < list->GetCount(); ++row) {
        if (list->GetSel(row) > 0) {
            SetRow(*list, row, yes);
        }
    }
    EndWaitCursor();
    // The All box is cleared after either answer, so the next select-all begins with a fresh
    // check.
    CheckDlgButton(static_cast<int>(rows->all), BST_UNCHECKED);
}

// Changes only which rows are selected; the answers stay until Yes or No is pressed.
void CSecurityLevelDlg::OnSelectAll(UINT box) {
    const auto& lists = RowLists();
    const auto rows =
        std::find_if(lists.begin(), lists.end(), [box](const RowList& r) { return r.all == box; });
    CListBox* list = rows == lists.end() ? nullptr : RowsOf(rows->list);
    if (!list) {
        return;
    }
    const BOOL select = IsDlgButtonChecked(static_cast<int>(box)) == BST_CHECKED;
    for (int row = 0; row < list->GetCount(); ++row) {
        list->SetSel(row, select);
    }
}

// Checking the box answers Yes for all cameras, maps and monitors, selected or not. The other
// privileges are not touched.
void CSecurityLevelDlg::OnProgramButton() {
    const char* name = PrivilegeNames[kProgramButton];
    if (IsDlgButtonChecked(IDC_PROGRAM_BUTTON) != BST_CHECKED) {
        // The rows keep what the check gave them.
        m_PrivilegeRights.RemoveKey(name);
        return;
    }
    // The value is the privilege's index as text, "17", the same form ReadRows gives the
    // privileges that have rows.
    m_PrivilegeRights.SetAt(name, std::to_string(kProgramButton));
    BeginWaitCursor();
    for (UINT id : {IDC_CAMERAS, IDC_MAPS, IDC_MONITORS}) {
        if (CListBox* list = RowsOf(id)) {
            for (int row = 0; row < list->GetCount(); ++row) {
                SetRow(*list, row, true);
            }
        }
    }
    EndWaitCursor();
}

// Rows and keys are matched by position, and the smaller count bounds the loop so that neither is
// read past its end. Entries of the map that have no row, such as the program button, are left as
// they are.
void CSecurityLevelDlg::ReadRows(UINT id, const std::vector<std::string>& keys, CGrantMap& rights,
                                 bool indexValue) const {
    const CListBox* list = RowsOf(id);
    if (!list) {
        return;
    }
    // Every row: a site with more maps than cameras and monitors keeps its later maps.
    const int rows = std::min(list->GetCount(), static_cast<int>(keys.size()));
    for (int row = 0; row < rows; ++row) {
        const std::string& key = keys[static_cast<size_t>(row)];
        const std::string text = list->GetText(row);
        // Without a tab a row carries no answer, so its right is neither set nor removed.
        if (text.find('\t') == std::string::npos) {
            continue;
        }
        if (RowIsYes(text)) {
            // For privileges the value is the index in PrivilegeNames as text; for the other lists
            // it repeats the key.
            rights.SetAt(key, indexValue ? std::to_string(PrivilegeIndex(key)) : key);
        } else {
            rights.RemoveKey(key);
        }
    }
}

void CSecurityLevelDlg::OnOK() {
    // The other openers only take the result into their own fields and ask when they save, so
    // asking here too would ask twice. Answering No keeps this dialog open with its rows
    // unchanged.
    if (m_opener == SecurityOpener::UsersDialog &&
        AfxMessageBox("Security Level Will Be Saved", MB_YESNO) != IDYES) {
        return;
    }
    if (const auto* combo = GetDlgItem<CComboBox>(IDC_SECURITY_LEVEL)) {
        // This is an index, not a level: choosing "3" gives 2, and the opener adds 1.
        m_nSecurityLevel = combo->GetCurSel();
    }
    if (const auto* combo = GetDlgItem<CComboBox>(IDC_SHUNT_LEVEL)) {
        m_nShuntLevel = combo->GetCurSel();
    }
    m_strCaption = GetDlgItemText(IDC_CAPTION);
    // The rows must be read while the controls still exist; the opener looks at the maps only
    // after the dialog is closed. The privilege map may already hold the program button, which
    // this call keeps.
    ReadRows(IDC_PRIVILEGES, m_PrivilegeKeys, m_PrivilegeRights, true);
    ReadRows(IDC_CAMERAS, m_CameraKeys, m_CameraRights, false);
    ReadRows(IDC_MONITORS, m_MonitorKeys, m_MonitorRights, false);
    ReadRows(IDC_MAPS, m_MapKeys, m_MapRights, false);
    EndDialog(IDOK);
}
