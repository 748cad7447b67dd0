/*
 * Runs one modal dialog in two modes: picking a dome and one of its presets, or picking a VCR
 * number. OnInitDialog fills the lists from the document and the opener's start values; the two
 * selection handlers then keep m_nCamera and m_nPreset in step with the lists and decide which
 * button is enabled. In preset mode a programmed preset leads to OK and an unprogrammed one to the
 * go-to button, and OnOK relies on that button state. An existing icon gets the chosen pair
 * written into it; otherwise the result stays in the public members.
 */
#include "console/dialogs/sites/CPresetIconDlg.h"

#include "console/dialogs/sites/CameraNumbers.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CPlan.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/Prompts.h"

#include <algorithm>

namespace {

constexpr uint8_t kPresetIconType = 4;
constexpr int kHelixPresets = 62;
constexpr int kDomePresets = 10;

} // namespace

const DialogTemplate& CPresetIconDlg::Template() {
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Preset Icon Setup",
        .cx = 190,
        .cy = 84,
        .controls = {
            Static(IDC_CAMERA_LABEL, "Select Site #", {8, 8, 80, 9}),
            Combo(IDC_CAMERAS, {8, 18, 80, 120}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            Static(IDC_PRESET_LABEL, "Select Preset #", {100, 8, 80, 9}),
            Combo(IDC_PRESETS, {100, 18, 80, 120}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            PushButton(IDC_GOTO_PRESET, "Go To Preset", {100, 38, 80, 14}, WS_TABSTOP),
            PushButton(IDOK, "OK", {30, 62, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDCANCEL, "Cancel", {110, 62, 50, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

CPresetIconDlg::CPresetIconDlg(ConsoleServices& services, CWnd* pParent)
    : CDialog(Template(), pParent), m_services(services) {
    MapNotify(IDC_CAMERAS, CBN_SELENDOK, &CPresetIconDlg::OnSelectCamera);
    MapNotify(IDC_PRESETS, CBN_SELENDOK, &CPresetIconDlg::OnSelectPreset);
    MapCommand(IDC_GOTO_PRESET, &CPresetIconDlg::OnGotoPreset);
}

int CPresetIconDlg::PresetCount(const CPTZCmraSite& dome) {
    return dome.m_Word1 == CPTZCmraSite::kHelixDomeIcon ? kHelixPresets : kDomePresets;
}

bool CPresetIconDlg::IsProgrammed(const CPTZCmraSite& dome, int preset) {
    // The preset list can be longer than the dome's table, so the index is checked at both ends
    // before the word is read. A word of 3000 leaves 0 and counts as not programmed, 3012 leaves
    // 12 and counts as programmed.
    return preset >= 0 && preset < dome.m_WordArray.GetSize() &&
           dome.m_WordArray[preset] % 1000 != 0;
}

std::string CPresetIconDlg::CameraLine(int number, const CSite* camera) {
    std::string line = std::to_string(number);
    if (!camera) {
        return line;
    }
    // The blanks bring the text to the fifth column for one, two and three digits alike: 7 gets
    // three, 42 two and 120 one.
    line += number < 10 ? "   " : number < 100 ? "  " : " ";
    if (camera->m_Byte != CPTZCmraSite::kTypeTag) {
        return line + "Fixed Camera";
    }
    return line + (camera->m_String3.empty() ? "*" : camera->m_String3);
}

const CSite* CPresetIconDlg::FindCamera(int number) const {
    return CameraAt(m_pDoc, number);
}

CPTZCmraSite* CPresetIconDlg::FindDome(int number) const {
    return CameraAs<CPTZCmraSite>(m_pDoc, number);
}

// Position in the list equals preset number. ResetContent also drops the selection, so a caller
// has to select a preset or reset m_nPreset afterwards.
void CPresetIconDlg::FillPresets(const CPTZCmraSite& dome) {
    auto* presets = GetDlgItem<CComboBox>(IDC_PRESETS);
    presets->ResetContent();
    for (int i = 0; i < PresetCount(dome); ++i) {
        presets->AddString(std::to_string(i) + (IsProgrammed(dome, i) ? " *" : ""));
    }
}

void CPresetIconDlg::ShowPresets(bool show) {
    GetDlgItem(IDC_PRESET_LABEL)->ShowWindow(show ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_PRESETS)->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CPresetIconDlg::EnableButtons(bool ok, bool gotoPreset) {
    GetDlgItem(IDOK)->EnableWindow(ok);
    GetDlgItem(IDC_GOTO_PRESET)->EnableWindow(gotoPreset);
}

BOOL CPresetIconDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_pDoc = m_services.Document();
    m_bGotoPreset = 0;
    auto* cameras = GetDlgItem<CComboBox>(IDC_CAMERAS);
    if (m_bVcrMode) {
        SetWindowText("VCR Setup");
        ShowPresets(false);
        SetDlgItemText(IDC_CAMERA_LABEL, "Select VCR #");
        EnableButtons(false, false);
        // Positions start at 0 while the lines start at 1, so choosing "5" later leaves 4 in
        // m_nCamera.
        for (int vcr = 1; vcr <= kVcrCount; ++vcr) {
            cameras->AddString(std::to_string(vcr));
        }
        m_nCamera = -1; // a VCR is chosen anew
        return TRUE;
    }
    const int count = std::clamp(m_services.CameraCount(), 0, CLocatorDoc::kSiteKeys);
    // A number without a site gets a line too, and the list is not sorted, so a position is the
    // camera number itself. Skipping empty numbers would break each SetCurSel and GetCurSel on
    // this list.
    for (int n = 0; n < count; ++n) {
        cameras->AddString(CameraLine(n, FindCamera(n)));
    }
    // A start number past the end is dropped before the list or the dome lookup uses it; with 16
    // cameras, 16 is already out because numbers begin at 0.
    if (m_nCamera >= count) {
        m_nCamera = -1;
    }
    cameras->SetCurSel(m_nCamera);
    const CPTZCmraSite* dome = FindDome(m_nCamera);
    if (!m_bNewIcon && m_pIcon && dome) {
        FillPresets(*dome);
        auto* presets = GetDlgItem<CComboBox>(IDC_PRESETS);
        // A preset the dome does not offer (one stored by mistake) is chosen anew.
        const int preset = m_pIcon->m_Word3 < presets->GetCount() ? m_pIcon->m_Word3 : -1;
        presets->SetCurSel(preset);
        m_nPreset = preset;
        EnableButtons(preset >= 0, false);
        return TRUE;
    }
    // With m_pIcon null, OnOK writes no icon and IsShownElsewhere leaves none out of its search.
    m_pIcon = nullptr;
    ShowPresets(false);
    EnableButtons(false, false);
    return TRUE;
}

void CPresetIconDlg::OnSelectCamera() {
    auto* cameras = GetDlgItem<CComboBox>(IDC_CAMERAS);
    const int previous = m_nCamera;
    const int number = cameras->GetCurSel();
    if (number < 0) {
        return;
    }
    // Picking the shown camera again must not reach the code below, which would throw away the
    // preset already chosen.
    if (number == previous) {
        GetDlgItem(IDCANCEL)->SetFocus();
        return;
    }
    m_nCamera = number;
    if (m_bVcrMode) {
        GetDlgItem(IDOK)->EnableWindow(TRUE);
        return;
    }
    const CPTZCmraSite* dome = FindDome(number);
    // An empty number and a fixed camera are both refused. The list and m_nCamera go back
    // together, so the preset list still belongs to the camera shown.
    if (!dome) {
        AfxMessageBox(FindCamera(number) ? "No Such PTZ/Helix Site Exists. Try Again"
                                         : "No Such Site Exists. Try Again");
        cameras->SetCurSel(previous);
        m_nCamera = previous;
        return;
    }
    if (previous < 0) {
        ShowPresets(true);
    }
    FillPresets(*dome);
    // The preset is chosen anew for the new camera: until then nothing can be stored.
    m_nPreset = -1;
    EnableButtons(false, false);
}

// Looks through the current list for a preset icon with the same camera in m_Word2 and preset in
// m_Word3. The edited icon is left out, or choosing its own pair again would be refused. Without a
// document or a list, no pair counts as taken.
bool CPresetIconDlg::IsShownElsewhere(int camera, int preset) const {
    if (!m_pDoc || !m_pDoc->m_pCurrentList) {
        return false;
    }
    for (const CObject* object : *m_pDoc->m_pCurrentList) {
        const auto* site = dynamic_cast<const CSite*>(object);
        if (site && site != m_pIcon && site->m_Byte == kPresetIconType && site->m_Word2 == camera &&
            site->m_Word3 == preset) {
            return true;
        }
    }
    return false;
}

void CPresetIconDlg::OnSelectPreset() {
    if (m_bVcrMode) {
        return;
    }
    auto* presets = GetDlgItem<CComboBox>(IDC_PRESETS);
    const int previous = m_nPreset;
    const int preset = presets->GetCurSel();
    if (preset < 0) {
        return;
    }
    if (preset == previous) {
        GetDlgItem(IDCANCEL)->SetFocus();
        return;
    }
    const CPTZCmraSite* dome = FindDome(m_nCamera);
    if (!dome) {
        return;
    }
    // The preset becomes the current choice, but only for calling it up. The search for a
    // duplicate is skipped because this pair cannot be stored.
    if (!IsProgrammed(*dome, preset)) {
        m_nPreset = preset;
        EnableButtons(false, true);
        return;
    }
    // Only the list needs restoring: m_nPreset has not changed yet, and the buttons still match
    // the earlier preset.
    if (IsShownElsewhere(m_nCamera, preset)) {
        AfxMessageBox("Such Preset Icon Is Already Placed");
        presets->SetCurSel(previous);
        return;
    }
    m_nPreset = preset;
    EnableButtons(true, false);
}

void CPresetIconDlg::OnGotoPreset() {
    if (m_bVcrMode || m_nCamera < 0 || m_nPreset < 0) {
        return;
    }
    // Both ways out end with IDOK; this flag tells the opener that the icon was not written.
    m_bGotoPreset = 1;
    EndDialog(IDOK);
}

void CPresetIconDlg::OnOK() {
    if (m_bVcrMode) {
        if (m_nCamera >= 0) {
            EndDialog(IDOK);
        }
        return;
    }
    m_bGotoPreset = 0;
    if (m_nCamera < 0) {
        AfxMessageBox("Please, Select Site #");
        return;
    }
    // Enter while OK is still disabled: a preset has not been chosen, or cannot be stored.
    if (m_nPreset < 0 || !GetDlgItem(IDOK)->IsWindowEnabled()) {
        return;
    }
    if (AfxMessageBox("Current Option Will Be Saved", MB_YESNO) != IDYES) {
        return;
    }
    if (!m_bNewIcon && m_pIcon && m_pDoc) {
        CLocatorDoc::CollectionChange change(*m_pDoc);
        // Both numbers were checked to be 0 or more above, so the casts cannot turn -1 into 65535.
        // The two words form one pair and are written together while `change` is alive.
        m_pIcon->m_Word2 = static_cast<uint16_t>(m_nCamera);
        m_pIcon->m_Word3 = static_cast<uint16_t>(m_nPreset);
    }
    EndDialog(IDOK);
}
