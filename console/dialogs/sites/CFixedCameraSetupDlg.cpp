/*
 * Keeps the dialog's fields tied to one camera number at a time. OnInitDialog fills the number
 * list and either loads the camera the opener preset or leaves the fields disabled until a number
 * is chosen. OnSelchangeCamera hands ChooseCameraNumber a callback to SaveCamera, then moves to
 * the new number and loads its texts and recorder link. m_titles and m_Recorder hold the edits
 * until SaveCamera stores them, so a save has to come before ShowCamera refills them.
 */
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
// The rule yields a message for a site with the PTZ type tag and null for any other site.
constexpr CameraNumberRules kNumberRules{
    [](const CSite& found) -> const char* {
        return found.m_Byte == CPTZCmraSite::kTypeTag
                   ? "Number Assigned to PTZ/Helix Camera. Try Again"
                   : nullptr;
    },
    "No Such Fixed Camera Exists. Try Again",
    "Save Previous receiver Setup ?",
};
// The number list and Cancel are left out, so the user can still pick a number or leave while the
// rest is disabled.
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
        .cx = 266,
        .cy = 110,
        .controls = {
            Static(IDC_STATIC, "Camera #", {8, 8, 60, 9}),
            Combo(IDC_CAMERA, {8, 18, 60, 12}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            Static(IDC_DESCRIPTION_LABEL, "Description", {80, 8, 160, 9}),
            Edit(IDC_DESCRIPTION, {80, 18, 160, 13}, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
            Static(IDC_TITLE_LABEL, "Monitor Title", {80, 36, 80, 9}),
            Edit(IDC_TITLE, {80, 46, 80, 13}, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
            Check(IDC_AUTO_TITLE, "Title From Description", {166, 46, 94, 10}, WS_TABSTOP),
            PushButton(IDC_RECORDER_INPUT, "Recorder Input", {80, 66, 80, 14}, WS_TABSTOP),
            PushButton(IDOK, "OK", {60, 88, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDCANCEL, "Cancel", {140, 88, 50, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

CFixedCameraSetupDlg::CFixedCameraSetupDlg(ConsoleServices& services, CWnd* pParent)
    : CSiteSetupDlg(Template(), services, pParent),
      m_titles(*this, IDC_DESCRIPTION, IDC_TITLE, IDC_AUTO_TITLE) {
    // Moving through the dropped list with the arrow keys sends CBN_SELCHANGE but not
    // CBN_SELENDOK, so a camera is loaded only once the entry is accepted.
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
    // The list's count bounds the number: with 16 cameras 0 to 15 pass, while -1 or 16 starts with
    // no camera and an empty recorder link. With no cameras nothing passes.
    if (m_nCamera < 0 || m_nCamera >= cameras) {
        m_nCamera = -1;
        m_Recorder = {};
        EnableControls(false);
    } else {
        EnableControls(true);
        numbers->SetCurSel(m_nCamera);
        ShowCamera(m_nCamera);
        // EnableControls(true) moved the focus to the description, so it is brought back to the
        // number list here.
        numbers->SetFocus();
    }
    // FALSE tells the dialog manager that the focus is already set; TRUE would let it choose the
    // control itself.
    return FALSE;
}

void CFixedCameraSetupDlg::EnableControls(bool enable) {
    for (UINT id : kEnabledWithCamera) {
        GetDlgItem(static_cast<int>(id))->EnableWindow(enable);
    }
    // Each call sets the tick afresh, so an earlier untick does not carry over to the next number.
    CheckDlgButton(IDC_AUTO_TITLE, enable ? BST_CHECKED : BST_UNCHECKED);
    if (enable) {
        GetDlgItem(IDC_DESCRIPTION)->SetFocus();
    }
}

void CFixedCameraSetupDlg::ShowCamera(int number) {
    ShowCameraTexts(m_titles, m_Recorder, FindCamera(number), m_bNew != 0, m_pDoc, number);
}

void CFixedCameraSetupDlg::OnSelchangeCamera() {
    const auto number =
        ChooseCameraNumber(*this, IDC_CAMERA, m_nCamera, m_bNew != 0, m_pDoc, kNumberRules,
                           [this](int previous) { SaveCamera(previous); });
    // No number means the choice was not taken: m_nCamera and the fields stay with the previous
    // camera.
    if (!number) {
        return;
    }
    m_nCamera = *number;
    EnableControls(true);
    ShowCamera(*number);
    GetDlgItem<CComboBox>(IDC_CAMERA)->SetCurSel(*number);
}

void CFixedCameraSetupDlg::OnRecorderInput() {
    site_dialog::ChooseRecorderInput(m_pDoc, m_chooseRecorderInput, m_strMapName, m_nCamera,
                                     m_Recorder);
}

void CFixedCameraSetupDlg::FillCamera(CFixedCmraSite& camera, int number, bool isNew) {
    // Only a new camera gets its place, kind, number and map; an existing one has just its texts
    // and recorder link rewritten.
    if (isNew) {
        FillPlacedCamera(camera, m_pPlacePoint, "Fixed Camera", m_nKind, number, m_strMapName);
    }
    StoreCameraTexts(m_titles, m_Recorder, camera);
}

// Takes the number as a parameter because, during a change of camera, the one to save is the
// previous one.
void CFixedCameraSetupDlg::SaveCamera(int number) {
    SaveCameraSite<CFixedCmraSite>(
        m_pDoc, number, m_bNew, *GetDlgItem<CComboBox>(IDC_CAMERA), kSuffixes,
        [&](CFixedCmraSite& camera, bool isNew) { FillCamera(camera, number, isNew); });
}

void CFixedCameraSetupDlg::OnOK() {
    // OK is the default button, so Enter in an edit arrives here too; a true result ends the
    // handling with the dialog still open.
    if (m_titles.StepOnEnter()) {
        return;
    }
    if (AfxMessageBox("Current Receiver Settings Will Be Saved", MB_YESNO) != IDYES) {
        return;
    }
    SaveCamera(m_nCamera);
    EndDialog(IDOK);
}
