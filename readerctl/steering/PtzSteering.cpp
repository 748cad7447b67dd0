/*
 * Turns the wanted steering state into dome messages. Gestures and container commands only write
 * the public fields; each timer pass compares the wanted direction and speed with those last
 * handled, sends a start or stop where they differ, and then sends the one-shot action waiting.
 * Every message stops the timer and goes to the dome console, which starts it again when a request
 * is built. ResetPtzSteering has to run first, since it sets the ready flag and switches the timer
 * by connection role and live mode.
 */
#include "readerctl/steering/PtzSteering.h"

#include "platform/vb/VbPictureBox.h"
#include "platform/vb/VbTimer.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/core/UnitLinkService.h"
#include "readerctl/steering/frmPanTiltZoom.h"

#include <memory>

namespace mor::readerctl {

namespace {

constexpr uint32_t kPumpIntervalMs = 250;
// This has to differ from the pump interval, because tmrPTZ_Timer tells by the interval whether a
// nudge has already waited.
constexpr uint32_t kNudgeIntervalMs = 200;
constexpr uint8_t kStorePresetCommand = 0x50;
constexpr uint8_t kGoToPresetCommand = 0x51;
constexpr int16_t kLastPreset = 31;

// The speed code of the start message for a wanted speed 1 to 10; any other speed is the
// slowest.
uint8_t SpeedCode(int16_t speed) {
    // The codes rise by one up to speed 7 and by three after it: speed 7 sends 6, speed 8 sends 9
    // and speed 10 sends 15.
    constexpr uint8_t kCodes[] = {0, 1, 2, 3, 4, 5, 6, 9, 12, 15};
    return speed >= 1 && speed <= 10 ? kCodes[speed - 1] : 0;
}

bool IsDirection(int16_t code) {
    return code >= 0 && code <= 9;
}

bool IsNudge(int16_t action) {
    return action >= kNudgeUp && action <= kNudgeRight;
}

} // namespace

PtzSteering::PtzSteering(ControlContext& control, SteeringMarks marks)
    : m_control(control), m_marks(marks) {
    if (vb::VbTimer* pump = Pump()) {
        pump->onTimer = [this] { tmrPTZ_Timer(); };
    }
}

PtzSteering::~PtzSteering() {
    // The timer and the console may outlive the steering: neither calls it once it is gone.
    if (vb::VbTimer* pump = Pump()) {
        pump->onTimer = nullptr;
    }
    if (auto* console = dynamic_cast<frmPanTiltZoom*>(&m_control.UnitLink().Dome())) {
        console->steeringReady = nullptr;
        console->resetSteering = nullptr;
    }
}

vb::VbTimer* PtzSteering::Pump() {
    return m_control.Timer("tmrPTZ");
}

frmPanTiltZoom& PtzSteering::PanTiltZoom() {
    UnitLinkService& link = m_control.UnitLink();
    if (auto* console = dynamic_cast<frmPanTiltZoom*>(&link.Dome())) {
        return *console;
    }
    // The link owns the console, and its callbacks hold a pointer to this object, which is why the
    // destructor clears them. The reference is taken before the move empties the pointer.
    auto made = std::make_unique<frmPanTiltZoom>(m_control);
    made->steeringReady = [this] { return m_ready; };
    made->resetSteering = [this] { ResetPtzSteering(); };
    frmPanTiltZoom& console = *made;
    link.SetDomeConsole(std::move(made));
    return console;
}

void PtzSteering::Send_PTZ_Command(int16_t buttonState, int16_t commandType, int16_t number) {
    if (buttonState != 1) {
        // A release stops whatever motion runs.
        if (IsDirection(commandType)) {
            PtzDirection = kNoMotion;
            PtzSpeed = 0;
        }
        return;
    }
    if (IsDirection(commandType)) {
        PtzDirection = commandType;
        // A speed outside 1 to 10 still starts the motion, at speed 1.
        PtzSpeed = number >= 1 && number <= 10 ? number : 1;
    } else if (commandType == kStorePreset || commandType == kGoToPreset) {
        if (number >= 0 && number <= kLastPreset) {
            PtzPendingAction = commandType;
            PtzPresetNumber = number;
        } else {
            // A preset out of range also cancels whatever action was waiting.
            PtzPendingAction = kActionNone;
            PtzPresetNumber = 0;
        }
    }
}

void PtzSteering::ResetPtzSteering() {
    HideDragMarks();
    // A motion left running would turn the dome on after the mode changed: its stop goes first.
    if (IsDirection(PtzSentDirection) && !PtzStopSent && CurrentLink().linkUp) {
        // The stop is for the direction last handled, not the one wanted now, since only the
        // former can be running.
        SendPtzMotorMessage(PtzSentDirection, false);
    }
    PtzDirection = kNoMotion;
    PtzSentDirection = kNoMotion;
    PtzPendingAction = kActionNone;
    PtzSpeed = 0;
    PtzSentSpeed = 0;
    PtzStopSent = false;
    PtzPresetNumber = 0;
    PtzDragKind = kDragPanTilt;
    m_ready = true;
    if (vb::VbTimer* pump = Pump()) {
        // This has to follow the stop above, because sending a message switches the pump off.
        pump->SetEnabled(CurrentLink().connectionRole == 0 && CurrentLink().liveMode);
    }
    m_control.Picture1().Refresh();
}

void PtzSteering::tmrPTZ_Timer() {
    vb::VbTimer* pump = Pump();
    if (pump == nullptr) {
        return;
    }
    // A nudge waits one short interval more, so that a double-click may still replace it.
    if (IsNudge(PtzPendingAction) && pump->Interval() == kPumpIntervalMs) {
        // The changed interval marks the nudge as having waited: the next tick finds 200 instead
        // of 250, skips this branch and sends it.
        pump->SetEnabled(false);
        pump->SetInterval(kNudgeIntervalMs);
        pump->SetEnabled(true);
        return;
    }
    pump->SetInterval(kPumpIntervalMs);
    SendPtzMotorCommands();
}

void PtzSteering::SendPtzMotorCommands() {
    const int16_t last = PtzSentDirection;
    const int16_t wanted = PtzDirection;
    if (IsDirection(last)) {
        if (wanted == last) {
            // A stop sent in the last pass means the wanted direction has not been started yet, so
            // it is started now even at an unchanged speed.
            if (PtzSpeed != PtzSentSpeed || PtzStopSent) {
                SendPtzMotorMessage(wanted, true);
                PtzStopSent = false;
            }
        } else if (IsDirection(wanted) || wanted == kNoMotion) {
            // A change of direction takes two passes. Going from 2 to 3, this pass stops 2 and
            // records 3 as sent; the next finds 3 equal to 3 with PtzStopSent set and starts it.
            SendPtzMotorMessage(last, false);
            PtzStopSent = true;
        }
    } else if (last == kNoMotion) {
        if (IsDirection(wanted)) {
            SendPtzMotorMessage(wanted, true);
            PtzStopSent = false;
        } else if (wanted == kNoMotion) {
            PtzSpeed = 0;
            PtzStopSent = false;
        }
    }
    PtzSentDirection = PtzDirection;
    PtzSentSpeed = PtzSpeed;

    // The action goes after the motor message of the same pass, so a stop is offered to the
    // console before a preset or a track message.
    switch (PtzPendingAction) {
    case kStorePreset:
    case kGoToPreset:
        if (PtzPresetNumber >= 0 && PtzPresetNumber <= 255) {
            SendPtzPresetMessage(PtzPendingAction == kStorePreset ? kStorePresetCommand
                                                                  : kGoToPresetCommand,
                                 uint8_t(PtzPresetNumber));
        }
        break;
    case kAutoZoomIn:
        SendPtzTrackMessage(7, PtzTargetX, PtzTargetY, PtzTargetWidth);
        break;
    case kPreviousView:
        SendPtzTrackMessage(4, 0, 0, 0);
        break;
    case kZoomAll:
        SendPtzTrackMessage(5, 0, 0, 0);
        break;
    case kNudgeUp:
        SendPtzTrackMessage(2, 0, 0, 0);
        break;
    case kNudgeDown:
        SendPtzTrackMessage(3, 0, 0, 0);
        break;
    case kNudgeLeft:
        SendPtzTrackMessage(0, 0, 0, 0);
        break;
    case kNudgeRight:
        SendPtzTrackMessage(1, 0, 0, 0);
        break;
    case kAutoSlew:
        SendPtzTrackMessage(6, PtzTargetX, PtzTargetY, 0);
        break;
    default:
        break;
    }
    // Cleared whether or not anything was sent, so an action goes out at most once.
    PtzPendingAction = kActionNone;
}

void PtzSteering::StopPump() {
    if (vb::VbTimer* pump = Pump()) {
        pump->SetEnabled(false);
    }
}

void PtzSteering::SendPtzMotorMessage(int16_t direction, bool start) {
    StopPump();
    if (start) {
        // The low half of the command byte is the direction: zoom out, 5, at speed 8 goes as 0x35
        // with 9, and its stop as 0x45 with 0.
        PanTiltZoom().OnScreen_Send_PTZ_Hook(uint8_t(0x30 + direction), SpeedCode(PtzSpeed));
    } else {
        PanTiltZoom().OnScreen_Send_PTZ_Hook(uint8_t(0x40 + direction), 0);
    }
}

void PtzSteering::SendPtzPresetMessage(uint8_t command, uint8_t preset) {
    StopPump();
    PanTiltZoom().OnScreen_Send_PTZ_Hook(command, preset);
}

void PtzSteering::SendPtzTrackMessage(uint8_t command, uint8_t x, uint8_t y, uint8_t width) {
    StopPump();
    PanTiltZoom().OnScreen_Send_PTZ_MT_Hook(command, x, y, width);
}

} // namespace mor::readerctl
