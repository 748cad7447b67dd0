#pragma once
// The capture window's drags steering the live camera's dome: the window's presses, moves and
// drag ends go to a DomeSteering with the capture window's dead zone and divisor, and the
// commands it gives are queued for the interface unit as they come.

#include "console/devices/DomeSteering.h"
#include "console/frame/DragSteering.h"

#include <functional>

// The live camera as the drags see it: its dome kind and its command address.
struct LiveDome {
    DragSteering::Dome kind = DragSteering::Dome::None;
    int address = 0;
};

class LiveDomeSteering : public DragSteering {
public:
    using Queue = std::function<void(const mor::devices::SerialCommand&)>;

    LiveDomeSteering(std::function<LiveDome()> liveDome, Queue queue);

    Dome Kind() const override;
    void Press(Button button, CPoint reference, int speedDivisor) override;
    void Move(Button button, CPoint pointer, bool inside) override;
    void Release() override;

private:
    void Send(const std::vector<mor::devices::SerialCommand>& commands) const;

    std::function<LiveDome()> m_liveDome;
    Queue m_queue;
    mor::devices::DomeSteering m_steering{mor::devices::CaptureWindowZone(6)};
};
