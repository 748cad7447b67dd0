#pragma once
// A mobile-unit call as the call handler sees it, and what a call tells its handler. The handler
// keeps one call window per slot (0 to 7); the slot names the call in every report.

#include "platform/base/Result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mor::readerctl {

// What a call window reports to the handler that made it.
class RQ9CallHandlerEvents {
public:
    virtual ~RQ9CallHandlerEvents() = default;
    // Progress: 0 the call ended, 1 a new status text, 2 accepted ("IP: " and the unit's
    // address), 3 the vehicle id, 100 the call's database file name, 101 the alarm's time.
    virtual void CallbackFunction(int32_t code, int32_t slot, const std::string& text) = 0;
    // A unit message for the control's display: 0 an image of the first layout, 1 of the
    // second, 2 the camera-title block.
    virtual void RQ9Callback(int32_t code, int32_t unused, const std::vector<uint8_t>& data) = 0;
    // An accepted call ends without the operator's disconnection (the unit ended the upload,
    // the connection went): the handler hands the call list's notes of the call to its
    // WriteAlarmSettingsToDatabase, so that the call's record is kept with them.
    virtual void CallEndingUnnoted(int32_t slot) = 0;
};

// One call window.
class RQ9CallSession {
public:
    virtual ~RQ9CallSession() = default;

    // Takes over the listener's connection request `requestId` in `slot`. An error means the
    // call could not be started and its slot is free again.
    virtual Result<void> Init(int32_t requestId, int32_t slot, RQ9CallHandlerEvents& handler) = 0;
    // The operator's decisions: 1 and 3 end the call, 2 accepts it, 4 starts passing its images
    // to the control, 5 stops that.
    virtual void ControlStateMachine(int32_t command) = 0;
    virtual void WriteAlarmSettingsToDatabase(const std::string& acknowledge,
                                              const std::string& irNumber,
                                              const std::string& comments,
                                              const std::vector<std::string>& actions,
                                              const std::vector<std::string>& actionTimes) = 0;
    // Ends the call and unloads the window, which reports code 0.
    virtual void Unload() = 0;
};

} // namespace mor::readerctl
