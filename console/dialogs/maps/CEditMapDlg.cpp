/*
 * Lets a user pick a map by name, gathers the edits in the dialog's members and stores them in the
 * map and its file in one step. Choosing a map fills the controls; an edit goes through
 * MarkChanged, which enables Save, and SaveMap then runs from Save, from OK or on the way to
 * another map. Deleting writes the map file on its own path. A chosen picture can reach the map
 * before any save, so m_pPreviewMap and m_strStoredPicture keep what must be put back, and both
 * have to be settled before that map is deleted or the dialog goes.
 */
#include "console/dialogs/maps/CEditMapDlg.h"

#include "console/dialogs/common/PrivilegedDialog.h"
#include "console/dialogs/maps/CNewMapDlg.h"
#include "console/dialogs/maps/MapPicture.h"
#include "console/dialogs/maps/MapRules.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CPlan.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/DataExchange.h"
#include "platform/afx/DisplayInfo.h"
#include "platform/afx/Edit.h"
#include "platform/afx/Prompts.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// The id of labels that no code looks up; -1 wraps to the largest UINT.
constexpr UINT kNoId = static_cast<UINT>(-1);

// What a save changes on a map, to put back when the file refuses it.
struct MapState {
    std::string picture;
    uint16_t overview = 0;
    uint16_t builtInPicture = 0;
    uint16_t remote = 0;

    // The braces fill the fields by position, so their order must match the declaration above.
    // Three of them share one type: swapping two would still compile, and Into would then restore
    // the wrong values.
    static MapState Of(const CPlan& map) {
        return {map.m_String1, map.m_Word1, map.m_Word3, map.m_Word4};
    }
    void Into(CPlan& map) const {
        map.m_String1 = picture;
        map.m_Word1 = overview;
        map.m_Word3 = builtInPicture;
        map.m_Word4 = remote;
    }
};

} // namespace

