/*
 * Edits the picture of the monitor map, the entry kept in the document's plans under
 * kMonitorMapKey. The buttons change just the text box; OnOK carries its text to the map, making
 * the map if there is none, and then has the document save.
 */
#include "console/dialogs/maps/CMonitorPlanDlg.h"

#include "console/dialogs/maps/MapPicture.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CMonitorPlan.h"
#include "platform/afx/DataExchange.h"
#include "platform/afx/Prompts.h"

namespace {

constexpr UINT kNoId = static_cast<UINT>(-1);
constexpr CPoint kPlanLocation{10, 10};
constexpr int kSmallScreenHeight = 480;

} // namespace

const DialogTemplate& CMonitorPlanDlg::Template() {
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Monitor Plan",
        .cx = 200,
        .cy = 76,
        .controls = {
            Static(kNoId, "Monitor Map Picture", {8, 8, 120, 9}),
            Edit(IDC_FILE, {8, 18, 184, 13}, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
            PushButton(IDC_SELECT_FILE, "Select File", {8, 36, 60, 14}, WS_TABSTOP),
            PushButton(IDC_DEFAULT, "Default", {76, 36, 60, 14}, WS_TABSTOP),
            PushButton(IDOK, "OK", {36, 56, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDCANCEL, "Cancel", {114, 56, 50, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

CMonitorPlanDlg::CMonitorPlanDlg(ConsoleServices& services, CWnd* pParent)
    : CDialog(Template(), pParent), m_services(services) {
    MapCommand(IDC_DEFAULT, &CMonitorPlanDlg::OnDefault);
    MapCommand(IDC_SELECT_FILE, &CMonitorPlanDlg::OnSelectFile);
}

// Null when there is no document, no entry under the key, or an entry that is not a CSite; callers
// must handle it.
CSite* CMonitorPlanDlg::MonitorMap() const {
    CLocatorDoc* doc = m_services.Document();
    return doc ? dynamic_cast<CSite*>(doc->m_Plans.Get(CLocatorDoc::kMonitorMapKey)) : nullptr;
}

void CMonitorPlanDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_FILE, m_strFileName);
}

BOOL CMonitorPlanDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const CSite* plan = MonitorMap();
    SetDlgItemText(IDC_FILE, plan ? plan->m_String1 : kDefaultPicture);
    return TRUE;
}

void CMonitorPlanDlg::OnDefault() {
    SetDlgItemText(IDC_FILE, kDefaultPicture);
}

void CMonitorPlanDlg::OnSelectFile() {
    UpdateData(TRUE);
    const std::string folder = m_services.Settings().Get(Profile::GraphicsFolder);
    const MapPictureResult result =
        ChooseMapPicture(folder, kMapPicturePatterns, this, {"Monitor File", kOutsideWarning});
    // Any other outcome leaves the name in the box as it was.
    if (result.choice == PictureChoice::Chosen) {
        SetDlgItemText(IDC_FILE, result.fileName);
    }
}

// Asks first, so a No leaves both the map and the typed name untouched and the dialog open.
void CMonitorPlanDlg::OnOK() {
    if (AfxMessageBox("Save Monitor Plan Setup ?", MB_YESNO) != IDYES) {
        return;
    }
    UpdateData(TRUE);
    CLocatorDoc* doc = m_services.Document();
    if (!doc) {
        return;
    }
    {
        CLocatorDoc::CollectionChange change(*doc);
        CSite* plan = MonitorMap();
        if (plan) {
            plan->m_String1 = m_strFileName;
            // The location is set on each save, so an existing map stored elsewhere moves to 10,
            // 10, where a new one starts.
            plan->m_Location = kPlanLocation;
        } else {
            plan = new CMonitorPlan(kPlanLocation, m_strFileName, 0, 0, "", "", "", 0, 0, 0);
            // The collection holds the new object from here on; the dialog keeps no pointer to it.
            doc->m_Plans.SetAt(CLocatorDoc::kMonitorMapKey, plan);
        }
        // For the default picture m_Word3 follows the screen height: 0 at 480 lines, 1 otherwise.
        // With another file an existing map keeps its value and a new one has the 0 it was made
        // with.
        if (m_strFileName == kDefaultPicture) {
            plan->m_Word3 = m_nScreenHeight == kSmallScreenHeight ? 0 : 1;
        }
    }
    // Saved after the block, once the change object has ended.
    doc->SaveIconicFile();
    EndDialog(IDOK);
}
