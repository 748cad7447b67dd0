/*
 * Turns a drag in the video window into serial commands for the live camera's dome. The dome is
 * looked up afresh at each press; the moves and the release after it pass no address, so they
 * depend on what that press left in m_steering. Whatever commands m_steering returns go to the
 * queue in order.
 */
#include "console/frame/LiveDomeSteering.h"

namespace {

using mor::devices::SteeringButton;
using mor::devices::SteeringDome;

SteeringButton ToSteering(DragSteering::Button button) {
    switch (button) {
    case DragSteering::Button::Pan:
        return SteeringButton::PanTilt;
    case DragSteering::Button::Zoom:
        return SteeringButton::Zoom;
    case DragSteering::Button::Focus:
        return SteeringButton::Focus;
    case DragSteering::Button::None:
        break;
    }
    return SteeringButton::None;
}

SteeringDome ToSteering(DragSteering::Dome dome) {
    switch (dome) {
    case DragSteering::Dome::Plain:
        return SteeringDome::Plain;
    case DragSteering::Dome::Helix:
        return SteeringDome::Helix;
    case DragSteering::Dome::None:
        break;
    }
    return SteeringDome::None;
}

} // namespace

LiveDomeSteering::LiveDomeSteering(std::function<LiveDome()> liveDome, Queue queue)
    : m_liveDome(std::move(liveDome)), m_queue(std::move(queue)) {}

DragSteering::Dome LiveDomeSteering::Kind() const {
    // Calling an empty std::function would throw, so a missing lookup counts as no dome.
    return m_liveDome ? m_liveDome().kind : Dome::None;
}

void LiveDomeSteering::Press(Button button, CPoint reference, int speedDivisor) {
    const LiveDome dome = m_liveDome ? m_liveDome() : LiveDome{};
    // An address the unit cannot take steers nothing; what ran still gets its stop.
    auto command = mor::devices::SetCommandAddress(dome.address, mor::devices::DomeCommandTemplate);
    // A divisor of zero or less is refused here, before a zone is made from it.
    if (!command.ok() || speedDivisor <= 0) {
        Release();
        return;
    }
    m_steering.SetZone(mor::devices::CaptureWindowZone(speedDivisor));
    Send(m_steering.Press(ToSteering(button), ToSteering(dome.kind), command.value(),
                          {reference.x, reference.y}));
}

// The button is ignored: the one given to Press holds for the whole drag.
void LiveDomeSteering::Move(Button, CPoint pointer, bool inside) {
    Send(m_steering.Move({pointer.x, pointer.y}, inside));
}

void LiveDomeSteering::Release() {
    Send(m_steering.Release());
}

// Without a queue the commands are dropped, though m_steering has already run by then.
void LiveDomeSteering::Send(const std::vector<mor::devices::SerialCommand>& commands) const {
    if (!m_queue) {
        return;
    }
    for (const mor::devices::SerialCommand& command : commands) {
        m_queue(command);
    }
}
