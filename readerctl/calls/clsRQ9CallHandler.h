#pragma once
// The handler of mobile-unit calls: up to eight calls at once, each in a call window of its own
// in a slot (0 to 7) that names the call throughout, and the operator's call list. It relays
// the calls' progress to the list, the list's commands and notes to the calls, and the calls'
// pictures to the control.

#include "readerctl/calls/RQ9CallSession.h"
#include "readerctl/calls/frmRQ9CallList.h"
#include "readerctl/core/CommandRow.h"
#include "readerctl/core/MobileCallHandler.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace mor::readerctl {

class clsRQ9CallHandler final : public MobileCallHandler, public RQ9CallHandlerEvents {
public:
    static constexpr int kCallSlots = 8;

    struct Wiring {
        // Makes the window of a new call.
        std::function<std::unique_ptr<RQ9CallSession>()> makeSession;
        // The control: stop play, clear the screen, a unit message to show.
        MobileCallEvents* control = nullptr;
        // Sets the kind of unit the control reads messages for ('@' for a calling unit).
        std::function<void(uint8_t kind)> setUnitKind;
        frmRQ9CallList::Services callList;
    };

    explicit clsRQ9CallHandler(Wiring wiring);
    ~clsRQ9CallHandler() override;
    clsRQ9CallHandler(const clsRQ9CallHandler&) = delete;
    clsRQ9CallHandler& operator=(const clsRQ9CallHandler&) = delete;

    // Brings the call list up; while a modal window runs it tries again every 2000 ms.
    void ShowCallerList() override;
    // Gives the call to the first free slot. With all eight busy the call is accepted and
    // closed at once; a call whose window fails to start leaves its slot free. Both are errors
    // for the caller to log.
    Result<void> HandleIncomingCall(int32_t requestId, clsSocketsDLL* sockets) override;

    void CallbackFunction(int32_t code, int32_t slot, const std::string& text) override;
    void RQ9Callback(int32_t code, int32_t unused, const std::vector<uint8_t>& data) override;
    void CallEndingUnnoted(int32_t slot) override;

    frmRQ9CallList& CallList() { return m_callList; }
    // The call in a slot; null for a free one.
    RQ9CallSession* Session(int slot) const;
    int BusySlots() const;

private:
    void CallList_Generic(int32_t command, int32_t slot);
    void CallList_AlarmSettings(int32_t slot, const std::string& acknowledge,
                                const std::string& irNumber, const std::string& comments,
                                const std::vector<std::string>& actions,
                                const std::vector<std::string>& actionTimes);
    // Live view off on every call, from slot 0 to 7.
    void StopAllLiveViews();
    void SendToSession(int32_t slot, int32_t command);
    // Forgets the calls that ended inside their own events, once those have returned.
    void DropEndedCalls();

    Wiring m_wiring;
    frmRQ9CallList m_callList;
    // Index 8 is never filled: at most eight calls run.
    std::array<std::unique_ptr<RQ9CallSession>, kCallSlots + 1> m_slots;
    std::vector<std::unique_ptr<RQ9CallSession>> m_ended;
};

class ControlContext;
class UnitLink;

// The control's call handler: its events go to the control's relays, its calls' pictures are
// read as a calling unit's, and the call list takes the link's badge texts and the settings'
// actions file.
std::unique_ptr<clsRQ9CallHandler>
MakeCallHandler(ControlContext& control, UnitLink& link,
                std::function<std::unique_ptr<RQ9CallSession>()> makeSession);

// Custom 185: the call list shown, when a call handler exists.
CommandRows CallListCommands(std::function<MobileCallHandler*()> callHandler);

} // namespace mor::readerctl
