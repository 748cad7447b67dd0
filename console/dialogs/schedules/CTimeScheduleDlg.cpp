/*
 * Edits the time schedules of alarm groups and of cameras in one dialog that moves from mode to
 * owner to day and event. A mode button runs EnterMode, which clears the state and fills the owner
 * combo; picking an owner makes ShowInfo fill the info list; picks from the selection list change
 * m_GroupMembers or m_nSiteFunction, working copies that wait for a save. The list texts carry
 * state as well: the word "Empty", the kMakeSelection line and the "*" mark are read back to
 * decide what is allowed. RefreshControls derives the buttons from them, so it has to run after a
 * list changes.
 */
#include "console/dialogs/schedules/CTimeScheduleDlg.h"

#include "console/dialogs/common/NumberMark.h"
#include "console/dialogs/schedules/CHolidaysDlg.h"
#include "console/dialogs/schedules/ScheduleRecords.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CTimeofDaySchedule.h"
#include "platform/afx/Button.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/DataExchange.h"
#include "platform/afx/Edit.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/Prompts.h"
#include "platform/archive/MapWordToOb.h"
#include "platform/base/Format.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

using mor::Format;
using namespace mor::schedules;

namespace {

std::string FirstLine(const std::string& text, char end) {
    return text.substr(0, text.find(end));
}

bool Holds(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// The number a line of the lists starts with (before its first TAB); -1 when none.
int LeadingNumber(const std::string& line) {
    // An alarm line has a blank and no TAB after its number, and atoi stops at that blank: "12
    // Gate *" gives 12. The digit test keeps a line of instructions from reading as alarm 0.
    const std::string head = FirstLine(line, '\t');
    if (head.empty() || head[0] < '0' || head[0] > '9') {
        return -1;
    }
    return std::atoi(head.c_str());
}

} // namespace

const DialogTemplate& CTimeScheduleDlg::Template() {
    constexpr DWORD kRow = LBS_NOTIFY | WS_BORDER | WS_TABSTOP;
    constexpr DWORD kList = LBS_NOTIFY | LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
    // The selection list and the time controls take up the same area at the lower right, so they
    // must not show together; both start hidden. The lists and the combo have no sort style,
    // because their rows are used as owner, alarm and day numbers.
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Time Schedule",
        .cx = 252,
        .cy = 153,
        .controls = {
            Group(0, "Select ", {4, 2, 84, 48}),
            Radio(IDC_ALARMS, "&Alarms", {9, 12, 76, 10}, BS_AUTORADIOBUTTON | WS_GROUP),
            Radio(IDC_FUNCTIONS, "&Functions/Macros", {9, 24, 76, 10}, BS_AUTORADIOBUTTON),
            Radio(IDC_KEYPADS, "&Keypads/Stations", {9, 36, 76, 10}, BS_AUTORADIOBUTTON),
            Static(IDC_OWNER_LABEL, "&Group", {94, 4, 70, 9}).Hidden(),
            Combo(IDC_OWNER, {94, 14, 70, 14}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP).Hidden(),
            Static(IDC_DESCR_LABEL, "Group Descr.", {94, 32, 70, 9}).Hidden(),
            Edit(IDC_DESCRIPTION, {94, 42, 70, 12}, ES_AUTOHSCROLL | WS_TABSTOP).Hidden(),
            List(IDC_INFO, {4, 62, 102, 86}, kList),
            Static(IDC_SELECTION_LABEL, "Alar&m Select Box", {110, 62, 138, 9}).Hidden(),
            List(IDC_SELECTION, {110, 72, 138, 60}, kList).Hidden(),
            Group(IDC_TIME_GROUP, "Time Select Boxes", {110, 60, 138, 74}).Hidden(),
            Static(IDC_DAY_LABEL, "&Day", {114, 74, 48, 9}).Hidden(),
            List(IDC_DAY, {164, 72, 61, 11}, kRow).Hidden(),
            Spin(IDC_DAY_SPIN, {225, 72, 9, 11}).Hidden(),
            Static(IDC_EVENT_LABEL, "&Event", {114, 88, 48, 9}).Hidden(),
            List(IDC_EVENT, {164, 86, 61, 11}, kRow).Hidden(),
            Spin(IDC_EVENT_SPIN, {225, 86, 9, 11}).Hidden(),
            Static(IDC_ACTION_LABEL, "A&ction", {114, 102, 48, 9}).Hidden(),
            List(IDC_ACTION, {164, 100, 61, 11}, kRow).Hidden(),
            Spin(IDC_ACTION_SPIN, {225, 100, 9, 11}).Hidden(),
            Static(IDC_TIME_LABEL, "Time &Hr/Min.", {114, 116, 48, 9}).Hidden(),
            List(IDC_HOUR, {164, 114, 28, 11}, kRow).Hidden(),
            Spin(IDC_HOUR_SPIN, {192, 114, 8, 11}).Hidden(),
            List(IDC_MINUTE, {202, 114, 28, 11}, kRow).Hidden(),
            Spin(IDC_MINUTE_SPIN, {230, 114, 8, 11}).Hidden(),
            PushButton(IDC_SAVE, "&Save", {200, 4, 48, 12}, WS_TABSTOP),
            PushButton(IDC_DELETE, "Delete", {200, 18, 48, 12}, WS_TABSTOP),
            PushButton(IDC_SET_TIME, "Set &Time", {200, 32, 48, 12}, WS_TABSTOP),
            PushButton(IDC_DESCR_BUTTON, "Gr. Descr.", {200, 46, 48, 12}, WS_TABSTOP),
            PushButton(IDOK, "OK", {144, 136, 50, 13}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDCANCEL, "Cancel", {198, 136, 50, 13}, WS_TABSTOP),
        }};
    return kTemplate;
}

