#pragma once
// What a drag in the video window steers: the live camera's dome. The window turns presses,
// moves and the end of a drag into these calls; the dome's commands (directions, speeds,
// stops) are the steering object's.

#include "platform/afx/Geometry.h"

class DragSteering {
public:
    enum class Button {
        None,
        Pan,   // left: pan and tilt
        Zoom,  // middle
        Focus, // right
    };
    enum class Dome {
        None,
        Plain,
        Helix, // speeds by distance from the reference point, which stays put
    };

    virtual ~DragSteering() = default;

    virtual Dome Kind() const = 0;
    // A drag starts at `reference` (client coordinates) with a speed divisor (4 or 6).
    virtual void Press(Button button, CPoint reference, int speedDivisor) = 0;
    // The pointer moved; `inside` false when it is outside the client area.
    virtual void Move(Button button, CPoint pointer, bool inside) = 0;
    // The drag ended, however: a release, a lost capture, the window hidden or closed, the focus
    // gone. A moving dome gets its stop.
    virtual void Release() = 0;
};
