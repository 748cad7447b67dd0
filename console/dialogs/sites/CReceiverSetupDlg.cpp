/*
 * Loads a receiver's record into the controls and writes the controls back on OK, on a switch to
 * another number, or before the auxiliary buttons open. The tables kListWords and kPolarities
 * drive both directions, so a setting is read from and written to the same word. Choosing a number
 * and filing the record go through the shared camera number helpers, which call back into this
 * class for its own steps. m_nSiteNumber ties these together: at -1 nothing is chosen and OK stays
 * disabled.
 */
#include "console/dialogs/sites/CReceiverSetupDlg.h"

#include "console/dialogs/common/TitleFilter.h"
#include "console/dialogs/sites/CameraNumbers.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CPlan.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/Prompts.h"
#include "platform/base/Format.h"

namespace {

using Self = CReceiverSetupDlg;
constexpr CameraKindSuffixes kSuffixes{" Fixed", " Helix", ""};
// A receiver's number is no fixed camera's nor a HelixDome's (which has a dialog of its own).
constexpr CameraNumberRules kNumberRules{
    [](const CSite& found) -> const char* {
        // A null result accepts the site, since ChooseCameraNumber takes any text returned as a
        // refusal. The tag is tested first because m_Word1 is compared with the Helix code only
        // for a PTZ site.
        if (found.m_Byte != CPTZCmraSite::kTypeTag) {
            return "Number Assigned To Fixed Camera. Try Again !";
        }
        return found.m_Word1 == kHelixIconCode ? "Number Assigned To HelixDome. Try Again !"
                                               : nullptr;
    },
    "No Such P/T/Z Site Exists. Try Again",
};

// The settings lists and the record word each stores its position in (Word4 for the type).
struct ListWord {
    UINT list;
    int word;  // -1: Word4
    int fresh; // the position a receiver without a record starts with
};
// The record holds a position, not the text: "100%" in the cycle list is stored as 2 in word 9.
// Reordering the items in the template would therefore change what saved records mean. The order
// also differs between lists: "Yes" is 0 for auto start but 1 for invert.
constexpr ListWord kListWords[] = {
    {Self::IDC_CYCLE, 9, 2},        {Self::IDC_INVERT, 8, 0}, {Self::IDC_AUTO_START, 2, 0},
    {Self::IDC_LAMP_VOLTAGE, 7, 0}, {Self::IDC_TYPE, -1, 0},
};
// The polarity pairs: "+" stores 0, "-" 1.
struct Polarity {
    UINT plus;
    UINT minus;
    int word;
};
constexpr Polarity kPolarities[] = {
    {Self::IDC_ZOOM_PLUS, Self::IDC_ZOOM_MINUS, 3},
    {Self::IDC_FOCUS_PLUS, Self::IDC_FOCUS_MINUS, 4},
    {Self::IDC_IRIS_PLUS, Self::IDC_IRIS_MINUS, 5},
};
// Everything that needs a chosen number; the number list and the prompt never go.
constexpr UINT kSettings[] = {
    Self::IDC_DESCRIPTION,
    Self::IDC_TITLE,
    Self::IDC_TITLE_LABEL,
    Self::IDC_DESCRIPTION_LABEL,
    Self::IDC_TYPE_LABEL,
    Self::IDC_INVERT_LABEL,
    Self::IDC_CYCLE_LABEL,
    Self::IDC_AUTO_START_LABEL,
    Self::IDC_LAMP_VOLTAGE_LABEL,
    Self::IDC_TYPE,
    Self::IDC_AUTO_START,
    Self::IDC_CYCLE,
    Self::IDC_INVERT,
    Self::IDC_LAMP_VOLTAGE,
    Self::IDC_ZOOM_PLUS,
    Self::IDC_ZOOM_MINUS,
    Self::IDC_FOCUS_PLUS,
    Self::IDC_FOCUS_MINUS,
    Self::IDC_IRIS_PLUS,
    Self::IDC_IRIS_MINUS,
    Self::IDC_ZOOM_GROUP,
    Self::IDC_FOCUS_GROUP,
    Self::IDC_IRIS_GROUP,
    Self::IDC_SETTINGS_GROUP,
    Self::IDC_PRESETS,
    Self::IDC_AUXILIARY,
    Self::IDC_RECORDER,
    Self::IDC_SYNC_TITLE,
    IDOK,
};

} // namespace

