/*
 * Edits the settings of one alarm contact, with or without an icon on a map, and stores them in
 * the document. Choosing a number runs OnSelectAlarm, which may save the previous contact, then
 * LoadContact spreads the record over the controls. ContactWords gathers the controls back into
 * words, FillContact writes them to a record, and SaveContact decides which collection holds it.
 * List positions are stored as values, so the fill order of the lists is part of the data format.
 * m_nAlarm is the number being edited, or -1 while none is chosen, and m_bNewSite tells whether
 * saving places a new icon.
 */
#include "console/dialogs/sites/CAlarmSiteSetupDlg.h"

#include "console/devices/AlarmState.h"
#include "console/devices/AlarmStateTable.h"
#include "console/dialogs/common/ComboEntries.h"
#include "console/dialogs/common/NumberMark.h"
#include "console/dialogs/sites/CAlarmSelectDlg.h"
#include "console/dialogs/sites/SiteDialogSupport.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CAlarmSite.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/Edit.h"
#include "platform/afx/Prompts.h"
#include "platform/base/Format.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

using Self = CAlarmSiteSetupDlg;
using mor::devices::AlarmState::StatusContact;

// Both lists are filled by one loop that runs to the larger count, so different values here would
// give the shorter list surplus entries.
constexpr int kMonitors = 64;
constexpr int kPresets = 64;
constexpr const char* kCaution =
    "Caution !\nSelection May Affect Operation Of The\nEntire System. Press OK To Proceed Or\n"
    "Cancel To Escape. Contact Factory For Assistance.";
constexpr const char* kEditCaption = "Edit Alarm. No Renumbering Possible";

// Shown, enabled and disabled together (the status contact box is only shown with them).
constexpr UINT kContactFields[] = {
    Self::IDC_MONITOR,         Self::IDC_MONITOR_LABEL, Self::IDC_STILL,
    Self::IDC_ACK_LEVEL,       Self::IDC_SHUNT_LABEL,   Self::IDC_SHUNT_LEVEL,
    Self::IDC_PRIORITY_LABEL,  Self::IDC_SENSE_LABEL,   Self::IDC_FUNCTION2,
    Self::IDC_PRIORITY,        Self::IDC_HOLD,          Self::IDC_FUNCTION2_LABEL,
    Self::IDC_WORD3,           Self::IDC_CALL_CAMERA,   Self::IDC_SHOW_MAP,
    Self::IDC_MAP_LABEL,       Self::IDC_SOURCE_LABEL,  Self::IDC_HOLD_LABEL,
    Self::IDC_CAMERA_LABEL,    Self::IDC_CAMERA,        Self::IDC_SERIAL,
    Self::IDC_NUMBER_LABEL,    Self::IDC_DIGITAL,       Self::IDC_NORMALLY_CLOSED,
    Self::IDC_NORMALLY_OPEN,   Self::IDC_INSTRUCTIONS,  Self::IDC_INSTRUCTIONS_LABEL,
    Self::IDC_FUNCTION1_LABEL, Self::IDC_FUNCTION1,     Self::IDC_ACK_LABEL,
    Self::IDC_PRESET,          Self::IDC_PRESET_LABEL,  Self::IDC_OPTIONS_LABEL,
};
// The part of the contact fields that is usable only while a camera is chosen; EnableCameraOptions
// switches them together.
constexpr UINT kCameraOptions[] = {
    Self::IDC_WORD3,  Self::IDC_STILL,         Self::IDC_CALL_CAMERA, Self::IDC_PRESET_LABEL,
    Self::IDC_PRESET, Self::IDC_MONITOR_LABEL, Self::IDC_MONITOR,
};

// Both ends are included: "Level %d" from 0 to 9 gives ten entries. The lists made with it start
// at 0, so an entry's index equals its number.
std::vector<std::string> Numbered(const char* format, int first, int last) {
    std::vector<std::string> entries;
    for (int n = first; n <= last; ++n) {
        entries.push_back(mor::Format(format, n));
    }
    return entries;
}

// Text without a tab comes back whole, since find then gives npos.
std::string BeforeTab(const std::string& text) {
    return text.substr(0, text.find('\t'));
}

} // namespace

