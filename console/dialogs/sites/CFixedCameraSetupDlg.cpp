#include "console/dialogs/sites/CFixedCameraSetupDlg.h"

#include "console/dialogs/common/TitleFilter.h"
#include "console/dialogs/sites/CameraNumbers.h"
#include "console/dialogs/sites/SiteDialogSupport.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CPlan.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/Prompts.h"

#include <algorithm>

namespace {

constexpr CameraKindSuffixes kSuffixes{"", " Helix", " P/T/Z"};
constexpr UINT kEnabledWithCamera[] = {
    IDOK,
    CFixedCameraSetupDlg::IDC_DESCRIPTION,
    CFixedCameraSetupDlg::IDC_DESCRIPTION_LABEL,
    CFixedCameraSetupDlg::IDC_TITLE,
    CFixedCameraSetupDlg::IDC_TITLE_LABEL,
    CFixedCameraSetupDlg::IDC_AUTO_TITLE,
    CFixedCameraSetupDlg::IDC_RECORDER_INPUT,
};

} // namespace

const DialogTemplate& CFixedCameraSetupDlg::Template() {
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Fixed Camera Setup",
        .cx = 250,
        .cy = 110,
        .controls = {
            Static(IDC_STATIC, "Camera #", {8, 8, 60, 9}),
            Combo(IDC_CAMERA, {8, 18, 60, 12}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            Static(IDC_DESCRIPTION_LABEL, "Description", {80, 8, 160, 9}),
            Edit(IDC_DESCRIPTION, {80, 18, 160, 13}, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
            Static(IDC_TITLE_LABEL, "Monitor Title", {80, 36, 80, 9}),
            Edit(IDC_TITLE, {80, 46, 80, 13}, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
            Check(IDC_AUTO_TITLE, "Title From Description", {164, 46, 86, 10}, WS_TABSTOP),
            PushButton(IDC_RECORDER_INPUT, "Recorder Input", {80, 66, 80, 14}, WS_TABSTOP),
            PushButton(IDOK, "OK", {60, 88, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDCANCEL, "Cancel", {140, 88, 50, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

CFixedCameraSetupDlg::CFixedCameraSetupDlg(ConsoleServices& services, CWnd* pParent)
    : CDialog(Template(), pParent), m_services(services),
      m_titles(*this, IDC_DESCRIPTION, IDC_TITLE, IDC_AUTO_TITLE) {
    MapNotify(IDC_CAMERA, CBN_SELENDOK, &CFixedCameraSetupDlg::OnSelchangeCamera);
    MapCommandFn(IDC_DESCRIPTION, EN_UPDATE, [this] { m_titles.OnUpdateDescription(); });
    MapCommandFn(IDC_TITLE, EN_UPDATE, [this] { m_titles.OnUpdateTitle(); });
    MapCommand(IDC_RECORDER_INPUT, &CFixedCameraSetupDlg::OnRecorderInput);
}

CFixedCmraSite* CFixedCameraSetupDlg::FindCamera(int number) const {
    return CameraAs<CFixedCmraSite>(m_pDoc, number);
}

BOOL CFixedCameraSetupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_pDoc = m_services.Document();
    m_titles.Init();
    auto* numbers = GetDlgItem<CComboBox>(IDC_CAMERA);
    const int cameras = FillCameraNumbers(*numbers, m_pDoc, m_services.CameraCount(), kSuffixes);
    numbers->SetFocus();
    if (m_nCamera < 0 || m_nCamera >= cameras) {
        m_nCamera = -1;
        m_Recorder = {};
        EnableControls(false);
    } else {
        EnableControls(true);
        numbers->SetCurSel(m_nCamera);
        ShowCamera(FindCamera(m_nCamera), m_nCamera);
        TakeRecorder(FindCamera(m_nCamera));
        numbers->SetFocus();
    }
    return FALSE;
}

void CFixedCameraSetupDlg::EnableControls(bool enable) {
    for (UINT id : kEnabledWithCamera) {
        GetDlgItem(static_cast<int>(id))->EnableWindow(enable);
    }
    CheckDlgButton(IDC_AUTO_TITLE, enable ? BST_CHECKED : BST_UNCHECKED);
    if (enable) {
        GetDlgItem(IDC_DESCRIPTION)->SetFocus();
    }
}

void CFixedCameraSetupDlg::ShowCamera(const CFixedCmraSite* camera, int number) {
    std::string title;
    if (camera) {
        title = camera->m_String4;
    } else if (m_bNew && m_pDoc) {
        m_pDoc->m_CameraTitles.Lookup(std::to_string(number), title);
    }
    m_titles.Show(camera ? camera->m_String3 : "", title);
}

void CFixedCameraSetupDlg::TakeRecorder(const CFixedCmraSite* camera) {
    m_Recorder = site_dialog::RecorderLinkOf(camera);
}

void CFixedCameraSetupDlg::OnSelchangeCamera() {
    const int previous = m_nCamera;
    auto* numbers = GetDlgItem<CComboBox>(IDC_CAMERA);
    const int number = numbers->GetCurSel();
    if (number < 0) {
        return;
    }
    if (number == previous) {
        NextDlgCtrl();
        return;
    }
    const CSite* found = CameraAt(m_pDoc, number);
    const auto restore = [&] { numbers->SetCurSel(previous); };
    if (!m_bNew && !found) {
        AfxMessageBox("No Such Fixed Camera Exists. Try Again");
        return restore();
    }
    if (found && found->m_Byte == CPTZCmraSite::kTypeTag) {
        AfxMessageBox("Number Assigned to PTZ/Helix Camera. Try Again");
        return restore();
    }
    if (m_bNew && found) {
        if (previous < 0) {
            AfxMessageBox("Site Number Already Assigned. Select Another");
            return restore();
        }
        if (AfxMessageBox("Save Previous receiver Setup ?", MB_YESNO) != IDYES) {
            return restore();
        }
        SaveCamera(previous); // creates the placed camera; the found one is edited now
    } else if (!m_bNew && previous >= 0 &&
               AfxMessageBox("Save Previous Receiver Setup ?", MB_YESNO) == IDYES) {
        SaveCamera(previous);
    }
    m_nCamera = number;
    EnableControls(true);
    ShowCamera(FindCamera(number), number);
    TakeRecorder(FindCamera(number));
    numbers->SetCurSel(number);
}

void CFixedCameraSetupDlg::OnRecorderInput() {
    site_dialog::ChooseRecorderInput(m_pDoc, m_chooseRecorderInput, m_strMapName, m_nCamera,
                                     m_Recorder);
}

void CFixedCameraSetupDlg::FillCamera(CFixedCmraSite& camera, int number, bool isNew) {
    if (isNew) {
        FillPlacedCamera(camera, m_pPlacePoint, "Fixed Camera", m_nKind, number, m_strMapName);
    }
    camera.m_String3 = m_titles.Description();
    camera.m_String4 = m_titles.Title().substr(0, kMaxTitleLength);
    site_dialog::StoreRecorderLink(m_Recorder, camera);
}

void CFixedCameraSetupDlg::SaveCamera(int number) {
    if (!m_pDoc || number < 0 || number >= CLocatorDoc::kSiteKeys) {
        return;
    }
    {
        CLocatorDoc::CollectionChange change(*m_pDoc);
        CFixedCmraSite* camera = FindCamera(number);
        if (m_bNew && !CameraAt(m_pDoc, number)) {
            m_bNew = 0;
            camera = new CFixedCmraSite();
            FillCamera(*camera, number, true);
            FilePlacedCamera(*m_pDoc, camera, number, *GetDlgItem<CComboBox>(IDC_CAMERA),
                             kSuffixes);
        } else if (camera) {
            FillCamera(*camera, number, false);
        }
    }
    site_dialog::SaveIconicFile(*m_pDoc);
}

void CFixedCameraSetupDlg::OnOK() {
    if (m_titles.StepOnEnter()) {
        return;
    }
    if (AfxMessageBox("Current Receiver Settings Will Be Saved", MB_YESNO) != IDYES) {
        return;
    }
    SaveCamera(m_nCamera);
    EndDialog(IDOK);
}
