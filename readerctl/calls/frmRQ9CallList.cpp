/*
 * Keeps the operator's list of RQ9 calls, with the selected call's details and notes below it.
 * AddCallerToList opens a slot's entry in m_calls and UpdateCallerInList changes it; the buttons
 * answer through onGeneric, and the notes leave through onAlarmSettings. A row and its entry are
 * joined by the slot number in the row's key, because a row's position changes when an earlier one
 * is removed. The button handlers find their call through SelectedSlot, and ShowSelectedCall
 * repaints the lower frame from the entry. Filling a box also raises its change event, and
 * TextChanged writes the IR number and comments back to the selected entry, so the order of
 * filling, clearing and selecting matters.
 */
#include "readerctl/calls/frmRQ9CallList.h"

#include "platform/afx/Edit.h"
#include "platform/vb/VbComboBox.h"
#include "platform/vb/VbListView.h"
#include "platform/vb/VbPrompts.h"
#include "platform/vb/VbTimer.h"
#include "readerctl/calls/ActionsFile.h"
#include "readerctl/core/UnitTimeText.h"
#include "readerctl/core/UserTexts.h"

namespace mor::readerctl {

namespace {

constexpr int kListWidth = 7530;
constexpr int kRecoverMs = 2000;
// Prefix of a row's key; the slot follows it, so slot 3 has the key "Rec3". SelectedSlot reads the
// last character only, so a slot has to be a single digit.
constexpr const char* kRowKey = "Rec";

vb::VbControlLine ReadOnlyBox(const char* name, vb::VbTwipsRect rect) {
    vb::VbControlLine box = vb::VbTextBoxLine(name, rect);
    // Disabled against typing only: SetBoxText still fills the box from code.
    box.enabled = false;
    return box;
}

vb::VbControlLine CommentsBox(vb::VbTwipsRect rect) {
    vb::VbControlLine box = vb::VbTextBoxLine("txtComments", rect);
    box.style = vb::kTextBoxMultiLine;
    return box;
}

// The detail boxes as they stand down the left of the lower frame: label, box, label's text.
struct DetailLine {
    const char* label;
    const char* box;
    int text;
    bool readOnly;
};
constexpr DetailLine kDetails[] = {
    {"lblTriggered", "txtTriggered", 6219, true},     {"lblReceived", "txtReceived", 6217, true},
    {"lblAcknowledge", "txtAcknowledge", 6201, true}, {"lblBadge", "txtBadge", 6206, true},
    {"lblAlarmType", "txtAlarmType", 6205, true},     {"lblFilename", "txtFilename", 6211, true},
    {"lblIRNumber", "txtIRNumber", 6212, false},
};

// Builds the form's controls in twips. The caption numbers are text ids, which the constructor's
// textLookup turns into words; Frame2 starts with a literal caption instead, which
// ShowSelectedCall and RemoveCall replace.
std::vector<vb::VbControlLine> CallListControls() {
    std::vector<vb::VbControlLine> lines = {
        vb::VbFrameLine("Frame1", {120, 60, 7770, 3300}, 6204),
        vb::VbListViewLine("ListView1", {240, 300, kListWidth, 2400}),
        vb::VbButtonLine("cmdAccept", {240, 2820, 2175, 375}, 6200),
        vb::VbButtonLine("cmdView", {2760, 2820, 2175, 375}, 6223),
        vb::VbButtonLine("cmdHangup", {5280, 2820, 2490, 375}, 6210),
        vb::VbLiteral(vb::VbFrameLine("Frame2", {120, 3480, 7770, 3720}, 0),
                      "Alarm Info for Vehicle ID 5004"),
    };
    // The seven detail rows step down by 360, from 3780 to 5940, and leave top at 6300 for the
    // comments box.
    int top = 3780;
    for (const DetailLine& d : kDetails) {
        lines.push_back(vb::VbLabelLine(d.label, {240, top + 30, 1290, 255}, d.text));
        lines.push_back(d.readOnly ? ReadOnlyBox(d.box, {1560, top, 2340, 285})
                                   : vb::VbTextBoxLine(d.box, {1560, top, 2340, 285}));
        top += 360;
    }
    lines.push_back(vb::VbLabelLine("lblComments", {240, top + 30, 1290, 255}, 6208));
    // The height is what remains down to 7080: 7080 - 6300 = 780. ListView2 ends at the same line,
    // 4200 + 2880.
    lines.push_back(CommentsBox({1560, top, 2340, 7080 - top}));
    lines.push_back(vb::VbLabelLine("lblAction", {4080, 3810, 690, 255}, 6083));
    lines.push_back(vb::VbComboLine("Combo1", -1, {4800, 3780, 2040, 1800}, 0));
    lines.push_back(vb::VbButtonLine("cmdAdd", {6960, 3765, 810, 330}, 6202));
    lines.push_back(vb::VbListViewLine("ListView2", {4080, 4200, 2760, 2880}));
    lines.push_back(vb::VbButtonLine("cmdClear", {6960, 4200, 810, 330}, 6061));
    lines.push_back(vb::VbButtonLine("cmdClose", {3435, 7320, 1140, 375}, 6207));
    lines.push_back(vb::VbTimerLine("tmrRecover", kRecoverMs, false));
    return lines;
}

} // namespace

const vb::VbFormTemplate frmRQ9CallList::kTemplate{
    .name = "frmRQ9CallList",
    .captionText = 6213,
    .width = 8010,
    .height = 7800,
    .border = vb::VbBorderStyle::FixedSingle,
    .maxButton = false,
    .startUp = vb::VbStartUpPosition::WindowsDefault,
    .controls = CallListControls(),
};

frmRQ9CallList::frmRQ9CallList(Services services) : vb::VbForm(kTemplate) {
    m_services = std::move(services);
    textLookup = [](int number) { return GetResText(number); };
    onLoad = [this] { Form_Load(); };
    // Closing by the title bar or from code hides the window; only its owner's release ends it.
    onQueryUnload = [this](vb::VbUnloadMode) {
        // False lets the unload go on; true, below, cancels it after hiding, so the rows and notes
        // outlive a closed window.
        if (m_released) {
            return false;
        }
        Hide();
        return true;
    };
    onControlClick = [this](const std::string& name, int) {
        if (name == "cmdAccept") {
            cmdAccept_Click();
        } else if (name == "cmdView") {
            cmdView_Click();
        } else if (name == "cmdHangup") {
            cmdHangup_Click();
        } else if (name == "cmdAdd") {
            cmdAdd_Click();
        } else if (name == "cmdClear") {
            cmdClear_Click();
        } else if (name == "cmdClose") {
            Hide();
        }
    };
    // Fires for changes made by SetBoxText as well as for typing; TextChanged has to cope with
    // both.
    onControlChange = [this](const std::string& name, int) { TextChanged(name); };
}

frmRQ9CallList::~frmRQ9CallList() {
    // The handlers go first, so tearing the controls down cannot run TextChanged or a click on a
    // half-destroyed form. Release must then come before Unload, or onQueryUnload would merely
    // hide the window and cancel the unload.
    onControlChange = nullptr;
    onControlClick = nullptr;
    Release();
    Unload();
}

void frmRQ9CallList::Release() {
    m_released = true;
    // Stopped here so that a pending retry cannot show the window again after its owner has let go
    // of it.
    if (vb::VbTimer* timer = RecoverTimer()) {
        timer->SetEnabled(false);
    }
}

vb::VbListView* frmRQ9CallList::CallRows() const {
    return ListView("ListView1");
}

vb::VbListView* frmRQ9CallList::ActionRows() const {
    return ListView("ListView2");
}

vb::VbComboBox* frmRQ9CallList::ActionBox() const {
    return ComboBox("Combo1");
}

vb::VbTimer* frmRQ9CallList::RecoverTimer() const {
    return Timer("tmrRecover");
}

std::string frmRQ9CallList::BoxText(const std::string& name) const {
    CWnd* box = Control(name);
    return box != nullptr ? box->GetWindowText() : std::string();
}

void frmRQ9CallList::SetBoxText(const std::string& name, const std::string& text) {
    if (CWnd* box = Control(name)) {
        box->SetWindowText(text);
    }
}

std::string frmRQ9CallList::Now() const {
    // The service's clock wins when one is given; otherwise the time comes from
    // NowGeneralDateText.
    return m_services.nowText ? m_services.nowText() : NowGeneralDateText();
}

void frmRQ9CallList::Form_Load() {
    if (auto* comments = dynamic_cast<CEdit*>(Control("txtComments"))) {
        comments->LimitText(kCommentsLimit);
    }
    if (vb::VbListView* calls = CallRows()) {
        // The order fixes the column numbers used elsewhere: 0 receive time, 1 vehicle, 2
        // description, 3 status. Each is 7530 / 4 = 1882 wide.
        for (TextId text :
             {TextId::ReceiveTime, TextId::Vehicle, TextId::Description, TextId::Status}) {
            calls->AddColumn(GetResText(text), kListWidth / 4);
        }
        calls->onItemClick = [this](int) { ListView1_ItemClick(); };
    }
    if (vb::VbListView* actions = ActionRows()) {
        actions->AddColumn(GetResText(TextId::Action), 1020);
        actions->AddColumn(GetResText(TextId::Time), 1680);
    }
    if (vb::VbTimer* timer = RecoverTimer()) {
        timer->SetEnabled(false);
        timer->SetInterval(kRecoverMs);
        timer->onTimer = [this] {
            // Off first: a failed show switches it on again.
            RecoverTimer()->SetEnabled(false);
            // A show that fails again re-arms the timer, so the retries go on about every two
            // seconds until one succeeds or Release stops them.
            if (TryShow().number != vb::vbErrNone) {
                RecoverTimer()->SetEnabled(true);
            }
        };
    }
    LoadActions();
}

// Refills the action box from the actions file. The box is cleared before the read, so after a
// failure it is empty, and the operator can still type an action.
void frmRQ9CallList::LoadActions() {
    vb::VbComboBox* box = ActionBox();
    if (box == nullptr) {
        return;
    }
    box->Clear();
    const std::string name = m_services.actionFileName ? m_services.actionFileName() : "";
    const Result<std::vector<std::string>> actions = ReadActionsFile(name);
    if (!actions) {
        vb::MsgBox("Form Load: " + vb::ErrorText(vb::vbErrPathFileAccess) + " " +
                       std::to_string(vb::vbErrPathFileAccess),
                   vb::vbOKOnly, "");
        return;
    }
    for (const std::string& action : actions.value()) {
        box->AddItem(action);
    }
    // Index 0 exists only when the file gave at least one action.
    if (box->ListCount() > 0) {
        box->SetListIndex(0);
    }
}

// Slot of the selected row, or -1 when nothing is selected or the key does not end in a valid
// slot. "Rec2" gives '2' - '0' = 2. Callers must test for a negative result before indexing
// m_calls.
int frmRQ9CallList::SelectedSlot() const {
    vb::VbListView* calls = CallRows();
    const int row = calls != nullptr ? calls->SelectedItem() : -1;
    if (row < 0) {
        return -1;
    }
    const std::string key = calls->ItemKey(row);
    const int slot = key.empty() ? -1 : key.back() - '0';
    return slot >= 0 && slot < kCalls ? slot : -1;
}

void frmRQ9CallList::AddCallerToList(const std::string& caller, int32_t slot) {
    // The range is checked before Load, so a bad slot does not load the form.
    if (slot < 0 || slot >= kCalls || !Load()) {
        return;
    }
    vb::VbListView* calls = CallRows();
    const std::string received = Now();
    const vb::VbValue<int> row = calls->AddItem(received, kRowKey + std::to_string(slot));
    if (!row.ok()) {
        return; // the slot's row is still there: the call's own rows go on being kept
    }
    calls->SetItemText(row.value, 1, GetResText(TextId::Unknown));
    calls->SetItemText(row.value, 2, caller);
    calls->SetItemText(row.value, 3, GetResText(TextId::Pending));
    // The row must be selected before it is coloured, since ColourSelectedRow works on the
    // selection. A new call therefore takes the selection from the one the operator was on.
    calls->SelectItem(row.value);
    ColourSelectedRow(kPendingColour);

    CallEntry& entry = m_calls[size_t(slot)];
    // A slot is used again by later calls, so the previous call's notes, times and status are
    // wiped here; RemoveCall leaves them in place.
    entry = CallEntry{};
    entry.Received = received;
    const auto [badgeId, badgeText] =
        m_services.badgeTexts ? m_services.badgeTexts() : std::pair<std::string, std::string>{};
    // Reads as "id [text]"; without the badge service both parts are empty and the result is "
    // []".
    entry.Badge = badgeId + " [" + badgeText + "]";
    ShowSelectedCall();
}

// Applies one change to a slot's call. Commands 0 to 3 are column numbers, so command 3 writes the
// status column; 4 removes the row; 100 and 101 store the file name and the trigger time. Other
// commands are ignored.
void frmRQ9CallList::UpdateCallerInList(int32_t command, int32_t slot, const std::string& text) {
    if (slot < 0 || slot >= kCalls || !Load()) {
        return;
    }
    vb::VbListView* calls = CallRows();
    const int row = calls->IndexOfKey(kRowKey + std::to_string(slot));
    switch (command) {
    case 0:
    case 1:
    case 2:
    case 3:
        calls->SetItemText(row, command, text);
        break;
    case 4:
        RemoveCall(slot);
        break;
    case 100:
        m_calls[size_t(slot)].FileName = text;
        // Repaints the selected call, which need not be this slot's; a change to another call
        // shows once that one is selected.
        ShowSelectedCall();
        break;
    case 101:
        m_calls[size_t(slot)].Triggered = text;
        ShowSelectedCall();
        break;
    default:
        break;
    }
}

void frmRQ9CallList::RemoveCall(int32_t slot) {
    vb::VbListView* calls = CallRows();
    calls->RemoveItem(calls->IndexOfKey(kRowKey + std::to_string(slot)));
    if (calls->ItemCount() > 0) {
        // The bottom row takes over the selection, and the lower frame follows it.
        calls->SelectItem(calls->ItemCount() - 1);
        ShowSelectedCall();
    } else if (CWnd* frame = Control("Frame2")) {
        frame->SetWindowText(GetResText(TextId::NoActiveAlarms));
    }
    // Raised whichever call was removed, the selected one or another.
    RaiseGeneric(CallListCommand::NoCallLive, 0);
}

// Repaints the lower frame and the two buttons from the selected call's entry. Status -1 stands
// for a call not yet accepted: Accept is enabled and View disabled; with any other status it is
// the reverse.
void frmRQ9CallList::ShowSelectedCall() {
    const int slot = SelectedSlot();
    if (slot < 0) {
        ClearCallDetails();
        return;
    }
    const CallEntry& entry = m_calls[size_t(slot)];
    if (CWnd* accept = Control("cmdAccept")) {
        accept->EnableWindow(entry.Status == -1);
    }
    if (CWnd* view = Control("cmdView")) {
        view->EnableWindow(entry.Status != -1);
    }
    vb::VbListView* calls = CallRows();
    const int row = calls->SelectedItem();
    if (CWnd* frame = Control("Frame2")) {
        frame->SetWindowText(GetResText(TextId::AlarmInfoFor) + " " + calls->ItemText(row, 1) +
                             " [" + calls->ItemText(row, 2) + "]");
    }
    // Copies: filling IR Number and Comments stores them back into the entry.
    const CallEntry shown = entry;
    SetBoxText("txtReceived", shown.Received);
    SetBoxText("txtTriggered", shown.Triggered);
    SetBoxText("txtAcknowledge", shown.Acknowledge);
    SetBoxText("txtFilename", shown.FileName);
    SetBoxText("txtBadge", shown.Badge);
    SetBoxText("txtIRNumber", shown.IRNumber);
    SetBoxText("txtComments", shown.Comments);
    FillActionList();
}

// Empties the boxes and the action rows. While a call is still selected, the change events also
// blank the IR number and comments in its entry, so anything that needs them must read them first.
void frmRQ9CallList::ClearCallDetails() {
    for (const char* box : {"txtTriggered", "txtReceived", "txtAcknowledge", "txtFilename",
                            "txtBadge", "txtIRNumber", "txtComments"}) {
        SetBoxText(box, "");
    }
    if (vb::VbListView* actions = ActionRows()) {
        actions->ClearItems();
    }
}

void frmRQ9CallList::FillActionList() {
    vb::VbListView* actions = ActionRows();
    const int slot = SelectedSlot();
    if (actions == nullptr || slot < 0) {
        return;
    }
    actions->ClearItems();
    const CallEntry& entry = m_calls[size_t(slot)];
    // Starts at 1 because index 0 is a filler: with Actions {"", "A"} the list shows the single
    // row "A". An action without a matching time gets an empty one.
    for (size_t i = 1; i < entry.Actions.size(); ++i) {
        const vb::VbValue<int> row = actions->AddItem(entry.Actions[i]);
        actions->SetItemText(row.value, 1,
                             i < entry.ActionTimes.size() ? entry.ActionTimes[i] : "");
    }
}

void frmRQ9CallList::ColourSelectedRow(uint32_t colour) {
    vb::VbListView* calls = CallRows();
    const int row = calls->SelectedItem();
    if (row < 0) {
        return;
    }
    // The colour is set column by column, covering the four columns Form_Load adds.
    for (int column = 0; column < 4; ++column) {
        calls->SetItemForeColor(row, column, colour);
    }
}

void frmRQ9CallList::RaiseGeneric(CallListCommand command, int32_t data) {
    if (onGeneric) {
        int32_t number = NumberOf(command);
        onGeneric(number, data);
    }
}

void frmRQ9CallList::cmdAccept_Click() {
    const int slot = SelectedSlot();
    if (slot < 0) {
        return;
    }
    m_calls[size_t(slot)].Acknowledge = Now();
    ShowSelectedCall();
    // Set before the event is raised, so that a repaint triggered by the handler already finds the
    // call accepted. From here View raises ViewLive and Hangup sends the notes.
    m_calls[size_t(slot)].Status = 0;
    ColourSelectedRow(kAcceptedColour);
    RaiseGeneric(CallListCommand::Accept, slot);
}

void frmRQ9CallList::cmdView_Click() {
    const int slot = SelectedSlot();
    if (slot < 0) {
        return;
    }
    // A call not yet accepted cannot be viewed; the listener is told that no call is live.
    if (m_calls[size_t(slot)].Status == -1) {
        RaiseGeneric(CallListCommand::NoCallLive, 0);
    } else {
        RaiseGeneric(CallListCommand::ViewLive, slot);
    }
}

void frmRQ9CallList::cmdHangup_Click() {
    int32_t slot = SelectedSlot();
    if (slot < 0) {
        return;
    }
    // Only an accepted call has its notes sent; one hung up while pending goes straight to
    // Disconnect.
    if (m_calls[size_t(slot)].Status == 0 && onAlarmSettings) {
        // A copy, so the values stay as they are even if the handler updates this entry while it
        // runs.
        CallEntry notes = m_calls[size_t(slot)];
        onAlarmSettings(slot, notes.Acknowledge, notes.IRNumber, notes.Comments, notes.Actions,
                        notes.ActionTimes);
    }
    // Must follow onAlarmSettings, because clearing the boxes blanks the entry's IR number and
    // comments. The row itself stays until command 4 removes it.
    ClearCallDetails();
    RaiseGeneric(CallListCommand::Disconnect, slot);
}

void frmRQ9CallList::cmdAdd_Click() {
    const int slot = SelectedSlot();
    vb::VbComboBox* box = ActionBox();
    vb::VbListView* actions = ActionRows();
    if (slot < 0 || box == nullptr || actions == nullptr) {
        return;
    }
    // The list shows what is stored: the box's text, an entry picked or an action typed.
    const std::string action = box->Text();
    const std::string time = Now();
    const vb::VbValue<int> row = actions->AddItem(action);
    actions->SetItemText(row.value, 1, time);
    CallEntry& entry = m_calls[size_t(slot)];
    // Brings the times level with the actions before both grow, so an action and its time share an
    // index. With Actions {""} and no times, the times become {""}, and the new pair lands at
    // index 1.
    entry.ActionTimes.resize(entry.Actions.size());
    entry.Actions.push_back(action);
    entry.ActionTimes.push_back(time);
}

void frmRQ9CallList::cmdClear_Click() {
    if (vb::VbListView* actions = ActionRows()) {
        actions->ClearItems();
    }
    const int slot = SelectedSlot();
    if (slot >= 0) {
        // Back to the filler alone, not to an empty list: the next action added then lands at
        // index 1, where FillActionList starts.
        m_calls[size_t(slot)].Actions = {""};
        m_calls[size_t(slot)].ActionTimes = {""};
    }
}

void frmRQ9CallList::ListView1_ItemClick() {
    ShowSelectedCall();
    if (SelectedSlot() >= 0) {
        // Picking a row, even the one already selected, reports that no call is live, so a live
        // view has to be asked for again with View.
        RaiseGeneric(CallListCommand::NoCallLive, 0);
    }
}

// Stores an edited note in the selected call's entry; with no call selected the text stays in the
// box only.
void frmRQ9CallList::TextChanged(const std::string& name) {
    const int slot = SelectedSlot();
    if (name == "txtComments") {
        std::string text = BoxText(name);
        if (text.size() > size_t(kCommentsLimit)) {
            // Set from code past the box's limit: cut, as typing would have stopped there.
            SetBoxText(name, text.substr(0, size_t(kCommentsLimit)));
            // Setting the cut text raises this event again, and that inner run stores it. The cut
            // text is exactly at the limit, so it is not cut twice.
            return;
        }
        if (slot >= 0) {
            m_calls[size_t(slot)].Comments = std::move(text);
        }
    } else if (name == "txtIRNumber" && slot >= 0) {
        m_calls[size_t(slot)].IRNumber = BoxText(name);
    }
}

} // namespace mor::readerctl