CTimeScheduleDlg::CTimeScheduleDlg(ConsoleServices& services, CWnd* pParent)
    : CDialog(Template(), pParent), m_services(services) {
    MapCommand(IDC_ALARMS, &CTimeScheduleDlg::OnAlarmsMode);
    MapCommand(IDC_FUNCTIONS, &CTimeScheduleDlg::OnFunctionsMode);
    MapCommand(IDC_KEYPADS, &CTimeScheduleDlg::OnKeypadsMode);
    MapNotify(IDC_OWNER, CBN_SELENDOK, &CTimeScheduleDlg::OnOwnerChanged);
    MapNotify(IDC_SELECTION, LBN_SELCHANGE, &CTimeScheduleDlg::OnSelectionChanged);
    MapNotify(IDC_INFO, LBN_SELCHANGE, &CTimeScheduleDlg::OnInfoChanged);
    MapCommand(IDC_DELETE, &CTimeScheduleDlg::OnDelete);
    MapCommand(IDC_SAVE, &CTimeScheduleDlg::OnSave);
    MapCommand(IDC_DESCR_BUTTON, &CTimeScheduleDlg::OnGroupDescrButton);
    MapNotify(IDC_DESCRIPTION, EN_UPDATE, &CTimeScheduleDlg::OnDescriptionUpdate);
    MapNotify(IDC_DESCRIPTION, EN_MAXTEXT, &CTimeScheduleDlg::OnDescriptionMaxText);
    MapCommand(IDC_SET_TIME, &CTimeScheduleDlg::OnSetTime);
    MapNotify(IDC_DAY_SPIN, UDN_DELTAPOS, &CTimeScheduleDlg::OnDaySpin);
    MapNotify(IDC_EVENT_SPIN, UDN_DELTAPOS, &CTimeScheduleDlg::OnEventSpin);
    MapNotify(IDC_ACTION_SPIN, UDN_DELTAPOS, &CTimeScheduleDlg::OnActionSpin);
    MapNotify(IDC_HOUR_SPIN, UDN_DELTAPOS, &CTimeScheduleDlg::OnHourSpin);
    MapNotify(IDC_MINUTE_SPIN, UDN_DELTAPOS, &CTimeScheduleDlg::OnMinuteSpin);
    MapNotify(IDC_DAY, LBN_SELCHANGE, &CTimeScheduleDlg::RefreshControls);
    MapNotify(IDC_EVENT, LBN_SELCHANGE, &CTimeScheduleDlg::RefreshControls);
}

// UpdateData(TRUE) runs this from the controls to the members, so it overwrites m_nOwner and
// m_strSelection with the current choice; a handler that needs the old owner must copy it first.
// The length check follows the DDX line of its own field, as MFC expects.
void CTimeScheduleDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_CBIndex(pDX, IDC_OWNER, m_nOwner);
    DDX_LBString(pDX, IDC_SELECTION, m_strSelection);
    DDX_Text(pDX, IDC_DESCRIPTION, m_strDescription);
    DDV_MaxChars(pDX, m_strDescription, kMaxDescription);
}

CLocatorDoc* CTimeScheduleDlg::Doc() const {
    return m_services.Document();
}

