#pragma once
// The dome console as the unit link sees it: it takes dome commands given from outside
// (CustomWithVariant 0), keeps the messages waiting for the unit, and hands the next one over
// when the engine builds request 142 (a 3-byte dome command) or 190 (a 4-byte mouse-track
// command). Short and track messages wait apart. Until the steering part fills it in, nothing
// waits and commands given from outside are dropped.

#include <cstdint>
#include <span>
#include <vector>

namespace mor::readerctl {

class DomeConsole {
public:
    virtual ~DomeConsole() = default;

    // A dome command given by the container; queued for request 142.
    virtual void RemoteSendPtz(std::span<const uint8_t> data) = 0;
    // The next message for request 142 (3 bytes) or 190 (4 bytes); empty when none waits.
    virtual std::vector<uint8_t> TakeDomeCommand() = 0;
    virtual std::vector<uint8_t> TakeMouseTrackCommand() = 0;
    // A connection began or ended: nothing left from the last goes out on the next.
    virtual void ConnectionChanged() = 0;

    // On-screen steering, for the rows that enter live or playback mode: whether it is set up,
    // its reset (which stops a running motion first), and the camera the unit shows full
    // screen (message 0x00).
    virtual bool SteeringReady() const = 0;
    virtual void ResetSteering() = 0;
    virtual void SetFullScreenCamera(uint8_t camera) = 0;
};

} // namespace mor::readerctl
