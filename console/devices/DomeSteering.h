#pragma once
// Mouse-driven dome control shared by the capture window and the dialog bar's pad: pointer
// presses, moves and releases in, the commands to queue out. The window only owns the
// pointer (capture, clipping, cursors, the rubber band); each window gives its own dead zone
// and speed divisors.
//
// A started motion always has its stop: Release() gives it however the press ended (button
// up, capture lost, focus gone), so a dome never keeps turning after the operator let go.

#include "console/devices/SerialCommand.h"

#include <string_view>
#include <vector>

namespace mor::devices {

enum class SteeringDome { None, Plain, Helix };

// The button held: the left pans and tilts, the middle zooms, the right focuses.
enum class SteeringButton { None, PanTilt, Zoom, Focus };

struct SteeringPoint {
    int x = 0;
    int y = 0;
    bool operator==(const SteeringPoint&) const = default;
};

// What differs between the windows that steer.
struct SteeringZone {
    // A new pan/tilt direction of a HelixDome closer than this to the reference on both axes
    // only stops the motion last started.
    int deadZonePx = 0;
    // HelixDome speed: up and down (offset - 20) / verticalDivisor, left and right
    // (offset - 20) / horizontalDivisor.
    int verticalDivisor = 1;
    int horizontalDivisor = 1;
};

// The capture window: 40 pixels, and its divisor 4 or 6 by the video mode.
SteeringZone CaptureWindowZone(int speedDivisor);
// The dialog bar's pad: 5 pixels, vertical 3, horizontal 1.
SteeringZone DomePadZone();

class DomeSteering {
public:
    explicit DomeSteering(SteeringZone zone) : m_zone(zone) {}

    // A button went down alone. domeCommand carries the dome's address (its first three
    // characters); centre becomes the reference point. A press of a dome that is not one
    // (SteeringDome::None) only ends what runs.
    std::vector<SerialCommand> Press(SteeringButton button, SteeringDome dome,
                                     SerialCommand domeCommand, SteeringPoint centre);
    // The pointer moved with the pressed button still alone; inside says whether it is within
    // the window's area.
    std::vector<SerialCommand> Move(SteeringPoint pointer, bool inside);
    // Button up, another button or key joined, the capture or the focus went: the pending stop.
    std::vector<SerialCommand> Release();

    bool moving() const { return m_bMoving; }
    bool released() const { return m_bReleased; }
    SteeringButton button() const { return m_button; }
    SteeringDome dome() const { return m_dome; }
    SteeringPoint reference() const { return m_ptReference; }
    void SetZone(SteeringZone zone) { m_zone = zone; }

private:
    void StartMotion(char letter, std::vector<SerialCommand>& out);
    SerialCommand Addressed(char letter, int parameter) const;
    int HelixSpeed(int direction, int dx, int dy) const;

    SteeringZone m_zone;
    SteeringButton m_button = SteeringButton::None;
    SteeringDome m_dome = SteeringDome::None;
    // 0 none, 1 up, 2 right, 3 down, 4 left.
    int m_nMoveDirection = 0;
    SteeringPoint m_ptReference;
    bool m_bMoving = false;
    bool m_bReleased = true;
    SerialCommand m_address = DomeCommandTemplate;
    // The stop of the direction last computed, and of the motion last started.
    char m_stopLetterA = 'u';
    char m_stopLetterB = 'u';
    char m_motionLetter = 0;
};

} // namespace mor::devices
