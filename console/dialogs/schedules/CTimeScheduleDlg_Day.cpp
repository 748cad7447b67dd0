// The day and time section of the time schedule dialog: day types, six events with action,
// hour and minute, and the day's record in the document.

#include "console/dialogs/schedules/CTimeScheduleDlg.h"

#include "console/dialogs/schedules/ScheduleRecords.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CTimeofDaySchedule.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/Prompts.h"
#include "platform/archive/MapWordToOb.h"
#include "platform/base/Format.h"

using mor::Format;
using namespace mor::schedules;

namespace {

// ShowDaySection shows and hides these together. IDC_SET_TIME is left out because it is visible
// just when these are hidden.
constexpr UINT kSectionControls[] = {
    CTimeScheduleDlg::IDC_TIME_GROUP,  CTimeScheduleDlg::IDC_DAY_LABEL,
    CTimeScheduleDlg::IDC_DAY,         CTimeScheduleDlg::IDC_DAY_SPIN,
    CTimeScheduleDlg::IDC_EVENT_LABEL, CTimeScheduleDlg::IDC_EVENT,
    CTimeScheduleDlg::IDC_EVENT_SPIN,  CTimeScheduleDlg::IDC_ACTION_LABEL,
    CTimeScheduleDlg::IDC_ACTION,      CTimeScheduleDlg::IDC_ACTION_SPIN,
    CTimeScheduleDlg::IDC_TIME_LABEL,  CTimeScheduleDlg::IDC_HOUR,
    CTimeScheduleDlg::IDC_HOUR_SPIN,   CTimeScheduleDlg::IDC_MINUTE,
    CTimeScheduleDlg::IDC_MINUTE_SPIN,
};

// Row 0 means not set, so an hour or minute is held as its row, one more than the clock shows:
// 13:04 is hour row 14 and minute row 5.
constexpr int kHourRows = 25;   // "----", "00" to "23"
constexpr int kMinuteRows = 61; // "----", "00" to "59"

} // namespace

// A list with no selection, or a missing one, reads as row 0. For the day list that is "None",
// which the spin handlers take as nothing to edit.
int CTimeScheduleDlg::Row(UINT id) const {
    const auto* list = GetDlgItem<CListBox>(id);
    const int row = list ? list->GetCurSel() : -1;
    return row < 0 ? 0 : row;
}

// A row outside the list falls back to row 0, and an empty list is left alone. The list shows a
// single row, so the chosen row must also be scrolled to the top to be seen.
void CTimeScheduleDlg::SetRow(UINT id, int row) {
    auto* list = GetDlgItem<CListBox>(id);
    if (!list || list->GetCount() == 0) {
        return;
    }
    if (row < 0 || row >= list->GetCount()) {
        row = 0;
    }
    list->SetCurSel(row);
    list->SetTopIndex(row);
}

// Wraps at both ends: with 25 hour rows, stepping on from row 24 gives 25, which becomes 0, and
// stepping back from row 0 gives -1, which becomes 24. An empty list returns 0 and selects
// nothing.
int CTimeScheduleDlg::StepRow(UINT id, const NMHDR* header) {
    const auto* list = GetDlgItem<CListBox>(id);
    const int rows = list ? list->GetCount() : 0;
    if (rows == 0) {
        return 0;
    }
    const auto* step = reinterpret_cast<const NMUPDOWN*>(header);
    int row = Row(id) + (step->iDelta <= 0 ? 1 : -1);
    if (row >= rows) {
        row = 0;
    } else if (row < 0) {
        row = rows - 1;
    }
    SetRow(id, row);
    return row;
}

// The group box stands for the whole section, since ShowDaySection switches its controls together.
bool CTimeScheduleDlg::DaySectionShown() const {
    const CWnd* group = GetDlgItem(IDC_TIME_GROUP);
    return group && group->IsWindowVisible();
}

void CTimeScheduleDlg::ClearEvents() {
    m_EventHour.fill(0);
    m_EventMinute.fill(0);
    m_EventAction.fill(0);
}

// The action list is rebuilt on each call because its content depends on the owner mode. In a mode
// other than groups or cameras it keeps what it had.
void CTimeScheduleDlg::ShowDaySection(bool show) {
    Show(IDC_SET_TIME, !show);
    for (UINT id : kSectionControls) {
        Show(id, show);
    }
    auto* action = GetDlgItem<CListBox>(IDC_ACTION);
    if (!action) {
        return;
    }
    if (m_nMode == Mode::AlarmGroups) {
        action->ResetContent();
        // The row numbers are the stored values: LoadDay gives 0 for arm and 1 for shunt, so this
        // order must stay. The trailing spaces make both words five characters wide.
        action->AddString("Arm  ");
        action->AddString("Shunt");
        SetRow(IDC_ACTION, 0);
    } else if (m_nMode == Mode::CameraSites) {
        // A camera's events have no action of their own. With the list empty, SetRow on it does
        // nothing, so the shared code can still call it.
        action->ResetContent();
    }
    for (UINT id : {IDC_ACTION, IDC_ACTION_SPIN, IDC_ACTION_LABEL}) {
        Enable(id, m_nMode != Mode::CameraSites);
    }
}