const DialogTemplate& CEditMapDlg::Template() {
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Map Setup",
        .cx = 214,
        .cy = 130,
        .controls = {
            Static(kNoId, "Map", {8, 10, 50, 9}),
            Combo(IDC_MAPS, {62, 8, 90, 14}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            Static(IDC_FRAME, "Description", {8, 28, 50, 9}),
            Edit(IDC_DESCRIPTION, {62, 26, 90, 12},
                 ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_DISABLED),
            Static(IDC_PICTURE_LABEL, "Picture", {8, 44, 50, 9}).Hidden(),
            Edit(IDC_PICTURE, {62, 42, 90, 12}, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER).Hidden(),
            PushButton(IDC_CHOOSE_PICTURE, "Picture...", {158, 41, 48, 14},
                       WS_TABSTOP | WS_DISABLED),
            Check(IDC_OVERVIEW, "Overview map", {8, 62, 80, 10},
                  BS_AUTOCHECKBOX | WS_TABSTOP | WS_DISABLED),
            Check(IDC_REMOTE, "Remote map", {8, 76, 80, 10},
                  BS_CHECKBOX | WS_TABSTOP | WS_DISABLED),
            PushButton(IDC_SAVE, "Save", {158, 60, 48, 14}, WS_TABSTOP | WS_DISABLED),
            PushButton(IDC_RENAME, "Rename", {158, 8, 48, 14}, WS_TABSTOP | WS_DISABLED),
            PushButton(IDC_DELETE, "Delete", {158, 78, 48, 14}, WS_TABSTOP | WS_DISABLED),
            PushButton(IDOK, "OK", {102, 108, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDCANCEL, "Cancel", {158, 108, 48, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

CEditMapDlg::CEditMapDlg(ConsoleServices& services, CWnd* pParent)
    : CDialog(Template(), pParent), m_services(services) {
    MapNotify(IDC_MAPS, CBN_SELENDOK, &CEditMapDlg::OnSelendokMap);
    MapCommand(IDC_CHOOSE_PICTURE, &CEditMapDlg::OnChoosePicture);
    MapCommand(IDC_SAVE, &CEditMapDlg::OnSaveMap);
    MapCommand(IDC_RENAME, &CEditMapDlg::OnRename);
    MapCommand(IDC_OVERVIEW, &CEditMapDlg::OnOverview);
    MapCommand(IDC_REMOTE, &CEditMapDlg::OnRemote);
    MapCommand(IDC_DELETE, &CEditMapDlg::OnDeleteMap);
}

CLocatorDoc* CEditMapDlg::Doc() const {
    return m_services.Document();
}

// Fills the list with the document's maps but selects none. The editing controls start disabled in
// the template and wait for OnSelendokMap to enable them.
BOOL CEditMapDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (auto* description = GetDlgItem<CEdit>(IDC_DESCRIPTION)) {
        description->LimitText(kMaxMapName);
    }
    m_Font.CreateFont(-11, 0, 0, 0, 400, FALSE, FALSE, 0, 0, 0, 0, 0, 38, "Arial");
    GetDlgItem(IDC_DESCRIPTION)->SetFont(&m_Font);
    GetDlgItem(IDC_MAPS)->SetFont(&m_Font);
    auto* maps = GetDlgItem<CComboBox>(IDC_MAPS);
    if (CLocatorDoc* doc = Doc(); doc && maps) {
        // Removal waits until the walk is over, because it changes the collection being walked. A
        // null entry fails the cast too and ends up here; deleting null does nothing.
        std::vector<std::string> strays;
        for (const auto& [key, object] : doc->m_Plans) {
            if (key == CLocatorDoc::kMonitorMapKey) {
                continue;
            }
            if (!dynamic_cast<CPlan*>(object)) {
                strays.push_back(key);
                continue;
            }
            maps->AddString(key);
        }
        // An entry that is no map has no place among the maps.
        if (!strays.empty()) {
            CLocatorDoc::CollectionChange change(*doc);
            for (const std::string& key : strays) {
                CObject* object = doc->m_Plans.Get(key);
                doc->m_Plans.RemoveKey(key);
                delete object;
            }
            // The arrays are rebuilt after entries leave or return to m_Plans, here as in
            // OnDeleteMap, so that they match it again.
            doc->RebuildPlanArrays();
        }
    }
    GetDlgItem(IDC_PICTURE)->ShowWindow(SW_SHOW);
    GetDlgItem(IDC_PICTURE_LABEL)->ShowWindow(SW_SHOW);
    GotoDlgCtrl(GetDlgItem(IDC_MAPS));
    // FALSE tells the dialog manager that the focus has been set already; TRUE would move it to
    // the default control.
    return FALSE;
}

void CEditMapDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_CBString(pDX, IDC_MAPS, m_strMap);
    DDX_Text(pDX, IDC_DESCRIPTION, m_strDescription);
    DDV_MaxChars(pDX, m_strDescription, kMaxMapName);
    DDX_Text(pDX, IDC_PICTURE, m_strPicture);
    DDX_Check(pDX, IDC_OVERVIEW, m_bOverview);
    DDX_Check(pDX, IDC_REMOTE, m_bRemote);
}

// Leaves out two controls that follow their own rules: Save is enabled by MarkChanged, and the
// description by OnRename, since its text is the new name.
void CEditMapDlg::EnableEditControls(bool enable) {
    for (UINT id : std::initializer_list<UINT>{IDC_FRAME, IDOK, IDC_DELETE, IDC_OVERVIEW,
                                               IDC_CHOOSE_PICTURE, IDC_REMOTE, IDC_RENAME}) {
        GetDlgItem(static_cast<int>(id))->EnableWindow(enable);
    }
}

void CEditMapDlg::MarkChanged() {
    m_bChanged = 1;
    GetDlgItem(IDC_SAVE)->EnableWindow(TRUE);
}

// Moves the dialog from one map to another. The old name is taken before UpdateData overwrites
// m_strMap; an empty one means that no map was chosen yet, so the controls still need enabling.
// Choosing the same map again keeps its pending edits and just moves the focus on.
void CEditMapDlg::OnSelendokMap() {
    const std::string previous = m_strMap;
    UpdateData(TRUE);
    if (m_strMap.empty()) {
        return;
    }
    if (m_strMap == previous) {
        NextDlgCtrl();
        return;
    }
    if (previous.empty()) {
        EnableEditControls(true);
    }
    if (m_bChanged && AfxMessageBox("Save previous map setup?", MB_YESNO) == IDYES) {
        const std::string chosen = m_strMap;
        // The list already names the new map while the other controls still hold the old one's
        // values. SaveMap therefore gets the old name as an argument and reads the rest from the
        // controls. This has to come before the preview is dropped: a successful save clears
        // m_pPreviewMap, so the saved picture stays.
        SaveMap(previous);
        m_strMap = chosen;
    }
    // What was not saved of the previous map is dropped, its picture on the map too.
    DropPicturePreview();
    const CPlan* map = nullptr;
    if (const CLocatorDoc* doc = Doc()) {
        map = dynamic_cast<const CPlan*>(doc->m_Plans.Get(m_strMap));
    }
    SetDlgItemText(IDC_DESCRIPTION, m_strMap);
    SetDlgItemText(IDC_PICTURE, map ? map->m_String1 : "");
    if (map) {
        CheckDlgButton(IDC_OVERVIEW, map->m_Word1 != 0 ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(IDC_REMOTE,
                       (map->m_Word4 & CNewMapDlg::kRemoteMark) ? BST_CHECKED : BST_UNCHECKED);
    }
    // Reads the values just shown back into the members, so that a later save compares and stores
    // this map's values and not those of the map before it.
    UpdateData(TRUE);
    GetDlgItem(IDC_DESCRIPTION)->EnableWindow(FALSE);
    m_bChanged = 0;
    m_bRenaming = 0;
    GetDlgItem(IDC_SAVE)->EnableWindow(FALSE);
}

void CEditMapDlg::OnChoosePicture() {
    UpdateData(TRUE);
    const CLocatorDoc* doc = Doc();
    // True when the map on screen is the one being edited and shows the picture named in the box.
    // It holds for a second choice as well, because the first one put its name both in the box and
    // on the map.
    const bool currentMapPicture = doc && doc->m_pCurrentMap &&
                                   doc->m_pCurrentMap->m_String2 == m_strMap &&
                                   doc->m_pCurrentMap->m_String1 == m_strPicture;
    const std::string folder = m_services.Settings().Get(Profile::GraphicsFolder);
    const MapPictureResult result =
        ChooseMapPicture(folder, std::string(kMapPicturePatterns) + kMapPictureExtraPattern, this);
    if (result.choice == PictureChoice::Refused) {
        return;
    }
    if (result.choice == PictureChoice::Chosen) {
        m_strPicture = result.fileName;
        SetDlgItemText(IDC_PICTURE, m_strPicture);
        GetDlgItem(IDC_PICTURE)->ShowWindow(SW_SHOW);
        GetDlgItem(IDC_PICTURE_LABEL)->ShowWindow(SW_SHOW);
        if (currentMapPicture) {
            ShowPictureOnCurrentMap(m_strPicture);
        }
    }
    MarkChanged();
}

void CEditMapDlg::ShowPictureOnCurrentMap(const std::string& picture) {
    CLocatorDoc* doc = Doc();
    if (!doc || !doc->m_pCurrentMap) {
        return;
    }
    // The stored picture is noted once for each previewed map. With a.bmp stored and b.bmp then
    // c.bmp tried, the second call skips this block, so dropping the preview brings back a.bmp and
    // not b.bmp.
    if (m_pPreviewMap != doc->m_pCurrentMap) {
        m_pPreviewMap = doc->m_pCurrentMap;
        m_strStoredPicture = m_pPreviewMap->m_String1;
    }
    m_pPreviewMap->m_String1 = picture;
    doc->UpdateAllViews(nullptr);
}

void CEditMapDlg::DropPicturePreview() {
    // The pointer is cleared first, so a second call, such as the one from OnDestroy after a
    // change of map, finds nothing to do.
    CPlan* map = std::exchange(m_pPreviewMap, nullptr);
    CLocatorDoc* doc = Doc();
    if (!map || !doc || map->m_String1 == m_strStoredPicture) {
        return;
    }
    map->m_String1 = m_strStoredPicture;
    if (doc->m_pCurrentMap == map) {
        doc->UpdateAllViews(nullptr);
    }
}

void CEditMapDlg::OnDestroy() {
    // Cancel, or a close from outside: a picture shown but not saved goes.
    DropPicturePreview();
    CDialog::OnDestroy();
}

void CEditMapDlg::OnOverview() {
    MarkChanged();
}

// Opens the description for typing. SaveMap takes its text as a new name while m_bRenaming is set,
// so Rename followed by Save with the name unchanged is refused.
void CEditMapDlg::OnRename() {
    m_bRenaming = 1;
    MarkChanged();
    GetDlgItem(IDC_DESCRIPTION)->EnableWindow(TRUE);
    GotoDlgCtrl(GetDlgItem(IDC_DESCRIPTION));
}

void CEditMapDlg::OnRemote() {
    // The box shows the mark; a click does not change it.
    CheckDlgButton(IDC_REMOTE, m_bRemote ? BST_CHECKED : BST_UNCHECKED);
    AfxMessageBox("Remote Property Cannot Be Edited");
}

void CEditMapDlg::OnSaveMap() {
    SaveMap(m_strMap);
}

bool CEditMapDlg::CheckDescription() {
    UpdateData(TRUE);
    if (m_strMap.empty()) {
        AfxMessageBox(kNoMapDescription);
        return false;
    }
    return true;
}

// Takes the name by value on purpose: callers pass m_strMap, which UpdateData and the end of a
// rename both write, and a reference would change along with it. Returns false when the map is not
// found, a check or question stops the save, or a file is not written.
bool CEditMapDlg::SaveMap(std::string name) {
    UpdateData(TRUE);
    CLocatorDoc* doc = Doc();
    auto* map = doc ? dynamic_cast<CPlan*>(doc->m_Plans.Get(name)) : nullptr;
    if (!map) {
        return false;
    }
    // Every check and question first: a refused save changes nothing.
    const bool rename = m_bRenaming && m_strDescription != name;
    // In rename mode the new name must differ from the old, must not be empty and must be free.
    // Renaming "North" to "North", to nothing or to an existing "South" ends here with the same
    // message, and m_bRefused keeps OnOK from closing the dialog.
    if (m_bRenaming &&
        (!rename || m_strDescription.empty() || IsMapNameTaken(*doc, m_strDescription))) {
        AfxMessageBox(kMapNameTaken);
        m_bRefused = 1;
        GotoDlgCtrl(GetDlgItem(IDC_DESCRIPTION));
        return false;
    }
    // The other overview maps that lose their mark if this one takes it. The list stays empty when
    // the box is not checked; no result from the question means the user declined, and nothing has
    // been changed yet.
    std::vector<CPlan*> demoted;
    if (m_bOverview) {
        std::optional<std::vector<CPlan*>> others = ConfirmOverviewChange(
            *doc, map,
            "Another overview map already exists.\nSet current map as new overview map?");
        if (!others) {
            return false;
        }
        demoted = std::move(*others);
    }

    // Taken after the last question and before the first change. It covers this map alone; the
    // demoted maps are put back from their own list.
    const MapState before = MapState::Of(*map);
    const std::string newName = rename ? m_strDescription : name;
    bool saved = false;
    {
        // The change object spans the whole block, so undoing a failed save belongs to the same
        // change as making it.
        CLocatorDoc::CollectionChange change(*doc);
        for (CPlan* other : demoted) {
            other->m_Word1 = 0;
        }
        if (rename) {
            doc->RenameMap(name, newName);
        }
        map->m_String1 = m_strPicture;
        map->m_Word1 = m_bOverview ? 1 : 0;
        map->m_Word4 = m_bRemote ? CNewMapDlg::kRemoteMark : 0;
        // Without a picture file m_Word3 is set by the screen height: 0 at 480 lines, 1 at any
        // other. With a file it keeps its value.
        if (m_strPicture.empty()) {
            map->m_Word3 = GetSystemMetrics(SM_CYSCREEN) == 480 ? 0 : 1;
        }
        // The user file is written only for a rename, and only after the map file succeeded.
        saved = SaveMapFile(*doc) && (!rename || doc->SaveUserFile());
        if (!saved) {
            // The document told why; the maps stay as they were, on disk too.
            for (CPlan* other : demoted) {
                other->m_Word1 = 1;
            }
            if (rename) {
                doc->RenameMap(newName, name);
            }
            before.Into(*map);
            // In a rename the map file may already hold the new name when the user file fails, so
            // it is written again under the old one.
            if (rename) {
                SaveMapFile(*doc);
            }
        }
    }
    if (!saved) {
        return false;
    }
    if (rename) {
        if (auto* maps = GetDlgItem<CComboBox>(IDC_MAPS)) {
            const int entry = maps->FindStringExact(-1, name);
            if (entry >= 0) {
                // Deleting the selected entry clears the selection, so it is noted first and set
                // again on the new entry. InsertString puts the new name in the old place. When
                // the save comes from a change of map, another entry is selected and stays so.
                const bool shown = maps->GetCurSel() == entry;
                maps->DeleteString(static_cast<UINT>(entry));
                maps->InsertString(entry, newName);
                if (shown) {
                    maps->SetCurSel(entry);
                }
            }
        }
        if (m_strMap == name) {
            m_strMap = newName;
        }
    }
    if (doc->m_pCurrentMap == map) {
        doc->UpdateAllViews(nullptr);
    }
    if (m_pPreviewMap == map) {
        m_pPreviewMap = nullptr; // the chosen picture is the map's now
    }
    m_bChanged = 0;
    m_bRenaming = 0;
    m_bRefused = 0;
    GetDlgItem(IDC_SAVE)->EnableWindow(FALSE);
    GetDlgItem(IDC_DESCRIPTION)->EnableWindow(FALSE);
    return true;
}

void CEditMapDlg::OnDeleteMap() {
    UpdateData(TRUE);
    CLocatorDoc* doc = Doc();
    if (m_strMap.empty() || !doc) {
        return;
    }
    // The monitor map is not in the list but counts in m_Plans. With it, 3 entries are needed so
    // that one ordinary map remains; without it, 2 are enough.
    const int needed = doc->m_Plans.Get(CLocatorDoc::kMonitorMapKey) ? 3 : 2;
    if (doc->m_Plans.GetCount() < needed) {
        AfxMessageBox("Only one map listed.  Map cannot be deleted.");
        return;
    }
    auto* map = dynamic_cast<CPlan*>(doc->m_Plans.Get(m_strMap));
    if (!map) {
        return;
    }
    if (!map->m_SiteList.IsEmpty()) {
        AfxMessageBox("Selected map contains icons. All icons\nmust be removed before map can be "
                      "deleted.");
        return;
    }
    if (AfxMessageBox("Selected map will be deleted.", MB_YESNO) != IDYES) {
        return;
    }
    auto* maps = GetDlgItem<CComboBox>(IDC_MAPS);
    const int position = maps ? maps->GetCurSel() : -1;
    const bool lastButOne = doc->m_Plans.GetCount() == 2;
    const bool wasCurrent = doc->m_pCurrentMap == map;
    const std::string key = m_strMap;
    {
        CLocatorDoc::CollectionChange change(*doc);
        // The map leaves the collection before the file is written but is deleted only after the
        // file accepted the change, so a failed write can put the same object back.
        doc->m_Plans.RemoveKey(key);
        doc->RebuildPlanArrays();
        if (!SaveMapFile(*doc)) {
            // Kept, as the file still has it.
            doc->m_Plans.SetAt(key, map);
            doc->RebuildPlanArrays();
            return;
        }
        if (lastButOne || wasCurrent) {
            CPlan* next = nullptr;
            if (!lastButOne && maps) {
                // The list still contains the map being deleted, so the next one must be another
                // entry: deleting entry 0 moves to entry 1, deleting entry 3 moves to entry 0.
                next =
                    dynamic_cast<CPlan*>(doc->m_Plans.Get(maps->GetLBText(position == 0 ? 1 : 0)));
            }
            doc->m_pCurrentMap = next;
            doc->SetCurrentMap(next);
            doc->UpdateAllViews(nullptr);
        }
        // No pointer to the map may outlive it. A preview pointer left here would make
        // DropPicturePreview write to a deleted object when the dialog closes.
        if (doc->m_pCurrentMap == map) {
            doc->m_pCurrentMap = nullptr;
        }
        if (m_pPreviewMap == map) {
            m_pPreviewMap = nullptr;
        }
        delete map;
    }
    if (maps && position >= 0) {
        maps->DeleteString(static_cast<UINT>(position));
        maps->SetCurSel(-1);
    }
    EnableEditControls(false);
    SetDlgItemText(IDC_DESCRIPTION, "");
    SetDlgItemText(IDC_PICTURE, "");
    // An empty m_strMap marks that no map is chosen, so the next choice enables the controls
    // again.
    m_strMap.clear();
    m_strDescription.clear();
    m_strPicture.clear();
    m_bChanged = 0;
    m_bRenaming = 0;
    GetDlgItem(IDC_SAVE)->EnableWindow(FALSE);
    GetDlgItem(IDC_DESCRIPTION)->EnableWindow(FALSE);
}

// Asks before storing pending edits, and a No leaves the dialog open with them. A refused rename
// keeps it open too, so that another name can be typed.
void CEditMapDlg::OnOK() {
    if (!CheckDescription()) {
        return;
    }
    if (m_bChanged) {
        if (AfxMessageBox(kMapWillBeSaved, MB_YESNO) != IDYES) {
            return;
        }
        SaveMap(m_strMap);
    }
    if (!m_bRefused) {
        EndDialog(IDOK);
    }
}

int RunEditMapDialog(ConsoleServices& services, CWnd* parent) {
    return RunPrivilegedDialog<CEditMapDlg>(services, parent);
}
