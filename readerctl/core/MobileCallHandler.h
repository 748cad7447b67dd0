#pragma once
// The handler of incoming mobile-unit calls as the control sees it: its caller list, and the
// calls the listener accepted, each given to a free call window. Its windows tell the control
// through MobileCallEvents. Until the calls part fills it in, a call is left unanswered.

#include "platform/base/Result.h"

#include <cstdint>
#include <vector>

namespace mor::readerctl {

class clsSocketsDLL;

class MobileCallHandler {
public:
    virtual ~MobileCallHandler() = default;

    virtual void ShowCallerList() = 0;
    // The accepted call with this request id, taken over from the control's socket facade.
    virtual Result<void> HandleIncomingCall(int32_t requestId, clsSocketsDLL* sockets) = 0;
};

// What a call window asks of the control.
class MobileCallEvents {
public:
    virtual ~MobileCallEvents() = default;
    virtual void StopPlay() = 0;
    virtual void ClearScreen() = 0;
    // A packet of the call to show: titles, an image, an image with audio.
    virtual void MessageDataReceived(uint8_t messageClass, uint8_t messageType,
                                     const std::vector<uint8_t>& data) = 0;
};

// What the listener of mobile-unit calls tells the control.
class MobileCallListenerEvents {
public:
    virtual ~MobileCallListenerEvents() = default;
    virtual void CallReceived(int32_t requestId) = 0;
};

} // namespace mor::readerctl