void CTimeScheduleDlg::OnSetTime() {
    // A group's unsaved changes are saved before the day section replaces the list.
    if (m_nMode == Mode::AlarmGroups && Modified()) {
        OnSave();
    }
    ShowSelectionList(false);
    ShowDaySection(true);
    // A group or a camera starts from no day and no events, with the instructions shown.
    if (m_nMode == Mode::AlarmGroups || m_nMode == Mode::CameraSites) {
        // The arrays are cleared along with the rows below, so a day saved later cannot pick up
        // events of an owner edited before.
        ClearEvents();
        auto* info = GetDlgItem<CListBox>(IDC_INFO);
        info->ResetContent();
        for (const char* line : {"   To Set Time Select Day", "   At Time Select Boxes", "      ",
                                 "   Warning: Selection Of New", "   Day Will Erase Unsaved",
                                 "   Previous Day Settings", "", ""}) {
            info->AddString(line);
        }
        for (UINT id : {IDC_DAY, IDC_EVENT, IDC_ACTION, IDC_HOUR, IDC_MINUTE}) {
            SetRow(id, 0);
        }
        // These repeat the rows just set: day row 0 is no day, and event row 0 is event 1.
        m_nDay = 0;
        m_nEvent = 1;
        Show(IDC_SELECTION_LABEL, false);
    }
    RefreshControls();
}

void CTimeScheduleDlg::OnDaySpin(NMHDR* header, LRESULT* result) {
    *result = 0;
    // The day being left is saved if the operator wants it.
    const int day = Row(IDC_DAY);
    if (day != 0 && Modified()) {
        // The flag is cleared before the question, so either answer lets the new day start
        // unmodified. Answering No drops the edits.
        SetModified(false);
        if (AfxMessageBox("Do You Want To Save Current Day Setup?", MB_YESNO) == IDYES) {
            // SaveDay writes whatever the event arrays hold, so it must run while they are still
            // those of the day being left.
            SaveDay(day);
        }
    }
    // The new day's events are shown from the first.
    m_nDay = StepRow(IDC_DAY, header);
    ShowInfo(InfoKind::WholeDay, {}, m_nOwner);
    SetRow(IDC_EVENT, 0);
    m_nEvent = 1;
    // Event 1 sits at index 1 of the arrays; index 0 is not used for an event.
    SetRow(IDC_ACTION, m_EventAction[1]);
    SetRow(IDC_HOUR, m_EventHour[1]);
    SetRow(IDC_MINUTE, m_EventMinute[1]);
    RefreshControls();
}

// The description button is reused here under another caption.
void CTimeScheduleDlg::UpdateDayButton() {
    Show(IDC_DESCR_BUTTON, true);
    Enable(IDC_DESCR_BUTTON, true);
    SetDlgItemText(IDC_DESCR_BUTTON, "Set Day");
}

// In group mode, event 2 with action row 1, hour row 14 and minute row 5 gives "Event 2   Shunt
// at  13:04". For a camera the action part is left out.
std::string CTimeScheduleDlg::EventLine(int event) const {
    const auto* action = GetDlgItem<CListBox>(IDC_ACTION);
    const auto* hour = GetDlgItem<CListBox>(IDC_HOUR);
    const auto* minute = GetDlgItem<CListBox>(IDC_MINUTE);
    const auto n = static_cast<size_t>(event);
    std::string line = Format("Event %u", static_cast<unsigned>(event));
    if (m_nMode == Mode::AlarmGroups && action && m_EventAction[n] < action->GetCount()) {
        line += "   " + action->GetText(m_EventAction[n]);
    }
    line += "  at  " + hour->GetText(m_EventHour[n]) + ":" + minute->GetText(m_EventMinute[n]);
    return line;
}

void CTimeScheduleDlg::OnEventSpin(NMHDR* header, LRESULT* result) {
    *result = 0;
    if (Row(IDC_DAY) == 0) {
        return;
    }
    SetModified(true);
    // List rows count from 0 and events from 1. The event being left needs no saving here, as
    // StepEventPart has already put each change into the arrays.
    m_nEvent = StepRow(IDC_EVENT, header) + 1;
    const auto n = static_cast<size_t>(m_nEvent);
    SetRow(IDC_ACTION, m_EventAction[n]);
    SetRow(IDC_HOUR, m_EventHour[n]);
    SetRow(IDC_MINUTE, m_EventMinute[n]);
}

// The new row itself is stored as the value, so the arrays can be handed straight back to SetRow.
// The change stays in memory until SaveDay.
void CTimeScheduleDlg::StepEventPart(UINT id, std::array<int, 7>& rows, const NMHDR* header) {
    if (Row(IDC_DAY) == 0) {
        return;
    }
    SetModified(true);
    rows[static_cast<size_t>(m_nEvent)] = StepRow(id, header);
    RefreshControls();
    ShowInfo(InfoKind::CurrentEvent, {}, m_nOwner);
}

