#include "readerctl/calls/clsRQ9CallHandler.h"

#include "platform/base/Format.h"
#include "platform/vb/VbListView.h"
#include "platform/vb/VbTimer.h"
#include "platform/vb/VbWinsock.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/unitlink/MobileCallRelays.h"
#include "readerctl/unitlink/UnitLink.h"

namespace mor::readerctl {

namespace {

// What a call's progress does to the call list: the list's command for the call's row.
struct ProgressRow {
    int32_t code;
    int32_t listCommand; // kAddRow: the call's row is added
};
constexpr int32_t kAddRow = -1;
constexpr ProgressRow kProgress[] = {
    {0, 4},       // the call ended: its row goes (and its slot is freed)
    {1, 3},       // a new status text
    {2, kAddRow}, // accepted by its window: "IP: " and the unit's address
    {3, 1},       // the vehicle id
    {100, 100},   // the call's database file name
    {101, 101},   // the alarm's trigger time
};

// The unit messages a call hands to the control's display.
struct ShownMessage {
    int32_t code;
    uint8_t messageClass;
    uint8_t messageType;
};
constexpr ShownMessage kShownMessages[] = {
    {0, 101, 100}, // an image of the first layout
    {1, 101, 102}, // an image of the second layout
    {2, 100, 1},   // the camera titles
};

// The steps of the call list's commands, in order.
enum class Step { StopPlay, AllLiveOff, ClearScreen, SessionCommand };
struct ListCommand {
    CallListCommand command;
    std::vector<Step> steps;
    int32_t sessionCommand; // for Step::SessionCommand
};
const std::vector<ListCommand>& ListCommands() {
    static const std::vector<ListCommand> commands = {
        // View Live on an accepted call: one call at a time passes its images.
        {CallListCommand::ViewLive,
         {Step::StopPlay, Step::AllLiveOff, Step::ClearScreen, Step::SessionCommand},
         4},
        {CallListCommand::Disconnect, {Step::SessionCommand}, 1},
        {CallListCommand::Accept, {Step::SessionCommand}, 2},
        {CallListCommand::End, {Step::SessionCommand}, 3},
        {CallListCommand::NoCallLive, {Step::AllLiveOff, Step::ClearScreen}, 0},
    };
    return commands;
}

} // namespace

clsRQ9CallHandler::clsRQ9CallHandler(Wiring wiring)
    : m_wiring(std::move(wiring)), m_callList(m_wiring.callList) {
    m_callList.onGeneric = [this](int32_t& command, int32_t& slot) {
        CallList_Generic(command, slot);
    };
    m_callList.onAlarmSettings = [this](int32_t& slot, std::string& acknowledge,
                                        std::string& irNumber, std::string& comments,
                                        std::vector<std::string>& actions,
                                        std::vector<std::string>& actionTimes) {
        CallList_AlarmSettings(slot, acknowledge, irNumber, comments, actions, actionTimes);
    };
}

clsRQ9CallHandler::~clsRQ9CallHandler() {
    // The control is going: the list's reactions to the calls' ends reach it no more.
    m_callList.onGeneric = nullptr;
    m_callList.onAlarmSettings = nullptr;
    // Each unload ends its call, which reports its end (code 0) and frees its slot.
    for (int slot = 0; slot < kCallSlots; ++slot) {
        if (RQ9CallSession* session = m_slots[size_t(slot)].get()) {
            session->Unload();
        }
        if (m_slots[size_t(slot)]) {
            m_ended.push_back(std::move(m_slots[size_t(slot)]));
        }
    }
    m_ended.clear();
    m_callList.Release();
    m_callList.Unload();
}

RQ9CallSession* clsRQ9CallHandler::Session(int slot) const {
    return slot >= 0 && slot < kCallSlots ? m_slots[size_t(slot)].get() : nullptr;
}

int clsRQ9CallHandler::BusySlots() const {
    int busy = 0;
    for (int slot = 0; slot < kCallSlots; ++slot) {
        busy += m_slots[size_t(slot)] ? 1 : 0;
    }
    return busy;
}

void clsRQ9CallHandler::ShowCallerList() {
    DropEndedCalls();
    vb::VbTimer* recover = m_callList.Load() ? m_callList.RecoverTimer() : nullptr;
    const bool shown = m_callList.TryShow().number == vb::vbErrNone;
    if (recover != nullptr) {
        // Shown: no retry; refused while a modal window runs: the list retries by itself.
        recover->SetEnabled(!shown);
    }
}

Result<void> clsRQ9CallHandler::HandleIncomingCall(int32_t requestId, clsSocketsDLL*) {
    DropEndedCalls();
    int slot = 0;
    while (slot < kCallSlots && m_slots[size_t(slot)]) {
        ++slot;
    }
    if (slot == kCallSlots) {
        // Neither left waiting nor refused in silence: taken and closed, so the unit knows.
        vb::VbWinsock refused;
        const std::string caller = vb::VbWinsock::OfferedAddress(requestId);
        const vb::VbError taken = refused.Accept(requestId);
        refused.Close();
        return MakeError(Format("all %d call slots are busy: the call from %s was %s", kCallSlots,
                                caller.empty() ? "an unknown address" : caller.c_str(),
                                taken.number == vb::vbErrNone ? "accepted and closed" : "closed"));
    }
    std::unique_ptr<RQ9CallSession> session =
        m_wiring.makeSession ? m_wiring.makeSession() : nullptr;
    if (!session) {
        return MakeError("no call window could be made: the call is left unanswered");
    }
    RQ9CallSession& started = *session;
    m_slots[size_t(slot)] = std::move(session);
    const Result<void> init = started.Init(requestId, slot, *this);
    if (!init) {
        // The slot is free for the next call; a row the call may have added goes with it.
        if (m_slots[size_t(slot)].get() == &started) {
            m_ended.push_back(std::move(m_slots[size_t(slot)]));
        }
        vb::VbListView* rows = m_callList.Loaded() ? m_callList.CallRows() : nullptr;
        if (rows != nullptr && rows->IndexOfKey("Rec" + std::to_string(slot)) >= 0) {
            m_callList.UpdateCallerInList(4, slot, "");
        }
        return MakeError(
            Format("the call in slot %d could not start: %s", slot, init.error().message.c_str()));
    }
    return Ok();
}

void clsRQ9CallHandler::CallbackFunction(int32_t code, int32_t slot, const std::string& text) {
    if (slot < 0 || slot >= kCallSlots) {
        return;
    }
    for (const ProgressRow& row : kProgress) {
        if (row.code != code) {
            continue;
        }
        if (row.listCommand == kAddRow) {
            m_callList.AddCallerToList(text, slot);
        } else {
            m_callList.UpdateCallerInList(row.listCommand, slot, code == 0 ? "" : text);
        }
        if (code == 0 && m_slots[size_t(slot)]) {
            // The window is still inside its unload: it goes once that has returned.
            m_ended.push_back(std::move(m_slots[size_t(slot)]));
        }
        return;
    }
}

void clsRQ9CallHandler::RQ9Callback(int32_t code, int32_t, const std::vector<uint8_t>& data) {
    for (const ShownMessage& shown : kShownMessages) {
        if (shown.code != code) {
            continue;
        }
        if (m_wiring.setUnitKind) {
            m_wiring.setUnitKind(kMobileUnitKind);
        }
        if (m_wiring.control != nullptr) {
            m_wiring.control->MessageDataReceived(shown.messageClass, shown.messageType, data);
        }
        return;
    }
}

void clsRQ9CallHandler::CallEndingUnnoted(int32_t slot) {
    if (RQ9CallSession* session = Session(slot)) {
        const frmRQ9CallList::CallEntry& notes = m_callList.Entry(slot);
        session->WriteAlarmSettingsToDatabase(notes.Acknowledge, notes.IRNumber, notes.Comments,
                                              notes.Actions, notes.ActionTimes);
    }
}

void clsRQ9CallHandler::CallList_Generic(int32_t command, int32_t slot) {
    for (const ListCommand& entry : ListCommands()) {
        if (NumberOf(entry.command) != command) {
            continue;
        }
        for (Step step : entry.steps) {
            switch (step) {
            case Step::StopPlay:
                if (m_wiring.control != nullptr) {
                    m_wiring.control->StopPlay();
                }
                break;
            case Step::AllLiveOff:
                StopAllLiveViews();
                break;
            case Step::ClearScreen:
                if (m_wiring.control != nullptr) {
                    m_wiring.control->ClearScreen();
                }
                break;
            case Step::SessionCommand:
                SendToSession(slot, entry.sessionCommand);
                break;
            }
        }
        return;
    }
}

void clsRQ9CallHandler::CallList_AlarmSettings(int32_t slot, const std::string& acknowledge,
                                               const std::string& irNumber,
                                               const std::string& comments,
                                               const std::vector<std::string>& actions,
                                               const std::vector<std::string>& actionTimes) {
    if (RQ9CallSession* session = Session(slot)) {
        session->WriteAlarmSettingsToDatabase(acknowledge, irNumber, comments, actions,
                                              actionTimes);
    }
}

void clsRQ9CallHandler::StopAllLiveViews() {
    for (int slot = 0; slot < kCallSlots; ++slot) {
        SendToSession(slot, 5);
    }
}

void clsRQ9CallHandler::SendToSession(int32_t slot, int32_t command) {
    if (RQ9CallSession* session = Session(slot)) {
        session->ControlStateMachine(command);
    }
}

void clsRQ9CallHandler::DropEndedCalls() {
    m_ended.clear();
}

std::unique_ptr<clsRQ9CallHandler>
MakeCallHandler(ControlContext& control, UnitLink& link,
                std::function<std::unique_ptr<RQ9CallSession>()> makeSession) {
    clsRQ9CallHandler::Wiring wiring;
    wiring.makeSession = std::move(makeSession);
    wiring.control = &link.Relays();
    wiring.setUnitKind = [&control](uint8_t kind) {
        SourceState source = control.Source();
        source.unitKind = kind;
        control.SetSource(source);
    };
    wiring.callList.badgeTexts = [&link] {
        return std::pair{link.LinkFlags().callBadgeID, link.LinkFlags().callBadgeText};
    };
    wiring.callList.actionFileName = [&control] {
        return control.Settings().Registry.ActionFileName;
    };
    return std::make_unique<clsRQ9CallHandler>(std::move(wiring));
}

} // namespace mor::readerctl