const DialogTemplate& CAlarmSiteSetupDlg::Template() {
    // There is no CBS_SORT here: sorting would put "10" before "2" and break the link between a
    // list index and the stored value.
    constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Alarm Contact Setup",
        .cx = 330,
        .cy = 250,
        .controls = {
            Static(IDC_NUMBER_LABEL, "Alarm #", {8, 8, 60, 9}),
            Combo(IDC_ALARM, {8, 18, 70, 12}, kList),
            Static(IDC_CAMERA_LABEL, "Camera", {90, 8, 110, 9}),
            Combo(IDC_CAMERA, {90, 18, 110, 12}, kList),
            Static(IDC_MONITOR_LABEL, "Monitor", {210, 8, 50, 9}),
            Combo(IDC_MONITOR, {210, 18, 50, 12}, kList),
            Static(IDC_PRESET_LABEL, "Preset", {270, 8, 50, 9}),
            Combo(IDC_PRESET, {270, 18, 50, 12}, kList),
            Static(IDC_OPTIONS_LABEL, "On Alarm", {90, 36, 110, 9}),
            Check(IDC_CALL_CAMERA, "Call Camera", {90, 46, 70, 10}, WS_TABSTOP),
            Check(IDC_WORD3, "Record", {165, 46, 60, 10}, WS_TABSTOP),
            Check(IDC_STILL, "Take Still", {230, 46, 70, 10}, WS_TABSTOP),
            Check(IDC_SHOW_MAP, "Show Map", {90, 58, 70, 10}, WS_TABSTOP),
            Static(IDC_MAP_LABEL, "Map", {165, 58, 60, 9}),
            Static(IDC_FUNCTION1_LABEL, "Function 1", {8, 76, 150, 9}),
            Combo(IDC_FUNCTION1, {8, 86, 150, 12}, kList),
            Static(IDC_FUNCTION2_LABEL, "Function 2", {170, 76, 150, 9}),
            Combo(IDC_FUNCTION2, {170, 86, 150, 12}, kList),
            Static(IDC_PRIORITY_LABEL, "Priority", {8, 106, 60, 9}),
            Combo(IDC_PRIORITY, {8, 116, 60, 12}, kList).Items(Numbered("%d", 0, 7)),
            Static(IDC_SHUNT_LABEL, "Shunt Level", {80, 106, 60, 9}),
            Combo(IDC_SHUNT_LEVEL, {80, 116, 60, 12}, kList).Items(Numbered("Level %d", 0, 9)),
            Static(IDC_ACK_LABEL, "Ack. Level", {150, 106, 60, 9}),
            Combo(IDC_ACK_LEVEL, {150, 116, 60, 12}, kList).Items(Numbered("Level %d", 0, 9)),
            Check(IDC_STATUS_CONTACT, "Status Contact", {220, 116, 100, 10}, WS_TABSTOP),
            Static(IDC_SOURCE_LABEL, "Input", {8, 136, 80, 9}),
            Radio(IDC_SERIAL, "Serial", {8, 146, 80, 10}, WS_TABSTOP),
            Radio(IDC_DIGITAL, "Digital", {8, 158, 80, 10}, WS_TABSTOP),
            Static(IDC_SENSE_LABEL, "Contact", {100, 136, 90, 9}),
            Radio(IDC_NORMALLY_OPEN, "Normally Open", {100, 146, 90, 10}, WS_TABSTOP),
            Radio(IDC_NORMALLY_CLOSED, "Normally Closed", {100, 158, 90, 10}, WS_TABSTOP),
            Static(IDC_HOLD_LABEL, "Hold", {200, 136, 60, 9}),
            Combo(IDC_HOLD, {200, 146, 60, 12}, kList).Items(Numbered("%d Sec.", 0, 9)),
            Static(IDC_INSTRUCTIONS_LABEL, "Instructions", {8, 176, 312, 9}),
            Edit(IDC_INSTRUCTIONS, {8, 186, 312, 30},
                 ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER | WS_TABSTOP),
            PushButton(IDC_ASSIGN, "Assign To Alarms", {8, 228, 80, 14}, WS_TABSTOP),
            PushButton(IDOK, "OK", {200, 228, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDCANCEL, "Cancel", {270, 228, 50, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

uint16_t CAlarmSiteSetupDlg::FunctionValue(int entry) {
    if (entry <= 0) {
        return 0;
    }
    return static_cast<uint16_t>(entry <= kLastFunctionEntry ? entry : entry + kMacroOffset);
}

// The inverse of FunctionValue for the values it produces. Both must change together with the
// order in which OnInitDialog fills the function lists.
int CAlarmSiteSetupDlg::FunctionEntry(uint16_t value) {
    return value <= kLastFunctionEntry ? value : value - kMacroOffset;
}

CAlarmSiteSetupDlg::CAlarmSiteSetupDlg(ConsoleServices& services, CWnd* pParent)
    : CSiteSetupDlg(Template(), services, pParent) {
    MapNotify(IDC_ALARM, CBN_SELENDOK, &CAlarmSiteSetupDlg::OnSelectAlarm);
    MapNotify(IDC_CAMERA, CBN_SELENDOK, &CAlarmSiteSetupDlg::OnSelectCamera);
    MapNotify(IDC_PRIORITY, CBN_SELENDOK, &CAlarmSiteSetupDlg::OnSelectPriority);
    MapNotify(IDC_HOLD, CBN_SELENDOK, &CAlarmSiteSetupDlg::OnSelectHold);
    for (UINT id : {IDC_FUNCTION1, IDC_FUNCTION2}) {
        // The id is captured by value, because the handler runs long after the loop variable is
        // gone.
        MapCommandFn(id, CBN_SELCHANGE, [this, id] { OnSelectFunction(id); });
    }
    MapCommand(IDC_SERIAL, &CAlarmSiteSetupDlg::OnSourceSerial);
    MapCommand(IDC_DIGITAL, &CAlarmSiteSetupDlg::OnSourceDigital);
    MapCommandFn(IDC_NORMALLY_OPEN, BN_CLICKED,
                 [this] { SetChoice(IDC_NORMALLY_OPEN, IDC_NORMALLY_CLOSED); });
    MapCommandFn(IDC_NORMALLY_CLOSED, BN_CLICKED,
                 [this] { SetChoice(IDC_NORMALLY_CLOSED, IDC_NORMALLY_OPEN); });
    MapCommand(IDC_STATUS_CONTACT, &CAlarmSiteSetupDlg::OnStatusContact);
    MapCommand(IDC_ASSIGN, &CAlarmSiteSetupDlg::OnAssignAlarms);
}

// Sets both buttons of a pair, so exactly one is checked afterwards whatever the state before.
void CAlarmSiteSetupDlg::SetChoice(UINT chosen, UINT other) {
    SetChecked(chosen, true);
    SetChecked(other, false);
}

// The range is checked before the cast to 16 bits: -1, the value for no number, would otherwise
// turn into key 65535. Null means no record under that number or one of another type.
CAlarmSite* CAlarmSiteSetupDlg::OnMap(int number) const {
    return m_pDoc && number >= 0 && number <= CLocatorDoc::kLastAlarmKey
               ? dynamic_cast<CAlarmSite*>(m_pDoc->m_AlarmSites.Get(static_cast<uint16_t>(number)))
               : nullptr;
}

// The same lookup among the contacts without an icon. Callers try OnMap first and come here only
// when it finds nothing.
CAlarmSite* CAlarmSiteSetupDlg::OffMap(int number) const {
    return m_pDoc && number >= 0 && number <= CLocatorDoc::kLastAlarmKey
               ? dynamic_cast<CAlarmSite*>(
                     m_pDoc->m_OffMapAlarms.Get(static_cast<uint16_t>(number)))
               : nullptr;
}

std::string CAlarmSiteSetupDlg::NumberLine(int number) const {
    const auto n = static_cast<unsigned>(number);
    // The star for a contact on the map replaces the other marks, so such a line shows neither
    // "Acc." nor "Status".
    if (OnMap(number)) {
        return NumberWithMarkText(n, "*");
    }
    // The other marks follow the number after one blank each.
    std::string line = std::to_string(n);
    if (m_pDoc && m_pDoc->m_AlarmToAuxSite.contains(static_cast<uint16_t>(number))) {
        line += " Acc.";
    }
    // The status mark comes from the alarm state table, not from the contact's own words;
    // FillContact keeps that bit in step when a contact is saved.
    const auto word = m_services.AlarmStates().Get(number);
    if (word && (*word & StatusContact)) {
        line += " Status";
    }
    return line;
}

BOOL CAlarmSiteSetupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    BeginWaitCursor();
    // Must be set before the first NumberLine call, since OnMap and OffMap find nothing without a
    // document.
    m_pDoc = m_services.Document();
    auto* numbers = GetDlgItem<CComboBox>(IDC_ALARM);
    const int alarms = std::clamp(m_services.AlarmCount(), 0, CLocatorDoc::kAlarmPoints);
    for (int n = 0; n < alarms; ++n) {
        numbers->AddString(NumberLine(n));
    }
    auto* cameras = GetDlgItem<CComboBox>(IDC_CAMERA);
    // "None" takes index 0, so camera n stands at index n + 1. That index is what m_Word4 holds:
    // camera 5 is stored as 6, and 0 means no camera.
    cameras->AddString("None");
    const int cameraCount = std::clamp(m_services.CameraCount(), 0, CLocatorDoc::kSiteKeys);
    for (int n = 0; n < cameraCount; ++n) {
        const auto* camera =
            m_pDoc ? dynamic_cast<const CSite*>(m_pDoc->m_Cameras.Get(static_cast<uint16_t>(n)))
                   : nullptr;
        std::string line = std::to_string(n);
        if (camera) {
            // The blanks bring names to the same character position for numbers of up to three
            // digits: 1 + 3, 2 + 2 and 3 + 1 all give 4. A camera without a name shows a star
            // instead.
            line += std::string(line.size() == 1   ? 3
                                : line.size() == 2 ? 2
                                                   : 1,
                                ' ') +
                    (camera->m_String3.empty() ? "*" : camera->m_String3);
        }
        cameras->AddString(line);
    }
    for (UINT id : {IDC_FUNCTION1, IDC_FUNCTION2}) {
        auto* functions = GetDlgItem<CComboBox>(static_cast<int>(id));
        functions->AddString("None");
        // Function f lands on index f + 1, which fills indexes 1 to kLastFunctionEntry. Entries
        // are added even where the document has no name, because a gap would shift the later ones.
        for (int f = 0; f < kLastFunctionEntry; ++f) {
            const std::string name = m_pDoc && f < m_pDoc->m_FunctionNames.GetSize()
                                         ? BeforeTab(m_pDoc->m_FunctionNames[f])
                                         : "";
            functions->AddString(mor::Format("F%d %s", f, name.c_str()));
        }
        // Macros are counted from 1, so macro m lands on index kLastFunctionEntry + m, as
        // FunctionValue expects.
        for (int m = 1; m <= kLastMacro; ++m) {
            const std::string name =
                m_pDoc && m < m_pDoc->m_Macros.GetSize() ? BeforeTab(m_pDoc->m_Macros[m]) : "";
            functions->AddString(mor::Format("M%d %s", m, name.c_str()));
        }
    }
    GetDlgItem<CComboBox>(IDC_MONITOR)->AddString("None");
    GetDlgItem<CComboBox>(IDC_PRESET)->AddString("None");
    // The same index means different numbers in the two lists: index 3 is monitor 3 but preset 2,
    // because presets count from 0. Index 0 is "None" in both.
    for (int n = 0; n < std::max(kMonitors, kPresets); ++n) {
        GetDlgItem<CComboBox>(IDC_MONITOR)->AddString(std::to_string(n + 1));
        GetDlgItem<CComboBox>(IDC_PRESET)->AddString(std::to_string(n));
    }
    numbers->SetFocus();
    GetDlgItem(IDOK)->EnableWindow(FALSE);
    GetDlgItem(IDC_ASSIGN)->EnableWindow(FALSE);
    // Editing needs a number that is in the list. One outside it is treated like no number at all
    // and leads to the other branch.
    if (!m_bNewSite && m_nAlarm >= 0 && m_nAlarm < alarms) {
        SetWindowText(kEditCaption);
        EnableContactFields(Fields::Show);
        numbers->SetCurSel(m_nAlarm);
        const CAlarmSite* contact = OnMap(m_nAlarm);
        if (contact) {
            m_pLocation = contact->m_Location; // the contact stays where its icon is
        }
        GetDlgItem(IDC_CAMERA)->SetFocus();
        // The record off the map is used only when there is none on the map. If neither exists,
        // LoadContact gets null and shows the defaults.
        LoadContact(contact ? contact : OffMap(m_nAlarm), false);
        EnableSave();
    } else {
        // With -1 here, the first choice in OnSelectAlarm shows the hidden fields and does not try
        // to save a previous contact.
        m_nAlarm = -1;
        // A new icon: only the number list is usable until a number is chosen.
        for (UINT id : kContactFields) {
            GetDlgItem(static_cast<int>(id))->ShowWindow(SW_HIDE);
        }
        GetDlgItem(IDC_STATUS_CONTACT)->ShowWindow(SW_HIDE);
    }
    EndWaitCursor();
    // FALSE tells the dialog code that the focus was set here; TRUE would let it move to the first
    // control.
    return FALSE;
}

// Guards every path that stores or unlocks settings. It also fails, without a message, while no
// alarm number is selected.
bool CAlarmSiteSetupDlg::CheckCameraForFunctions() {
    if (GetDlgItem<CComboBox>(IDC_ALARM)->GetCurSel() < 0) {
        return false;
    }
    const auto needsCamera = [this](UINT id) {
        const int entry = Selected(id);
        // Entries from 1 to kLastCameraFunctionEntry act on a camera. "None" and the later
        // entries, macros among them, may be used without one.
        return entry >= 1 && entry <= kLastCameraFunctionEntry;
    };
    if (Selected(IDC_CAMERA) == 0 && (needsCamera(IDC_FUNCTION1) || needsCamera(IDC_FUNCTION2))) {
        AfxMessageBox("To Execute Function Camera Must Be Selected");
        return false;
    }
    return true;
}

// Also resets the values: on selects "None" for monitor and preset and checks Call Camera, off
// blanks the lists and clears the boxes. Stored values must therefore be loaded after this call,
// or they are lost.
void CAlarmSiteSetupDlg::EnableCameraOptions(bool on) {
    for (UINT id : kCameraOptions) {
        GetDlgItem(static_cast<int>(id))->EnableWindow(on);
    }
    GetDlgItem<CComboBox>(IDC_MONITOR)->SetCurSel(on ? 0 : -1);
    GetDlgItem<CComboBox>(IDC_PRESET)->SetCurSel(on ? 0 : -1);
    SetChecked(IDC_CALL_CAMERA, on);
    if (!on) {
        SetChecked(IDC_WORD3, false);
        SetChecked(IDC_STILL, false);
    }
}

// Show changes visibility alone, while Enable and Disable change only whether the fields take
// input, so a field may be visible and disabled.
void CAlarmSiteSetupDlg::EnableContactFields(Fields how) {
    for (UINT id : kContactFields) {
        CWnd* control = GetDlgItem(static_cast<int>(id));
        if (how == Fields::Show) {
            control->ShowWindow(SW_SHOW);
        } else {
            control->EnableWindow(how == Fields::Enable);
        }
    }
    // The status contact box is left out of enabling and disabling. It has to stay usable while
    // the other fields are disabled, because unchecking it is the way to get them back.
    if (how == Fields::Show) {
        GetDlgItem(IDC_STATUS_CONTACT)->ShowWindow(SW_SHOW);
    }
}

// OnSelectAlarm reads the enabled state of OK as a sign that there are settings to save, so this
// should be called only once a contact is loaded.
void CAlarmSiteSetupDlg::EnableSave() {
    GetDlgItem(IDOK)->EnableWindow(TRUE);
    GetDlgItem(IDC_ASSIGN)->EnableWindow(TRUE);
    GetDlgItem(IDCANCEL)->SetFocus();
}

// Puts a record on the controls, or the defaults when it is null. With reload set, the status
// contact box keeps the user's choice instead of taking the stored one. All fields are enabled
// first, since a status contact shown before may have left them disabled; the later steps then
// switch off those that do not apply.
void CAlarmSiteSetupDlg::LoadContact(const CAlarmSite* site, bool reload) {
    EnableContactFields(Fields::Enable);
    if (!site) {
        Select(IDC_CAMERA, 0);
        SetDlgItemText(IDC_INSTRUCTIONS, "");
        for (UINT id : {IDC_PRIORITY, IDC_HOLD, IDC_SHUNT_LEVEL, IDC_ACK_LEVEL, IDC_FUNCTION1,
                        IDC_FUNCTION2, IDC_PRESET, IDC_MONITOR}) {
            Select(id, 0);
        }
        SetChoice(IDC_DIGITAL, IDC_SERIAL);
        SetChoice(IDC_NORMALLY_OPEN, IDC_NORMALLY_CLOSED);
        for (UINT id : {IDC_WORD3, IDC_SHOW_MAP, IDC_STILL}) {
            SetChecked(id, false);
        }
        if (!reload) {
            SetChecked(IDC_STATUS_CONTACT, false);
        }
        // Comes last here: it turns the monitor and preset entries selected above into blanks, as
        // no camera is chosen.
        EnableCameraOptions(false);
    } else {
        SetDlgItemText(IDC_INSTRUCTIONS, site->m_String3);
        Select(IDC_CAMERA, site->m_Word4);
        if (site->m_Word4 != 0) {
            // Runs before the boxes and the preset are set, because it overwrites them with its
            // own starting values.
            EnableCameraOptions(true);
            SetChecked(IDC_CALL_CAMERA, site->GetWord(4) != 0);
            SetChecked(IDC_STILL, site->GetWord(10) != 0);
            Select(IDC_PRESET, site->GetWord(8));
            SetChecked(IDC_WORD3, site->GetWord(3) != 0);
        } else {
            EnableCameraOptions(false);
        }
        SetChecked(IDC_SHOW_MAP, site->GetWord(6) != 0);
        Select(IDC_FUNCTION2, FunctionEntry(site->GetWord(7)));
        const bool digital = site->GetWord(0) != 0;
        SetChecked(IDC_DIGITAL, digital);
        SetChecked(IDC_SERIAL, !digital);
        SetChecked(IDC_NORMALLY_OPEN, site->GetWord(1) != 0);
        SetChecked(IDC_NORMALLY_CLOSED, site->GetWord(1) == 0);
        Select(IDC_HOLD, site->GetWord(2));
        // Works from the state of the serial button, so it is right for both inputs: digital gets
        // its contact and hold fields enabled, serial gets them disabled and cleared. It must
        // follow the loading of those fields.
        OnSourceSerial();
        // Without a camera the monitor list was blanked above and must stay so.
        if (site->m_Word4 != 0) {
            Select(IDC_MONITOR, site->GetWord(5));
        }
        Select(IDC_SHUNT_LEVEL, site->GetWord(11));
        Select(IDC_PRIORITY, site->GetWord(12));
        // Word 13 holds two values: the level in the low byte and the status mark in the high
        // byte. 0x103 is level 3 of a status contact.
        Select(IDC_ACK_LEVEL, site->GetWord(13) & 0xff);
        if (!reload) {
            const bool status = (site->GetWord(13) >> 8) == 1;
            SetChecked(IDC_STATUS_CONTACT, status);
            if (status) {
                // The fields are disabled but still loaded, so their values are kept when the
                // contact is saved again.
                EnableContactFields(Fields::Disable);
            }
        }
        Select(IDC_FUNCTION1, FunctionEntry(site->GetWord(9)));
    }
    // OnSelectPriority and OnSelectHold compare with these texts to tell a real change from
    // choosing the same entry again.
    m_strPriority = GetDlgItem<CComboBox>(IDC_PRIORITY)->GetLBText(Selected(IDC_PRIORITY));
    m_strHold = GetDlgItem<CComboBox>(IDC_HOLD)->GetLBText(Selected(IDC_HOLD));
}

// Moves the dialog to another number. The refusals before the save put the list back to the
// previous number, or to no selection when that is -1, and leave the controls untouched. The order
// matters: refuse first, then save the old contact, then load the new one.
void CAlarmSiteSetupDlg::OnSelectAlarm() {
    const int previous = m_nAlarm;
    auto* numbers = GetDlgItem<CComboBox>(IDC_ALARM);
    const std::optional<int> chosen = NewChoice(IDC_ALARM, previous, IDC_CAMERA);
    if (!chosen) {
        return;
    }
    const int number = *chosen;
    const auto restore = [&] { numbers->SetCurSel(previous); };
    // The previous contact may be saved further down, so its settings have to be valid before it
    // is left.
    if (previous >= 0 && !CheckCameraForFunctions()) {
        return restore();
    }
    const auto key = static_cast<uint16_t>(number);
    if (m_pDoc && m_pDoc->m_AlarmToAuxSite.contains(key)) {
        AfxMessageBox("This Number Assigned To Access Site.\n Please, Select Another Number");
        return restore();
    }
    const auto word = m_services.AlarmStates().Get(number);
    // A status contact that has an icon passes this test and can be opened; one without an icon is
    // refused.
    if (word && (*word & StatusContact) && !OnMap(number)) {
        AfxMessageBox("This Number Assigned To Status Contact.\n Please, Select Another Number");
        return restore();
    }
    if (previous < 0) {
        EnableContactFields(Fields::Show);
    } else if (GetDlgItem(IDOK)->IsWindowEnabled() &&
               AfxMessageBox("Save Previous Contact/Icon ?", MB_YESNO) == IDYES) {
        // The controls still show the previous contact at this point. After LoadContact they would
        // hold the new one, and its settings would be saved under the old number.
        SaveContact(previous);
    }
    const CAlarmSite* contact = OnMap(number);
    // A new icon cannot take a number that already has one. If the previous contact was just saved
    // as a new icon, SaveContact has cleared m_bNewSite, and the number is opened for editing
    // instead.
    if (contact && m_bNewSite) {
        AfxMessageBox("Alarm Number Already Assigned. Select Another");
        numbers->SetCurSel(-1);
        // Back to the state without a number: OK may still be enabled, but CheckCameraForFunctions
        // stops it while nothing is selected.
        m_nAlarm = -1;
        return;
    }
    if (contact) {
        // FillContact writes m_pLocation back to a contact on the map, so it must be that
        // contact's own place and not the one of the contact edited before.
        m_pLocation = contact->m_Location;
    } else {
        contact = OffMap(number);
    }
    m_nAlarm = number;
    GetDlgItem(IDC_CAMERA)->EnableWindow(TRUE);
    GetDlgItem(IDC_CAMERA_LABEL)->EnableWindow(TRUE);
    GetDlgItem(IDC_CAMERA)->SetFocus();
    LoadContact(contact, false);
    EnableSave();
}

void CAlarmSiteSetupDlg::OnSelectCamera() {
    // Each choice of a camera resets monitor and preset to "None", even when one camera is
    // exchanged for another.
    EnableCameraOptions(Selected(IDC_CAMERA) != 0);
    if (CheckCameraForFunctions()) {
        EnableSave();
    }
}

void CAlarmSiteSetupDlg::OnSelectPriority() {
    const std::string text = GetDlgItem<CComboBox>(IDC_PRIORITY)->GetLBText(Selected(IDC_PRIORITY));
    if (text == m_strPriority) {
        GetDlgItem(IDCANCEL)->SetFocus();
    } else if (CheckCameraForFunctions()) {
        // Remembered only after the camera check succeeds, so choosing the same priority again
        // after a refusal still counts as a change.
        m_strPriority = text;
        EnableSave();
    }
}

void CAlarmSiteSetupDlg::OnSelectHold() {
    const std::string text = GetDlgItem<CComboBox>(IDC_HOLD)->GetLBText(Selected(IDC_HOLD));
    if (text == m_strHold) {
        NextDlgCtrl();
    } else if (CheckCameraForFunctions()) {
        m_strHold = text;
        EnableSave();
    }
}

void CAlarmSiteSetupDlg::OnSelectFunction(UINT id) {
    // Declining the caution sets the function to "None", not to the entry chosen before. Choosing
    // "None" itself asks nothing.
    if (Selected(id) != 0 && AfxMessageBox(kCaution, MB_OKCANCEL) != IDOK) {
        Select(id, 0);
    }
    NextDlgCtrl();
}

void CAlarmSiteSetupDlg::OnSourceSerial() {
    const bool serial = Checked(IDC_SERIAL);
    for (UINT id :
         {IDC_SENSE_LABEL, IDC_NORMALLY_CLOSED, IDC_NORMALLY_OPEN, IDC_HOLD_LABEL, IDC_HOLD}) {
        GetDlgItem(static_cast<int>(id))->EnableWindow(!serial);
    }
    // A serial input has no contact sense or hold time, so these are cleared and not just
    // disabled.
    if (serial) {
        SetChecked(IDC_NORMALLY_CLOSED, false);
        SetChecked(IDC_NORMALLY_OPEN, false);
        SetChecked(IDC_DIGITAL, false);
        GetDlgItem<CComboBox>(IDC_HOLD)->SetCurSel(-1);
    }
}

// Starts from fixed values, normally open and a hold of 0 seconds; the sense and hold set before
// are not brought back.
void CAlarmSiteSetupDlg::OnSourceDigital() {
    SetChoice(IDC_DIGITAL, IDC_SERIAL);
    for (UINT id :
         {IDC_SENSE_LABEL, IDC_NORMALLY_CLOSED, IDC_NORMALLY_OPEN, IDC_HOLD_LABEL, IDC_HOLD}) {
        GetDlgItem(static_cast<int>(id))->EnableWindow(TRUE);
    }
    SetChoice(IDC_NORMALLY_OPEN, IDC_NORMALLY_CLOSED);
    Select(IDC_HOLD, 0);
}

void CAlarmSiteSetupDlg::OnStatusContact() {
    if (Checked(IDC_STATUS_CONTACT)) {
        EnableContactFields(Fields::Disable);
        return;
    }
    const int number = GetDlgItem<CComboBox>(IDC_ALARM)->GetCurSel();
    // The reload flag matters: the stored record may still carry the status mark, and loading it
    // in full would check the box the user has just cleared.
    LoadContact(OnMap(number), true);
}

std::array<uint16_t, 15> CAlarmSiteSetupDlg::ContactWords() const {
    const auto at = [this](UINT id) { return static_cast<uint16_t>(Selected(id)); };
    const auto box = [this](UINT id) { return static_cast<uint16_t>(Checked(id) ? 1 : 0); };
    const bool digital = Checked(IDC_DIGITAL);
    // The position in this list is the word number and must match the GetWord calls in
    // LoadContact: function 2 is word 7 and function 1 is word 9. Word 1 is forced to 0 for a
    // serial input. Level 3 with the status box checked gives 3 | 0x100 = 0x103 in word 13. The
    // closing 0 fills word 14, which FillContact does not copy.
    return {
        static_cast<uint16_t>(digital ? 1 : 0),
        static_cast<uint16_t>(digital && Checked(IDC_NORMALLY_OPEN) ? 1 : 0),
        at(IDC_HOLD),
        box(IDC_WORD3),
        box(IDC_CALL_CAMERA),
        at(IDC_MONITOR),
        box(IDC_SHOW_MAP),
        FunctionValue(Selected(IDC_FUNCTION2)),
        at(IDC_PRESET),
        FunctionValue(Selected(IDC_FUNCTION1)),
        box(IDC_STILL),
        at(IDC_SHUNT_LEVEL),
        at(IDC_PRIORITY),
        static_cast<uint16_t>(Selected(IDC_ACK_LEVEL) | (Checked(IDC_STATUS_CONTACT) ? 0x100 : 0)),
        0,
    };
}

// Writes the controls into a record and the status mark into the alarm state table. Filing the
// record in a collection is left to SaveContact, as is the icon code. withLocation is false for
// contacts without an icon.
void CAlarmSiteSetupDlg::FillContact(CAlarmSite& site, bool withLocation, int number,
                                     bool takesMapName) {
    if (withLocation) {
        site.m_Location = m_pLocation;
    }
    site.m_String1 = "Alarm";
    site.m_Byte = CAlarmSite::kTypeTag;
    site.m_Word2 = static_cast<uint16_t>(number);
    // A contact on another map keeps that map: with a wrong name the next clean-up of orphans
    // would delete it while its map still shows it.
    if (takesMapName) {
        site.m_String2 = m_strMapName;
    }
    // Cut here as well as in OnOK, because the save offered when changing numbers does not pass
    // through OnOK.
    site.m_String3 = GetDlgItemText(IDC_INSTRUCTIONS).substr(0, kMaxInstructions);
    site.m_Word4 = static_cast<uint16_t>(Selected(IDC_CAMERA));
    // Words 14 and 15 are not this dialog's.
    const auto words = ContactWords();
    std::copy(words.begin(), words.begin() + 14, site.m_Words.begin());
    if (Checked(IDC_STATUS_CONTACT)) {
        m_services.AlarmStates().SetBits(number, StatusContact);
    } else {
        m_services.AlarmStates().ClearBits(number, StatusContact);
    }
}

// Stores the controls under the given number and saves the file. A new icon is filed on the
// current map; otherwise the existing record is updated where it is, and a number without any
// record gets one off the map.
void CAlarmSiteSetupDlg::SaveContact(int number) {
    // Also covers -1, the value for no chosen number.
    if (!m_pDoc || number < 0 || number >= CLocatorDoc::kAlarmPoints) {
        return;
    }
    const auto key = static_cast<uint16_t>(number);
    {
        CLocatorDoc::CollectionChange change(*m_pDoc);
        if (m_bNewSite) {
            // A contact programmed without an icon gets one: the record itself moves, so what
            // this dialog does not write (words 14 and 15, m_Word3, m_nOption) stays.
            CAlarmSite* contact = OffMap(number);
            if (contact) {
                // Taken out of one collection before it is filed in the other, so the record is
                // never held by both. The pointer stays in use after the removal.
                m_pDoc->m_OffMapAlarms.RemoveKey(key);
            } else {
                contact = new CAlarmSite();
            }
            FillContact(*contact, true, number, true);
            contact->m_Word1 = m_wIconCode;
            site_dialog::FileOnCurrentMap(*m_pDoc, m_pDoc->m_AlarmSites, key, contact);
            m_pDoc->UpdateAllViews(nullptr, 0, contact);
            // The icon now exists, so a later save in the same dialog takes the branch for
            // contacts on the map and does not place a second one.
            m_bNewSite = 0;
            SetWindowText(kEditCaption);
        } else if (CAlarmSite* onMap = OnMap(number)) {
            // The location written is the one read from this contact when it was loaded, so the
            // icon does not move.
            FillContact(*onMap, true, number, false);
        } else if (CAlarmSite* offMap = OffMap(number)) {
            FillContact(*offMap, false, number, true);
        } else {
            auto* created = new CAlarmSite();
            FillContact(*created, false, number, true);
            m_pDoc->m_OffMapAlarms.SetAt(key, created);
        }
    }
    // Done after the change, since NumberLine looks up the collections and the status bit that
    // have just been updated. The number is also the index of its line.
    ReplaceEntry(*GetDlgItem<CComboBox>(IDC_ALARM), number, NumberLine(number));
    site_dialog::SaveIconicFile(*m_pDoc);
}

void CAlarmSiteSetupDlg::OnAssignAlarms() {
    if (!CheckCameraForFunctions()) {
        return;
    }
    // The template is read from the controls, so changes not yet saved are copied too. The chosen
    // numbers are written by the other dialog, which also saves the file.
    CAlarmSelectDlg select(m_services, this);
    select.m_strName = "Alarm";
    select.m_strMapName = m_strMapName;
    select.m_strDescription = GetDlgItemText(IDC_INSTRUCTIONS).substr(0, kMaxInstructions);
    select.m_wWord4 = static_cast<uint16_t>(Selected(IDC_CAMERA));
    select.m_TemplateWords = ContactWords();
    select.DoModal();
}

void CAlarmSiteSetupDlg::OnOK() {
    if (!CheckCameraForFunctions()) {
        return;
    }
    const std::string instructions = GetDlgItemText(IDC_INSTRUCTIONS);
    if (instructions.size() > kMaxInstructions) {
        AfxMessageBox("Instructions Length Will be Cut Down\n To 90 Allowed Characters");
        SetDlgItemText(IDC_INSTRUCTIONS, instructions.substr(0, kMaxInstructions));
        // The dialog stays open with the shortened text, so the user can see what will be kept and
        // has to press OK again.
        return;
    }
    if (AfxMessageBox("Current Contact Settings Will Be Saved", MB_YESNO) != IDYES) {
        // Answering no keeps the dialog open with its settings.
        return;
    }
    SaveContact(m_nAlarm);
    EndDialog(IDOK);
}