const DialogTemplate& CReceiverSetupDlg::Template() {
    // Apart from the prompt, the number list and Cancel, the controls start disabled, and
    // EnableSettings turns on those named in kSettings. A control added with these styles has to
    // be entered there as well, or it stays disabled. WS_GROUP on each "+" button opens a new
    // group, which keeps the three polarity pairs apart.
    constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_DISABLED;
    constexpr DWORD kOff = WS_DISABLED;
    constexpr DWORD kTab = WS_TABSTOP | WS_DISABLED;
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "P/T/Z Receiver Setup",
        .cx = 250,
        .cy = 186,
        .controls = {
            Static(IDC_PROMPT, "Select P/T/Z Site #", {7, 5, 80, 9}),
            Combo(IDC_SITE, {7, 15, 70, 120}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            Check(IDC_SYNC_TITLE, "Title From Description", {90, 15, 100, 10}, kTab),
            Static(IDC_DESCRIPTION_LABEL, "Description", {7, 32, 120, 9}, kOff),
            Edit(IDC_DESCRIPTION, {7, 42, 140, 13}, ES_AUTOHSCROLL | WS_BORDER | kTab),
            Static(IDC_TITLE_LABEL, "Monitor Title", {155, 32, 88, 9}, kOff),
            Edit(IDC_TITLE, {155, 42, 88, 13}, ES_AUTOHSCROLL | WS_BORDER | kTab),
            Group(IDC_SETTINGS_GROUP, "Receiver", {5, 60, 240, 46}, kOff),
            Static(IDC_TYPE_LABEL, "TYPE", {10, 70, 40, 9}, kOff),
            Combo(IDC_TYPE, {10, 80, 40, 60}, kList).Items({"AC", "DC"}),
            Static(IDC_INVERT_LABEL, "IVRT", {57, 70, 40, 9}, kOff),
            Combo(IDC_INVERT, {57, 80, 40, 60}, kList).Items({"No", "Yes"}),
            Static(IDC_CYCLE_LABEL, "CYCL", {104, 70, 40, 9}, kOff),
            Combo(IDC_CYCLE, {104, 80, 40, 60}, kList).Items({"0%", "50%", "100%", "Rndm"}),
            Static(IDC_AUTO_START_LABEL, "A-STT", {151, 70, 40, 9}, kOff),
            Combo(IDC_AUTO_START, {151, 80, 40, 60}, kList).Items({"Yes", "No"}),
            Static(IDC_LAMP_VOLTAGE_LABEL, "L-VOL", {198, 70, 40, 9}, kOff),
            Combo(IDC_LAMP_VOLTAGE, {198, 80, 40, 60}, kList).Items({"12", "6"}),
            Group(IDC_ZOOM_GROUP, "Z-POL", {5, 110, 76, 26}, kOff),
            Radio(IDC_ZOOM_PLUS, "+", {12, 121, 28, 10}, WS_GROUP | kTab),
            Radio(IDC_ZOOM_MINUS, "-", {44, 121, 28, 10}, kOff),
            Group(IDC_FOCUS_GROUP, "F-POL", {87, 110, 76, 26}, kOff),
            Radio(IDC_FOCUS_PLUS, "+", {94, 121, 28, 10}, WS_GROUP | kTab),
            Radio(IDC_FOCUS_MINUS, "-", {126, 121, 28, 10}, kOff),
            Group(IDC_IRIS_GROUP, "I-POL", {169, 110, 76, 26}, kOff),
            Radio(IDC_IRIS_PLUS, "+", {176, 121, 28, 10}, WS_GROUP | kTab),
            Radio(IDC_IRIS_MINUS, "-", {208, 121, 28, 10}, kOff),
            PushButton(IDC_PRESETS, "Presets", {10, 144, 70, 14}, kTab),
            PushButton(IDC_AUXILIARY, "Auxiliary Buttons", {90, 144, 70, 14}, kTab),
            PushButton(IDC_RECORDER, "Vorn Input", {170, 144, 70, 14}, kTab),
            PushButton(IDOK, "OK", {60, 166, 50, 14}, BS_DEFPUSHBUTTON | kTab),
            PushButton(IDCANCEL, "Cancel", {140, 166, 50, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

CReceiverSetupDlg::CReceiverSetupDlg(ConsoleServices& services, CWnd* pParent)
    : CSiteSetupDlg(Template(), services, pParent),
      m_titles(*this, IDC_DESCRIPTION, IDC_TITLE, IDC_SYNC_TITLE) {
    using D = CReceiverSetupDlg;
    MapNotify(IDC_SITE, CBN_SELENDOK, &D::OnSelectSite);
    // A new choice in a settings list only re-checks OK. The values stay in the controls until
    // StoreSite reads them.
    for (const ListWord& list : kListWords) {
        MapCommandFn(list.list, CBN_SELENDOK, [this] { UpdateOkButton(); });
    }
    MapCommandFn(IDC_DESCRIPTION, EN_UPDATE, [this] { m_titles.OnUpdateDescription(); });
    MapCommandFn(IDC_TITLE, EN_UPDATE, [this] { m_titles.OnUpdateTitle(); });
    MapCommand(IDC_PRESETS, &D::OnPresets);
    MapCommand(IDC_AUXILIARY, &D::OnAuxiliaryButtons);
    MapCommand(IDC_RECORDER, &D::OnRecorderInput);
}

CPTZCmraSite* CReceiverSetupDlg::FindReceiver(int number) const {
    return CameraAs<CPTZCmraSite>(m_pDoc, number);
}

BOOL CReceiverSetupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_pDoc = m_services.Document();
    m_titles.Init();
    SetDlgItemText(IDC_PROMPT, m_strPrompt);
    auto* numbers = GetDlgItem<CComboBox>(IDC_SITE);
    const int cameras = FillCameraNumbers(*numbers, m_pDoc, m_services.CameraCount(), kSuffixes);
    // The focus is set by hand, so both exits return FALSE; TRUE would let the system move it to
    // the first control. With a valid start number, LoadSite moves it on to the description.
    numbers->SetFocus();
    m_strPresetRequest.clear();
    // Without a usable start number the settings stay disabled, as the template made them, and the
    // recorder link is emptied so that none is carried over from an earlier use.
    if (m_nSiteNumber < 0 || m_nSiteNumber >= cameras) {
        m_nSiteNumber = -1;
        m_Recorder = {};
        return FALSE;
    }
    // Has to come before LoadSite, which puts the focus on the description: a disabled control
    // cannot take it.
    EnableSettings(true);
    numbers->SetCurSel(m_nSiteNumber);
    LoadSite(m_nSiteNumber);
    SetChecked(IDC_SYNC_TITLE, true);
    return FALSE;
}

void CReceiverSetupDlg::EnableSettings(bool enable) {
    for (UINT id : kSettings) {
        GetDlgItem(static_cast<int>(id))->EnableWindow(enable);
    }
    SetChecked(IDC_SYNC_TITLE, true);
    // OK is in kSettings and was just enabled with the rest; this disables it again when a list
    // has no selection.
    if (enable) {
        UpdateOkButton();
    }
}

void CReceiverSetupDlg::LoadSite(int number) {
    const CPTZCmraSite* site = FindReceiver(number);
    for (const ListWord& list : kListWords) {
        // A number without a record takes the table's start positions, so a new receiver opens
        // with cycle at "100%". Otherwise the position comes from m_Word4 for the -1 entry and
        // from the numbered word for the others.
        const int position = !site           ? list.fresh
                             : list.word < 0 ? site->m_Word4
                                             : site->GetWord(list.word);
        Select(list.list, position);
    }
    for (const Polarity& pair : kPolarities) {
        // Any word other than 0 shows as "-", and StoreSite writes "-" as 1, so a record holding 5
        // holds 1 after a save.
        const bool minus = site && site->GetWord(pair.word) != 0;
        SetChecked(pair.plus, !minus);
        SetChecked(pair.minus, minus);
    }
    ShowCameraTexts(m_titles, m_Recorder, site, m_nMode == PlaceReceiver, m_pDoc, number);
    UpdateOkButton();
    GetDlgItem(IDC_DESCRIPTION)->SetFocus();
}

void CReceiverSetupDlg::OnSelectSite() {
    // m_nSiteNumber is passed by reference so that a refusal can restore it, but an accepted
    // number is assigned only below. The save callback thus runs while the controls still show the
    // previous receiver; loading the new one first would file its values under the old number.
    const auto number =
        ChooseCameraNumber(*this, IDC_SITE, m_nSiteNumber, m_nMode == PlaceReceiver, m_pDoc,
                           kNumberRules, [this](int previous) { SaveReceiver(previous); });
    if (!number) {
        return;
    }
    m_nSiteNumber = *number;
    EnableSettings(true);
    LoadSite(*number);
}

// A list without a selection reads as -1, which would become 65535 in a 16-bit record word, so one
// such list is enough to disable OK. The result is returned so that OnOK can apply the same rule
// to Enter.
bool CReceiverSetupDlg::UpdateOkButton() {
    bool chosen = m_nSiteNumber >= 0;
    for (const ListWord& list : kListWords) {
        chosen = chosen && GetDlgItem<CComboBox>(list.list)->GetCurSel() >= 0;
    }
    GetDlgItem(IDOK)->EnableWindow(chosen);
    return chosen;
}

void CReceiverSetupDlg::OnOK() {
    // A preset request means that OnPresets is calling and has already asked the operator, so the
    // Enter step and the question below are skipped. Without one, Enter may be used up by the
    // title edits, and the dialog stays open.
    if (m_strPresetRequest.empty() && m_titles.StepOnEnter()) {
        return;
    }
    // Enter before a number is chosen: there is nothing to file.
    if (!UpdateOkButton()) {
        return;
    }
    if (m_strPresetRequest.empty() &&
        AfxMessageBox("Current Receiver Settings Will Be Saved", MB_YESNO) != IDYES) {
        return;
    }
    SaveReceiver(m_nSiteNumber);
    EndDialog(IDOK);
}

void CReceiverSetupDlg::StoreSite(CPTZCmraSite& site, int number, bool isNew) {
    if (isNew) {
        // Only a new record gets the opener's location, kind and map name; an existing one is left
        // as it was placed.
        FillPlacedCamera(site, m_pLocation, "PTZ Camera", m_nReceiverKind, number, m_strMapName);
    }
    for (const ListWord& list : kListWords) {
        const auto position = static_cast<uint16_t>(Selected(list.list));
        if (list.word < 0) {
            site.m_Word4 = position;
        } else {
            // SetWord takes the value first and the word's index second: SetWord(2, 9) stores
            // "100%" for the cycle.
            site.SetWord(position, list.word);
        }
    }
    for (const Polarity& pair : kPolarities) {
        site.SetWord(Checked(pair.plus) ? 0 : 1, pair.word);
    }
    StoreCameraTexts(m_titles, m_Recorder, site);
}

// StoreSite reads the controls when it is called back, so this must run while they still show the
// receiver of `number`.
bool CReceiverSetupDlg::SaveReceiver(int number) {
    return SaveCameraSite<CPTZCmraSite>(
        m_pDoc, number, m_nMode, *GetDlgItem<CComboBox>(IDC_SITE), kSuffixes,
        [&](CPTZCmraSite& site, bool isNew) { StoreSite(site, number, isNew); });
}

void CReceiverSetupDlg::OnPresets() {
    // A number still being placed has no record before its first save, so its presets cannot be
    // reached yet.
    if (!FindReceiver(m_nSiteNumber)) {
        return;
    }
    if (m_nReceiverKind == kHelixIconCode) {
        AfxMessageBox("HelixDome Presets In Preparation");
        return;
    }
    if (AfxMessageBox("Current Site Settings Will Be Saved", MB_OKCANCEL) != IDOK) {
        return;
    }
    // Set before OnOK, which reads it as the sign not to ask again, and left for the opener after
    // closing. Site 7 described as "Gate" gives "Site # 7  Gate".
    m_strPresetRequest =
        mor::Format("Site # %d  %s", m_nSiteNumber, m_titles.Description().c_str());
    UpdateOkButton();
    OnOK();
}

void CReceiverSetupDlg::OnAuxiliaryButtons() {
    if (m_nSiteNumber < 0 ||
        AfxMessageBox("Current Site Settings Will Be Saved", MB_OKCANCEL) != IDOK) {
        return;
    }
    // Saved first, so that the buttons open on the receiver as it now stands. This dialog remains
    // open.
    SaveReceiver(m_nSiteNumber);
    site_dialog::OpenCameraButtons(m_services, this, m_nSiteNumber);
}

void CReceiverSetupDlg::OnRecorderInput() {
    // The choice is kept in m_Recorder until StoreSite writes it to the record. LoadSite replaces
    // it, so a choice not saved before switching to another number is lost.
    site_dialog::ChooseRecorderInput(m_pDoc, m_chooseRecorderInput, m_strMapName, m_nSiteNumber,
                                     m_Recorder);
}
