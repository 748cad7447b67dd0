#pragma once
// The control's handlers of the events of three of its members: the mobile-unit call handler
// (stop play, clear the screen, a packet of a call to show), the listener of mobile-unit calls
// (a call accepted), and the mobile unit's database while it plays (its position, a picked
// search hit). None keeps state of its own beyond the call handler it makes.

#include "readerctl/core/MobileCallHandler.h"
#include "readerctl/core/MobileUnitDatabase.h"

#include <functional>
#include <memory>

namespace mor::readerctl {

class ControlContext;
class UnitLink;

class MobileCallRelays final : public MobileCallEvents,
                               public MobileCallListenerEvents,
                               public MobileUnitDatabaseEvents {
public:
    MobileCallRelays(ControlContext& control, UnitLink& link);

    // Makes the call handler at the first call; bound by the control. Without it a call is
    // reported and left unanswered.
    using CallHandlerFactory = std::function<std::unique_ptr<MobileCallHandler>()>;
    void SetCallHandlerFactory(CallHandlerFactory factory) {
        m_makeCallHandler = std::move(factory);
    }
    MobileCallHandler* CallHandler() { return m_callHandler.get(); }

    // The call handler's events.
    void StopPlay() override;
    void ClearScreen() override;
    void MessageDataReceived(uint8_t messageClass, uint8_t messageType,
                             const std::vector<uint8_t>& data) override;
    // The listener's.
    void CallReceived(int32_t requestId) override;
    // The mobile unit database's.
    void PositionAsPercentage(float value) override;
    void PositionFilePlay() override;

private:
    ControlContext& m_control;
    UnitLink& m_link;
    CallHandlerFactory m_makeCallHandler;
    std::unique_ptr<MobileCallHandler> m_callHandler;
};

} // namespace mor::readerctl