void CTimeScheduleDlg::OnActionSpin(NMHDR* header, LRESULT* result) {
    *result = 0;
    // Only a group's events carry an action; a camera's whole record runs one function.
    if (m_nMode == Mode::AlarmGroups) {
        StepEventPart(IDC_ACTION, m_EventAction, header);
    }
}

void CTimeScheduleDlg::OnHourSpin(NMHDR* header, LRESULT* result) {
    *result = 0;
    StepEventPart(IDC_HOUR, m_EventHour, header);
}

void CTimeScheduleDlg::OnMinuteSpin(NMHDR* header, LRESULT* result) {
    *result = 0;
    StepEventPart(IDC_MINUTE, m_EventMinute, header);
}

// UpdateData runs the dialog's data exchange before m_nOwner is read, so a call can change other
// bound members too.
uint16_t CTimeScheduleDlg::OwnerKey() {
    UpdateData(TRUE);
    return m_nMode == Mode::CameraSites ? CameraOwnerKey(m_nOwner)
                                        : static_cast<uint16_t>(m_nOwner);
}

void CTimeScheduleDlg::LoadDay(int day) {
    // Clearing comes first, so a missing document, day or record leaves six unset events instead
    // of those of the previous day.
    ClearEvents();
    const CLocatorDoc* doc = Doc();
    if (day < 1 || !doc) {
        return;
    }
    const CMapWordToOb* dayMap = DayMapOf(*doc, OwnerKey());
    const CTimeofDaySchedule* record =
        dayMap ? DayRecord(*dayMap, static_cast<uint16_t>(day)) : nullptr;
    if (!record) {
        return;
    }
    for (int event = 1; event <= kEvents; ++event) {
        const auto n = static_cast<size_t>(event);
        // Any function but 0 is a shunt.
        m_EventAction[n] = EventFunction(*record, event) != 0 ? 1 : 0;
        const int time = EventTime(*record, event);
        // The parts are list rows, not clock values: 1405 splits into rows 14 and 5, which show as
        // 13:04.
        const int hour = time / 100;
        const int minute = time % 100;
        // A word from the file that names no time shows as not set.
        if (hour > 0 && hour < kHourRows && minute > 0 && minute < kMinuteRows) {
            m_EventHour[n] = hour;
            m_EventMinute[n] = minute;
        }
    }
}

// A day outside 1 to kLastHolidayDay is ignored, so the "None" row writes nothing.
void CTimeScheduleDlg::SaveDay(int day, int ownerKey) {
    CLocatorDoc* doc = Doc();
    if (!doc || day < 1 || day > kLastHolidayDay) {
        return;
    }
    // The schedules are kept by owner: an alarm group, a camera or a keypad.
    const auto key = static_cast<uint16_t>(ownerKey >= 0 ? ownerKey : OwnerKey());
    {
        // The change object lives only for this block, so it is gone before the file is written
        // below.
        CLocatorDoc::CollectionChange change(*doc);
        // A camera's days all run one function: the first day saved for another function
        // replaces the old schedule.
        if (key >= CameraOwnerKey(0) && key < CameraOwnerKey(CLocatorDoc::kSiteKeys)) {
            // One differing record is enough to decide, as the days share a function. Entries
            // under keys that are not day types are passed over.
            if (const CMapWordToOb* old = DayMapOf(*doc, key)) {
                for (const auto& [type, object] : *old) {
                    const auto* record = dynamic_cast<const CTimeofDaySchedule*>(object);
                    if (type >= 1 && type <= kLastHolidayDay && record &&
                        record->GetWord(kSiteFunctionWord) != m_nSiteFunction) {
                        DeleteOwnerSchedule(*doc, key);
                        // The loop must stop here, because the call above removes the schedule it
                        // is walking through.
                        break;
                    }
                }
            }
        }
        // The day's record, made if the owner has none for that day yet.
        CMapWordToOb& dayMap = DayMapFor(*doc, key);
        CTimeofDaySchedule* record = DayRecord(dayMap, static_cast<uint16_t>(day));
        if (!record) {
            // The slot may hold an object that DayRecord does not accept. It is deleted before the
            // new record takes its place; deleting null does nothing.
            delete dayMap.Get(static_cast<uint16_t>(day));
            record = NewScheduleRecord();
            dayMap.SetAt(static_cast<uint16_t>(day), record);
        }
        // A group's record runs no site function.
        record->SetWord(m_nMode == Mode::CameraSites ? m_nSiteFunction : 0, kSiteFunctionWord);
        // The record repeats the day type it is filed under.
        record->m_Word1 = static_cast<uint16_t>(day);
        // Every event's function and time, as the controls hold them.
        for (int event = 1; event <= kEvents; ++event) {
            const auto n = static_cast<size_t>(event);
            SetEventFunction(*record, event, static_cast<uint16_t>(m_EventAction[n]));
            SetEventTime(*record, event, StoredEventTime(m_EventHour[n], m_EventMinute[n]));
        }
    }
    // The schedules live in the third data file, saved at once.
    SaveThirdFile(*doc);
}
