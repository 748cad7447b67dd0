/*
 * Collects the description, picture and two marks of a new map and turns them into a plan object
 * in the document. Both ways of creating a map first pass UpdateData and CheckDescription, which
 * fills m_Demoted with the overview maps that are to lose their mark; CreateMap then uses up that
 * list. OK only closes the dialog, so RunNewMapDialog calls CreateMap afterwards, while the Create
 * button calls it with the dialog still open. CreateMap therefore works from the member variables
 * and not from the controls.
 */
#include "console/dialogs/maps/CNewMapDlg.h"

#include "console/dialogs/common/PrivilegedDialog.h"
#include "console/dialogs/maps/MapPicture.h"
#include "console/dialogs/maps/MapRules.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CPlan.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/DataExchange.h"
#include "platform/afx/Edit.h"
#include "platform/afx/Prompts.h"

namespace {

constexpr UINT kNoId = static_cast<UINT>(-1);
// What CreateSiteObject makes a map of.
constexpr int kMapKind = 13;

} // namespace

const DialogTemplate& CNewMapDlg::Template() {
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "New Map",
        .cx = 200,
        .cy = 104,
        .controls = {
            Static(kNoId, "Description", {8, 10, 50, 9}),
            Edit(IDC_DESCRIPTION, {62, 8, 80, 12}, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
            PushButton(IDC_CHOOSE_PICTURE, "Picture...", {8, 26, 50, 14}, WS_TABSTOP),
            Edit(IDC_PICTURE, {62, 27, 80, 12}, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER).Hidden(),
            Check(IDC_OVERVIEW, "Overview map", {8, 46, 80, 10}, BS_AUTOCHECKBOX | WS_TABSTOP),
            Check(IDC_REMOTE, "Remote map", {8, 60, 80, 10}, BS_AUTOCHECKBOX | WS_TABSTOP),
            PushButton(IDC_CREATE, "Create", {8, 82, 50, 14}, WS_TABSTOP),
            PushButton(IDOK, "OK", {86, 82, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDCANCEL, "Cancel", {142, 82, 50, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

CNewMapDlg::CNewMapDlg(ConsoleServices& services, CWnd* pParent)
    : CDialog(Template(), pParent), m_services(services) {
    MapCommand(IDC_CHOOSE_PICTURE, &CNewMapDlg::OnChoosePicture);
    MapCommand(IDC_CREATE, &CNewMapDlg::OnCreateMap);
}

BOOL CNewMapDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (auto* description = GetDlgItem<CEdit>(IDC_DESCRIPTION)) {
        description->LimitText(kMaxMapName);
        m_Font.CreateFont(-11, 0, 0, 0, 400, FALSE, FALSE, 0, 0, 0, 0, 0, 38, "Arial");
        description->SetFont(&m_Font);
    }
    GotoDlgCtrl(GetDlgItem(IDC_DESCRIPTION));
    // FALSE keeps the focus set above; TRUE would let the dialog manager give it to the first tab
    // stop.
    return FALSE;
}

void CNewMapDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_DESCRIPTION, m_strDescription);
    DDV_MaxChars(pDX, m_strDescription, kMaxMapName);
    DDX_Check(pDX, IDC_OVERVIEW, m_bOverview);
    DDX_Text(pDX, IDC_PICTURE, m_strPicture);
    DDX_Check(pDX, IDC_REMOTE, m_bRemote);
}

void CNewMapDlg::OnChoosePicture() {
    UpdateData(TRUE);
    const std::string folder = m_services.Settings().Get(Profile::GraphicsFolder);
    const MapPictureResult result = ChooseMapPicture(folder, kMapPicturePatterns, this);
    // A cancelled or refused choice leaves the earlier picture in place.
    if (result.choice != PictureChoice::Chosen) {
        return;
    }
    m_strPicture = result.fileName;
    // The name must also go into the control: DoDataExchange reads IDC_PICTURE back into
    // m_strPicture at the next UpdateData(TRUE), which would otherwise overwrite the choice with
    // the control's old text.
    SetDlgItemText(IDC_PICTURE, m_strPicture);
    GetDlgItem(IDC_PICTURE)->ShowWindow(SW_SHOW);
}

bool CNewMapDlg::CheckDescription() {
    // An earlier attempt may have passed the checks and then been declined at the save question.
    // Its list must not survive, or maps not confirmed this time would be demoted.
    m_Demoted.clear();
    const CLocatorDoc* doc = m_services.Document();
    if (m_strDescription.empty() || !doc) {
        AfxMessageBox(kNoMapDescription);
        GotoDlgCtrl(GetDlgItem(IDC_DESCRIPTION));
        return false;
    }
    if (IsMapNameTaken(*doc, m_strDescription)) {
        AfxMessageBox(kMapNameTaken);
        GotoDlgCtrl(GetDlgItem(IDC_DESCRIPTION));
        return false;
    }
    if (m_bOverview) {
        std::optional<std::vector<CPlan*>> demoted = ConfirmOverviewChange(
            *doc, nullptr,
            "Another overview map already exists.\nMake current map new overview map?");
        // No value means the user answered No, and the dialog stays open. An empty list is
        // different: no other map carries the mark, and creation goes on.
        if (!demoted) {
            return false;
        }
        m_Demoted = std::move(*demoted);
    }
    return true;
}

bool CNewMapDlg::CreateMap() {
    CLocatorDoc* doc = m_services.Document();
    if (!doc || m_strDescription.empty() || IsMapNameTaken(*doc, m_strDescription)) {
        return false;
    }
    {
        // The block ends the life of the change object before SaveMapFile runs.
        CLocatorDoc::CollectionChange change(*doc);
        doc->CreateSiteObject(CPoint(0, 0), m_strPicture, kMapKind,
                              static_cast<uint16_t>(m_bOverview ? 1 : 0), 0, m_strDescription, "",
                              0);
        // The new map is fetched back under its description. If no plan is found there, the method
        // leaves before any other map is demoted, so the old overview mark survives a failed
        // creation.
        auto* map = dynamic_cast<CPlan*>(doc->m_Plans.Get(m_strDescription));
        if (!map) {
            return false;
        }
        map->m_Word4 = m_bRemote ? kRemoteMark : 0;
        for (CPlan* other : m_Demoted) {
            other->m_Word1 = 0;
        }
        m_Demoted.clear();
    }
    return SaveMapFile(*doc);
}

// The save question comes before the checks, and No closes the whole dialog as cancelled. In
// OnCreateMap the checks come first and No returns to the dialog. A failed check keeps the dialog
// open in both.
void CNewMapDlg::OnOK() {
    if (AfxMessageBox(kMapWillBeSaved, MB_YESNO) != IDYES) {
        EndDialog(IDCANCEL);
        return;
    }
    if (!UpdateData(TRUE) || !CheckDescription()) {
        return;
    }
    EndDialog(IDOK);
}

void CNewMapDlg::OnCreateMap() {
    if (!UpdateData(TRUE) || !CheckDescription()) {
        return;
    }
    if (AfxMessageBox(kMapWillBeSaved, MB_YESNO) != IDYES) {
        return;
    }
    CreateMap();
}

int RunNewMapDialog(ConsoleServices& services, CWnd* parent) {
    // Without the right the dialog is not even built, and the caller gets the same result as for
    // Cancel.
    if (!CurrentUserHolds(services, CNewMapDlg::kRight)) {
        return IDCANCEL;
    }
    CNewMapDlg dialog(services, parent);
    const int result = dialog.DoModal();
    if (result == IDOK) {
        dialog.CreateMap();
    }
    return result;
}