void CTimeScheduleDlg::Show(UINT id, bool show) {
    if (CWnd* control = GetDlgItem(id)) {
        control->ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
}

void CTimeScheduleDlg::Enable(UINT id, bool enable) {
    if (CWnd* control = GetDlgItem(id)) {
        control->EnableWindow(enable ? TRUE : FALSE);
    }
}

// The document's own modified flag serves as the mark of unsaved edits. CHolidaysDlg::OnOK reads
// the same flag to decide whether it has anything to save.
void CTimeScheduleDlg::SetModified(bool modified) {
    if (CLocatorDoc* doc = Doc()) {
        doc->SetModifiedFlag(modified ? TRUE : FALSE);
    }
}

bool CTimeScheduleDlg::Modified() const {
    CLocatorDoc* doc = Doc();
    return doc && doc->IsModified();
}

bool CTimeScheduleDlg::InfoHas(const char* prefix) const {
    const auto* info = GetDlgItem<CListBox>(IDC_INFO);
    return info && info->FindString(-1, prefix) >= 0;
}

std::string CTimeScheduleDlg::OwnerText(int index) const {
    const auto* owners = GetDlgItem<CComboBox>(IDC_OWNER);
    // An index of -1, when no owner is chosen, gives a text without any words, so a test for
    // "Empty" on it is false.
    if (!owners || index < 0 || index >= owners->GetCount()) {
        return {};
    }
    return owners->GetLBText(index);
}

void CTimeScheduleDlg::SetOwnerText(int index, const std::string& text) {
    auto* owners = GetDlgItem<CComboBox>(IDC_OWNER);
    if (!owners || index < 0 || index >= owners->GetCount()) {
        return;
    }
    // A combo line can't be changed in place, so it is taken out and put back at the same index.
    // The line given then becomes the selected one, even if another was selected before:
    // OnOwnerChanged has to select the new owner again after relabelling the old one.
    owners->DeleteString(static_cast<UINT>(index));
    owners->InsertString(index, text);
    owners->SetCurSel(index);
}

BOOL CTimeScheduleDlg::OnInitDialog() {
    // The dialog opens in no mode, with no day and no events chosen.
    CDialog::OnInitDialog();
    m_nEvent = 1;
    ClearEvents();
    m_nDay = 0;
    m_nMode = Mode::None;
    // Only the mode buttons show until a mode is chosen.
    auto* info = GetDlgItem<CListBox>(IDC_INFO);
    auto* selection = GetDlgItem<CListBox>(IDC_SELECTION);
    if (!info || !selection) {
        return TRUE;
    }
    const int tabStop = 15;
    selection->SetTabStops(1, &tabStop);
    info->SetTabStops(1, &tabStop);
    ShowDaySection(false);
    ShowSelectionList(false);
    ShowOwnerCombo(false);
    for (UINT id :
         std::initializer_list<UINT>{IDC_DELETE, IDC_SET_TIME, IDC_SAVE, IDC_DESCR_BUTTON, IDOK}) {
        Enable(id, false);
    }
    // The day, event, hour and minute lists; "----" is an event without a time.
    auto* day = GetDlgItem<CListBox>(IDC_DAY);
    // The row of a day type is its day code, with row 0 standing for no day, which is why the save
    // handlers test for 0.
    for (const char* text : kDayTypeNames) {
        day->AddString(text);
    }
    auto* event = GetDlgItem<CListBox>(IDC_EVENT);
    for (int n = 1; n <= kEvents; ++n) {
        event->AddString(std::to_string(n));
    }
    // The "----" row moves the times down by one: hour 00 is row 1, hour 13 is row 14 and minute
    // 59 is row 60.
    auto* hour = GetDlgItem<CListBox>(IDC_HOUR);
    hour->AddString("----");
    for (int h = 0; h < 24; ++h) {
        hour->AddString(Format("%02d", h));
    }
    auto* minute = GetDlgItem<CListBox>(IDC_MINUTE);
    minute->AddString("----");
    for (int m = 0; m < 60; ++m) {
        minute->AddString(Format("%02d", m));
    }
    for (UINT id : {IDC_DAY, IDC_EVENT, IDC_HOUR, IDC_MINUTE}) {
        SetRow(id, 0);
    }
    m_Font.CreateFont(-11, 0, 0, 0, 400, FALSE, FALSE, 0, 0, 0, 0, 0, 0x26, "Arial");
    selection->SetFont(&m_Font);
    info->SetFont(&m_Font);
    return TRUE;
}

void CTimeScheduleDlg::OnAlarmsMode() {
    // A click on the mode already chosen must do nothing, since EnterMode would drop the chosen
    // owner and the members picked so far.
    if (IsDlgButtonChecked(IDC_ALARMS) == 0 || m_nMode == Mode::AlarmGroups) {
        return;
    }
    // Leaving the cameras' mode offers to save the camera being edited.
    UpdateData(TRUE);
    // The save has to come before EnterMode: OnSave works by m_nMode and the day row, and
    // EnterMode changes both. The question is left out while no camera is chosen or the list still
    // shows the instructions.
    if (m_nMode == Mode::CameraSites && m_nOwner >= 0 && !InfoHas(kMakeSelection) &&
        AfxMessageBox("Save Previous Receiver Settings ?", MB_YESNO) == IDYES) {
        OnSave();
    }
    if (m_nMode == Mode::CameraSites) {
        SetModified(false);
    }
    GetDlgItem<CListBox>(IDC_INFO)->ResetContent();
    EnterMode(Mode::AlarmGroups);
}

void CTimeScheduleDlg::OnFunctionsMode() {
    if (IsDlgButtonChecked(IDC_FUNCTIONS) == 0 || m_nMode == Mode::CameraSites) {
        return;
    }
    UpdateData(TRUE);
    // A group marked "Empty" or without members has nothing to store, so leaving it brings no
    // question. A Yes goes through OnSave, which writes the chosen day while the day section shows
    // and the group otherwise.
    if (m_nMode == Mode::AlarmGroups && m_nOwner >= 0 && !Holds(OwnerText(m_nOwner), "Empty") &&
        !m_GroupMembers.IsEmpty() &&
        AfxMessageBox("Save Previous Group Settings ?", MB_YESNO) == IDYES) {
        OnSave();
    }
    if (m_nMode == Mode::AlarmGroups) {
        SetModified(false);
    }
    GetDlgItem<CListBox>(IDC_INFO)->ResetContent();
    EnterMode(Mode::CameraSites);
}

void CTimeScheduleDlg::OnKeypadsMode() {
    if (IsDlgButtonChecked(IDC_KEYPADS) == 0) {
        return;
    }
    // m_nMode is not changed here and decides which button is set again. With no mode chosen yet
    // the id passed is 0, which names none of the buttons.
    AfxMessageBox("Keypad Time Schedule Not Yet Implemented", MB_OK);
    // The mode stays: its button goes back on.
    CheckRadioButton(IDC_KEYPADS, IDC_FUNCTIONS,
                     m_nMode == Mode::AlarmGroups   ? static_cast<int>(IDC_ALARMS)
                     : m_nMode == Mode::CameraSites ? static_cast<int>(IDC_FUNCTIONS)
                                                    : 0);
}

// The order matters. The owner goes to -1 before FillSelectionList, which would otherwise look up
// a stored function to mark, and m_nMode is set before ShowOwnerCombo, which picks its label by
// it. The selection list is filled here but stays hidden until OnOwnerChanged shows it.
void CTimeScheduleDlg::EnterMode(Mode mode) {
    m_nOwner = -1;
    m_nDay = 0;
    SetRow(IDC_DAY, 0);
    m_nMode = mode;
    m_GroupMembers.RemoveAll();
    GetDlgItem<CListBox>(IDC_INFO)->ResetContent();
    FillSelectionList(mode);
    ShowSelectionList(false);
    FillOwnerCombo(mode);
    ShowOwnerCombo(true);
    RefreshControls();
    // RefreshControls reads whether the day section shows, so it runs again once the section is
    // hidden.
    ShowDaySection(false);
    RefreshControls();
}

void CTimeScheduleDlg::ShowSelectionList(bool show) {
    Show(IDC_SELECTION, show);
    Show(IDC_SELECTION_LABEL, show);
    if (show) {
        SetDlgItemText(IDC_SELECTION_LABEL,
                       m_nMode == Mode::CameraSites ? "Function Select Box" : "Alarm Select Box");
    }
}

void CTimeScheduleDlg::ShowOwnerCombo(bool show) {
    Show(IDC_OWNER, show);
    Show(IDC_OWNER_LABEL, show);
    if (show) {
        SetDlgItemText(IDC_OWNER_LABEL, m_nMode == Mode::CameraSites ? "Site(s)" : "Group");
    }
}

void CTimeScheduleDlg::FillOwnerCombo(Mode mode) {
    auto* owners = GetDlgItem<CComboBox>(IDC_OWNER);
    owners->ResetContent();
    const CLocatorDoc* doc = Doc();
    if (!doc) {
        return;
    }
    if (mode == Mode::AlarmGroups) {
        // The row is the key of the group in the document, and the text shows the row plus one. A
        // line is the number, two blanks and the description, as in "3  Lobby"; SaveGroup cuts the
        // description out of this text again, so the blanks are part of the format.
        for (int g = 0; g < kGroups; ++g) {
            std::string line = Format("%u  ", static_cast<unsigned>(g + 1));
            if (const CMapStringToString* group = GroupMapOf(*doc, g)) {
                std::string description;
                group->Lookup(kGroupDescriptionKey, description);
                line += description;
            } else {
                line += "Empty";
            }
            owners->AddString(line);
        }
    } else if (mode == Mode::CameraSites) {
        const int cameras = std::min(m_services.CameraCount(), CLocatorDoc::kSiteKeys);
        for (int c = 0; c < cameras; ++c) {
            owners->AddString(NumberWithMark(
                static_cast<unsigned>(c), doc->m_Cameras.Get(static_cast<uint16_t>(c)) != nullptr));
        }
    }
}

void CTimeScheduleDlg::FillSelectionList(Mode mode) {
    auto* selection = GetDlgItem<CListBox>(IDC_SELECTION);
    selection->ResetContent();
    const CLocatorDoc* doc = Doc();
    if (!doc) {
        return;
    }
    if (mode == Mode::AlarmGroups) {
        const int alarms = std::min(m_services.AlarmCount(), CLocatorDoc::kLastAlarmKey + 1);
        // An alarm that is not set up still gets its line, so that the row stays equal to the
        // alarm number. One that is set up ends in " *", as in "5 Gate *", and OnSelectionChanged
        // accepts no line without that mark.
        for (int n = 0; n < alarms; ++n) {
            std::string line = std::to_string(n) + " ";
            if (const auto* site =
                    dynamic_cast<const CSite*>(doc->m_AlarmSites.Get(static_cast<uint16_t>(n)))) {
                line += FirstLine(site->m_String3, '\r') + " *";
            }
            selection->AddString(line);
        }
        return;
    }
    if (mode != Mode::CameraSites) {
        return;
    }
    // -1 matches no line, so without an owner or a stored schedule no function is marked.
    const int stored = m_nOwner >= 0 ? StoredSiteFunction() : -1;
    auto mark = [stored](std::string line, int function) {
        return function == stored ? line + " *" : line;
    };
    // All kFunctionLines lines are added even when fewer names exist, because OnSelectionChanged
    // takes the rows from kFunctionLines on as macros.
    for (int i = 0; i < kFunctionLines; ++i) {
        const std::string text = i < doc->m_FunctionNames.GetSize()
                                     ? FirstLine(doc->m_FunctionNames.GetAt(i), '\t')
                                     : "";
        selection->AddString(
            mark(Format("F  # %u   %s", static_cast<unsigned>(i), text.c_str()), i));
    }
    // Macros start at 1, so macro 1 is in row kFunctionLines. Their stored number is kMacroBase
    // plus the macro number, the same sum OnSelectionChanged makes from the row.
    for (int m = 1; m < doc->m_Macros.GetSize(); ++m) {
        const std::string text = FirstLine(doc->m_Macros.GetAt(m), '\t');
        selection->AddString(
            mark(Format("M  # %u   %s", static_cast<unsigned>(m), text.c_str()), kMacroBase + m));
    }
}

void CTimeScheduleDlg::ShowInfo(InfoKind kind, const std::string& ownerText, int ownerIndex) {
    auto* info = GetDlgItem<CListBox>(IDC_INFO);
    const CLocatorDoc* doc = Doc();
    if (!info || !doc) {
        return;
    }
    if (kind == InfoKind::GroupMembers) {
        // m_GroupMembers becomes a working copy of the stored group, with the alarm number as
        // decimal text for both key and value. The lines must match those of FillSelectionList
        // letter for letter, since OnSelectionChanged finds a member already listed by its whole
        // text.
        m_GroupMembers.RemoveAll();
        const CMapStringToString* group = GroupMapOf(*doc, ownerIndex);
        if (!Holds(ownerText, "Empty") && group) {
            const int alarms = std::min(m_services.AlarmCount(), CLocatorDoc::kLastAlarmKey + 1);
            for (int n = 0; n < alarms; ++n) {
                const std::string key = std::to_string(n);
                const auto* site =
                    dynamic_cast<const CSite*>(doc->m_AlarmSites.Get(static_cast<uint16_t>(n)));
                // A member without an alarm site is dropped with the next save.
                if (!group->Contains(key) || !site) {
                    continue;
                }
                m_GroupMembers.SetAt(key, key);
                info->AddString(key + " " + FirstLine(site->m_String3, '\r') + " *");
            }
        } else if (Holds(ownerText, "Empty")) {
            // The instruction line is more than a hint: InfoHas looks for it, and while it stands
            // there RefreshControls keeps Save, OK and Delete off.
            for (const char* line : {"", "", kMakeSelection, kAlarmSelectBox}) {
                info->AddString(line);
            }
        }
    } else if (kind == InfoKind::CameraState && ownerIndex >= 0) {
        const bool assigned = doc->m_Schedules.Get(CameraOwnerKey(ownerIndex)) != nullptr;
        info->AddString("");
        info->AddString("");
        info->AddString(assigned ? kScheduleAssigned : kMakeSelection);
        info->AddString(assigned ? kForThisSite : kFunctionSelectBox);
    } else if (kind == InfoKind::WholeDay) {
        LoadDay(m_nDay);
        info->ResetContent();
        info->AddString(std::string("Day: ") + kDayTypeNames[static_cast<size_t>(m_nDay)]);
        // The heading takes row 0, so event 1 lands in row 1 and event 3 in row 3. The
        // CurrentEvent case below relies on this to replace one line, using m_nEvent as the row.
        for (int event = 1; event <= kEvents; ++event) {
            info->AddString(EventLine(event));
        }
    } else if (kind == InfoKind::CurrentEvent) {
        if (m_nEvent < info->GetCount()) {
            info->DeleteString(static_cast<UINT>(m_nEvent));
            info->InsertString(m_nEvent, EventLine(m_nEvent));
        }
    }
}

void CTimeScheduleDlg::OnOwnerChanged() {
    // A new owner starts with no day chosen.
    const int previous = m_nOwner;
    m_nDay = 0;
    SetRow(IDC_DAY, 0);
    UpdateData(TRUE);
    // No owner, or the same one again: nothing to load.
    if (m_nOwner == -1) {
        RefreshControls();
        return;
    }
    if (m_nOwner == previous) {
        RefreshControls();
        NextDlgCtrl();
        return;
    }
    const CLocatorDoc* doc = Doc();
    // A camera must be set up before it can have a schedule.
    if (m_nMode == Mode::CameraSites &&
        (!doc || !doc->m_Cameras.Get(static_cast<uint16_t>(m_nOwner)))) {
        AfxMessageBox("No Such Site Setup. Try Again", MB_OK);
        // The refused choice is undone in the member and in the combo. If no camera was chosen
        // before, -1 clears the combo.
        m_nOwner = previous;
        GetDlgItem<CComboBox>(IDC_OWNER)->SetCurSel(previous);
        return;
    }
    const std::string text = OwnerText(m_nOwner);
    if (previous == -1) {
        // The first owner chosen: show its schedule.
        ShowSelectionList(true);
        if (m_nMode == Mode::CameraSites) {
            StartCamera();
        }
        ShowInfo(InfoOf(m_nMode), text, m_nOwner);
    } else {
        // Another owner: offer to save the one being left, then show the new one's.
        if (m_nMode == Mode::AlarmGroups) {
            const std::string previousText = OwnerText(previous);
            const std::string emptyText = FirstLine(previousText, ' ') + "  Empty";
            // The group being left ends in one of three ways. Without members it is marked empty;
            // on Yes it is saved; on No it is marked empty if the document has no such group, and
            // otherwise keeps its line. This must come before ShowInfo, which refills
            // m_GroupMembers for the new owner.
            if (m_GroupMembers.IsEmpty()) {
                SetOwnerText(previous, emptyText);
            } else if (AfxMessageBox("Save Previous Alarm Settings ?", MB_YESNO) == IDYES) {
                SaveGroup(previous);
            } else if (!doc || !GroupMapOf(*doc, previous)) {
                SetOwnerText(previous, emptyText);
            }
            GetDlgItem<CComboBox>(IDC_OWNER)->SetCurSel(m_nOwner);
            ShowDaySection(false);
        } else if (m_nMode == Mode::CameraSites) {
            if (DaySectionShown() && Row(IDC_DAY) != 0 &&
                AfxMessageBox("Save Previous Receiver Settings ?", MB_YESNO) == IDYES) {
                SaveDay(Row(IDC_DAY), CameraOwnerKey(previous));
            }
            ShowDaySection(false);
            StartCamera();
        }
        SetModified(false);
        ShowSelectionList(true);
        GetDlgItem<CListBox>(IDC_INFO)->ResetContent();
        ShowInfo(InfoOf(m_nMode), OwnerText(m_nOwner), m_nOwner);
    }
    RefreshControls();
}

void CTimeScheduleDlg::OnSelectionChanged() {
    UpdateData(TRUE);
    auto* info = GetDlgItem<CListBox>(IDC_INFO);
    auto* selection = GetDlgItem<CListBox>(IDC_SELECTION);
    if (m_nMode == Mode::AlarmGroups) {
        // Only an alarm that is set up (marked "*") and not in the group yet can join it.
        if (!Holds(m_strSelection, "*")) {
            AfxMessageBox("No Such Alarm Is Setup", MB_OK);
            return;
        }
        if (info->FindStringExact(-1, m_strSelection) >= 0) {
            AfxMessageBox("Selected Alarm Is Already In the Group", MB_OK);
            return;
        }
        // The first member replaces the instructions.
        if (info->GetCount() > 0 && InfoHas(kMakeSelection)) {
            info->ResetContent();
        }
        // Members are listed in alarm order.
        const int n = selection->GetCurSel();
        int at = 0;
        // With 2, 5 and 9 listed and alarm 7 picked, the loop passes 2 and 5 and stops at 9, so 7
        // goes into row 2.
        while (at < info->GetCount() && LeadingNumber(info->GetText(at)) <= n) {
            ++at;
        }
        info->InsertString(at, m_strSelection);
        info->SetTopIndex(at);
        m_GroupMembers.SetAt(std::to_string(n), std::to_string(n));
        // A group that was empty loses its "Empty" mark.
        if (at == 0 && Holds(OwnerText(m_nOwner), "Empty")) {
            const unsigned group = static_cast<unsigned>(m_nOwner + 1);
            // The new line is just the number and blanks. From group 11 on one blank follows
            // instead of two, which SaveGroup reads as a group without a description entry.
            SetOwnerText(m_nOwner, Format(group <= 10 ? "%u  " : "%u ", group));
            UpdateData(TRUE);
        }
        RefreshControls();
        SetModified(true);
        return;
    }
    if (m_nMode == Mode::CameraSites) {
        // The camera's function: the function lines come first, then macro 1, 2, ...
        const int index = selection->GetCurSel();
        if (index < 0) {
            return;
        }
        // Rows below kFunctionLines are functions, and the row is the number. The first row after
        // them is macro 1, stored as kMacroBase + 1, and the next kMacroBase + 2, as
        // FillSelectionList numbers them for its mark.
        m_nSiteFunction = static_cast<uint16_t>(
            index >= kFunctionLines ? kMacroBase + 1 + (index - kFunctionLines) : index);
        // The camera's schedule is replaced when the first day of the new function is saved
        // (SaveDay), so that Cancel keeps it; until then the choice is only shown.
        info->ResetContent();
        info->AddString(m_strSelection);
        UpdateData(TRUE);
        RefreshControls();
    }
}

void CTimeScheduleDlg::OnInfoChanged() {
    RefreshControls();
    NextDlgCtrl();
}

void CTimeScheduleDlg::OnDelete() {
    auto* info = GetDlgItem<CListBox>(IDC_INFO);
    const int line = info->GetCurSel();
    // Removing a group member reaches the document and the third data file at once, through
    // SaveGroup below, so a later Cancel does not bring it back. In the cameras' mode just the
    // shown line goes.
    if (m_nMode == Mode::AlarmGroups && line >= 0) {
        const int n = LeadingNumber(info->GetText(line));
        m_GroupMembers.RemoveKey(std::to_string(n));
        info->DeleteString(static_cast<UINT>(line));
        // Removing the last member ends the group: its line is marked empty, its entry leaves the
        // map before the object is deleted, and the schedule under the same key goes too.
        // SaveGroup then has no members to write and saves the file.
        if (info->GetCount() == 0) {
            const unsigned group = static_cast<unsigned>(m_nOwner + 1);
            SetOwnerText(m_nOwner, Format("%u  Empty", group));
            m_GroupMembers.RemoveAll();
            if (CLocatorDoc* doc = Doc()) {
                CLocatorDoc::CollectionChange change(*doc);
                if (CMapStringToString* members = GroupMapOf(*doc, m_nOwner)) {
                    doc->m_ScheduleGroups.RemoveKey(static_cast<uint16_t>(m_nOwner));
                    delete members;
                }
                AfxMessageBox(Format("Alarm Group %u Has Been Removed", group), MB_OK);
                DeleteOwnerSchedule(*doc, static_cast<uint16_t>(m_nOwner));
            }
        }
        SaveGroup(m_nOwner);
    } else if (m_nMode == Mode::CameraSites && line >= 0) {
        info->DeleteString(static_cast<UINT>(line));
    }
    RefreshControls();
}

void CTimeScheduleDlg::SaveGroup(int index) {
    CLocatorDoc* doc = Doc();
    if (index < 0 || index >= kGroups || !doc) {
        return;
    }
    {
        // The change object lives in a block of its own, so it is destroyed before SaveThirdFile
        // runs.
        CLocatorDoc::CollectionChange change(*doc);
        const auto key = static_cast<uint16_t>(index);
        if (!m_GroupMembers.IsEmpty()) {
            // The group's members and its description (the owner text after the number).
            CMapStringToString* members = GroupMapOf(*doc, index);
            if (!members) {
                // SetAt puts a new pointer in the slot, so an object still found there is freed
                // first. If there is none, delete gets null and does nothing.
                delete doc->m_ScheduleGroups.Get(key);
                members = new CMapStringToString;
                doc->m_ScheduleGroups.SetAt(key, members);
            }
            const std::string entry = OwnerText(index);
            // In "3  Lobby" the first blank is at 1, so the description starts at 3. The text "12
            // " ends with its first blank, so the description key is removed.
            const size_t blank = entry.find(' ');
            if (blank != std::string::npos && blank > 0 && blank + 1 < entry.size()) {
                members->SetAt(kGroupDescriptionKey,
                               blank + 2 < entry.size() ? entry.substr(blank + 2) : "");
            } else {
                members->RemoveKey(kGroupDescriptionKey);
            }
            const int alarms = std::min(m_services.AlarmCount(), CLocatorDoc::kLastAlarmKey + 1);
            // Alarm numbers below the limit are written or removed one by one; higher numbers in
            // the stored map stay as they are. An alarm not in m_GroupMembers loses its entry,
            // which is how a deleted member leaves the document.
            for (int n = 0; n < alarms; ++n) {
                const std::string number = std::to_string(n);
                if (m_GroupMembers.Contains(number)) {
                    members->SetAt(number, number);
                } else {
                    members->RemoveKey(number);
                }
            }
        } else if (CObject* members = doc->m_ScheduleGroups.Get(key)) {
            // A group without members is no group.
            doc->m_ScheduleGroups.RemoveKey(key);
            delete members;
        }
    }
    // The groups live in the third data file, saved at once.
    SaveThirdFile(*doc);
}

void CTimeScheduleDlg::OnSave() {
    const int day = Row(IDC_DAY);
    // For a group, the day section decides what Save means: hidden, the members are written;
    // shown, the chosen day. Row 0 is no day, and then there is nothing to write.
    if (m_nMode == Mode::AlarmGroups && !DaySectionShown()) {
        SaveGroup(GetDlgItem<CComboBox>(IDC_OWNER)->GetCurSel());
    } else if ((m_nMode == Mode::AlarmGroups || m_nMode == Mode::CameraSites) && day != 0) {
        SaveDay(day);
    }
}

void CTimeScheduleDlg::OnOK() {
    // No also closes the dialog with IDOK; the answer just decides whether anything is written. A
    // day being edited comes before the group's members.
    if (AfxMessageBox("Save Current Device Settings ?", MB_YESNO) == IDYES) {
        if (DaySectionShown() && Row(IDC_DAY) != 0) {
            SaveDay(Row(IDC_DAY));
        } else if (m_nMode == Mode::AlarmGroups) {
            SaveGroup(GetDlgItem<CComboBox>(IDC_OWNER)->GetCurSel());
        }
    }
    SetModified(false);
    EndDialog(IDOK);
}

void CTimeScheduleDlg::OnGroupDescrButton() {
    // The button has two jobs, split by the same test RefreshControls uses: the dates of a holiday
    // while a holiday is the chosen day, otherwise the description field.
    if (DaySectionShown() && m_nDay >= kFirstHolidayDay && m_nDay <= kLastHolidayDay) {
        CHolidaysDlg dates(m_services, this);
        // The owner key and day code must be set before DoModal, as the holiday dialog reads them
        // while it opens. The result is not needed, because that dialog saves its dates itself.
        dates.m_wGroupKey = OwnerKey();
        dates.m_nDayCode = m_nDay;
        static_cast<void>(dates.DoModal());
        return;
    }
    Show(IDC_DESCR_LABEL, true);
    Show(IDC_DESCRIPTION, true);
    GetDlgItem(IDC_DESCRIPTION)->SetFocus();
}

void CTimeScheduleDlg::OnDescriptionUpdate() {
    UpdateData(TRUE);
    if (m_nOwner < 0) {
        return;
    }
    // The owner's combo line holds the description until it is saved: typing "Lobby" for group 3
    // makes it "3  Lobby", and SaveGroup takes the text from there. Nothing is written to the
    // document yet.
    SetOwnerText(m_nOwner, Format("%u  ", static_cast<unsigned>(m_nOwner + 1)) + m_strDescription);
}

void CTimeScheduleDlg::OnDescriptionMaxText() {
    // Reaching the limit closes the field; OnDescriptionUpdate has already put the typed text into
    // the owner's line.
    Show(IDC_DESCRIPTION, false);
    Show(IDC_DESCR_LABEL, false);
}

void CTimeScheduleDlg::StartCamera() {
    // A day saved before another function is picked keeps the camera's function.
    const int stored = StoredSiteFunction();
    m_nSiteFunction = static_cast<uint16_t>(stored >= 0 ? stored : 0);
    FillSelectionList(Mode::CameraSites);
}

int CTimeScheduleDlg::StoredSiteFunction() {
    const CLocatorDoc* doc = Doc();
    const CMapWordToOb* dayMap = doc ? DayMapOf(*doc, OwnerKey()) : nullptr;
    if (!dayMap) {
        return -1;
    }
    // The first day with a record answers for the whole schedule. When there is none the result is
    // -1 and not 0, because 0 is the number of a function; StartCamera turns -1 into 0 for its
    // default.
    for (int day = 1; day <= kLastHolidayDay; ++day) {
        if (const CTimeofDaySchedule* record = DayRecord(*dayMap, static_cast<uint16_t>(day))) {
            return record->GetWord(kSiteFunctionWord);
        }
    }
    return -1;
}

void CTimeScheduleDlg::RefreshControls() {
    // With no mode chosen the buttons stay as OnInitDialog left them. Otherwise they are worked
    // out afresh from the mode, the owner and what the lists show.
    if (m_nMode == Mode::None) {
        return;
    }
    const auto* info = GetDlgItem<CListBox>(IDC_INFO);
    const bool hasLines = info->GetCount() > 0;
    const bool makeSelection = InfoHas(kMakeSelection);
    const bool sectionShown = DaySectionShown();
    const bool ownerChosen = m_nOwner >= 0;
    const bool emptyGroup = Holds(OwnerText(m_nOwner), "Empty");
    const bool selectionShown = GetDlgItem(IDC_SELECTION_LABEL)->IsWindowVisible() != FALSE;
    // "Set Time"
    Show(IDC_SET_TIME, !sectionShown);
    if (m_nMode == Mode::AlarmGroups) {
        // A group can get times once it has lines and its "Empty" mark is gone. A camera can once
        // a function is picked or a schedule is assigned, since either takes the place of the
        // instruction line.
        Enable(IDC_SET_TIME, ownerChosen && !emptyGroup && hasLines);
    } else {
        Enable(IDC_SET_TIME, ownerChosen && hasLines && !makeSelection);
    }
    // The description button, or the holiday dates.
    if (sectionShown && m_nDay >= kFirstHolidayDay && m_nDay <= kLastHolidayDay) {
        UpdateDayButton();
    } else {
        SetDlgItemText(IDC_DESCR_BUTTON, "Gr.Descr.");
        if (m_nMode == Mode::AlarmGroups) {
            Show(IDC_DESCR_BUTTON, true);
            // There are three cases: a group that can be described turns the button on; lines
            // without that turn it off and hide the field; with no lines at all the button keeps
            // its state.
            if (ownerChosen && !sectionShown && hasLines && !makeSelection) {
                Enable(IDC_DESCR_BUTTON, true);
            } else if (hasLines) {
                Enable(IDC_DESCR_BUTTON, false);
                Show(IDC_DESCRIPTION, false);
                Show(IDC_DESCR_LABEL, false);
            }
        } else {
            Show(IDC_DESCR_BUTTON, false);
            Show(IDC_DESCRIPTION, false);
            Show(IDC_DESCR_LABEL, false);
        }
    }
    // "Save" and OK
    bool save = false;
    if (m_nMode == Mode::AlarmGroups) {
        save = !(emptyGroup && !m_GroupMembers.IsEmpty()) && hasLines && !makeSelection;
    } else {
        // For a camera the selection box must be hidden, so Save and OK stay off while a function
        // is still being picked.
        save = hasLines && !selectionShown && !makeSelection;
    }
    Enable(IDC_SAVE, save);
    Enable(IDOK, save);
    // "Delete"
    Enable(IDC_DELETE, info->GetCurSel() >= 0 && !makeSelection && selectionShown);
}

// Blocks until the dialog closes and gives back its result, which is IDOK after OnOK whether or
// not anything was saved.
int RunTimeScheduleDialog(ConsoleServices& services, CWnd* parent) {
    CTimeScheduleDlg dialog(services, parent);
    return dialog.DoModal();
}
