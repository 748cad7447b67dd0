/*
 * Turns a mouse press, drag and release into the start, speed and stop commands of a dome. Press()
 * ends what still runs and stores the button, dome, address and reference point; Move() derives a
 * direction from the offset to that point and starts or adjusts a motion; Release() queues the
 * stop. Two stop letters carry state between the calls: A belongs to the direction last computed,
 * B to the motion last started, so a change of direction can stop the old motion before it starts
 * the new one.
 */
#include "console/devices/DomeSteering.h"

#include "platform/base/Check.h"

#include <cstdlib>
#include <string>

namespace mor::devices {
namespace {

constexpr int kMaxSpeed = 31;
constexpr int kMinSpeed = 3;
constexpr int kSpeedOffsetPx = 20;
constexpr int kZoomThresholdPx = 3;

// The values index kLetters in Move(), so the order of the two must stay the same.
enum Direction { kNone = 0, kUp = 1, kRight = 2, kDown = 3, kLeft = 4 };

int DominantDirection(int dx, int dy) {
    // A tie counts as horizontal: (5, -5) gives right. (0, 0) would too, which is why Move()
    // returns before asking.
    if (std::abs(dx) < std::abs(dy)) {
        return dy < 0 ? kUp : kDown;
    }
    return dx < 0 ? kLeft : kRight;
}

char LowerCase(char letter) {
    return static_cast<char>(letter - 'A' + 'a');
}

} // namespace

// The vertical divisor is three quarters of the horizontal one, rounded down: 4 gives 3 and 6
// gives 4. A speedDivisor of 1 would round down to 0, which Move() refuses.
SteeringZone CaptureWindowZone(int speedDivisor) {
    return {40, 3 * speedDivisor / 4, speedDivisor};
}

SteeringZone DomePadZone() {
    return {5, 3, 1};
}

// Writes the parameter as exactly two digits, so it must lie within 0-99; the callers pass 0 or a
// speed of at most 31.
SerialCommand DomeSteering::Addressed(char letter, int parameter) const {
    std::string text(m_address.address());
    text += letter;
    text += static_cast<char>('0' + parameter / 10);
    text += static_cast<char>('0' + parameter % 10);
    text += SerialCommand::End;
    auto command = SerialCommand::FromText(text);
    // Letters and speeds are ours and the address came from a command: always well formed.
    MOR_CHECK(command.ok(), return StopTemplate);
    return command.value();
}

std::vector<SerialCommand> DomeSteering::Press(SteeringButton button, SteeringDome dome,
                                               SerialCommand domeCommand, SteeringPoint centre) {
    // Must come before m_address is replaced: the stop belongs to the dome that is turning, not to
    // the one just pressed.
    std::vector<SerialCommand> out = Release();
    if (button == SteeringButton::None || dome == SteeringDome::None) {
        m_dome = SteeringDome::None;
        return out;
    }
    m_button = button;
    m_dome = dome;
    // With no direction stored, the first Move() counts as a change of direction.
    m_nMoveDirection = kNone;
    m_motionLetter = 0;
    m_address = domeCommand;
    m_ptReference = centre;
    m_bReleased = false;
    return out;
}

std::vector<SerialCommand> DomeSteering::Release() {
    std::vector<SerialCommand> out;
    m_bReleased = true;
    m_button = SteeringButton::None;
    if (m_bMoving) {
        out.push_back(Addressed(m_stopLetterA, 0));
        m_bMoving = false;
    }
    return out;
}

// Move() must have set m_stopLetterA for the new letter first. Swinging from right to up queues
// 'r' (still in B), then 'U', and only then does B become 'u'.
void DomeSteering::StartMotion(char letter, std::vector<SerialCommand>& out) {
    if (m_bMoving) {
        out.push_back(Addressed(m_stopLetterB, 0));
    }
    m_bMoving = true;
    m_motionLetter = letter;
    out.push_back(Addressed(letter, 0));
    m_stopLetterB = m_stopLetterA;
}

// Pixels beyond the first 20, divided by the zone's divisor, capped at 31, with anything under 3
// sent as 0. With a horizontal divisor of 4, an offset of 100 to the right gives 80 / 4 = 20, 150
// gives 32 and so 31, and 30 gives 2 and so 0.
int DomeSteering::HelixSpeed(int direction, int dx, int dy) const {
    int speed = 0;
    switch (direction) {
    case kUp:
        speed = (-kSpeedOffsetPx - dy) / m_zone.verticalDivisor;
        break;
    case kRight:
        speed = (dx - kSpeedOffsetPx) / m_zone.horizontalDivisor;
        break;
    case kDown:
        speed = (dy - kSpeedOffsetPx) / m_zone.verticalDivisor;
        break;
    case kLeft:
        speed = (-kSpeedOffsetPx - dx) / m_zone.horizontalDivisor;
        break;
    default:
        break;
    }
    if (speed > kMaxSpeed) {
        return kMaxSpeed;
    }
    return speed < kMinSpeed ? 0 : speed;
}

std::vector<SerialCommand> DomeSteering::Move(SteeringPoint pointer, bool inside) {
    std::vector<SerialCommand> out;
    if (m_bReleased || m_dome == SteeringDome::None || m_button == SteeringButton::None) {
        return out;
    }
    // HelixSpeed() divides by both, and SetZone() can change them between two moves.
    MOR_CHECK(m_zone.verticalDivisor > 0 && m_zone.horizontalDivisor > 0, return out);
    // Here the distance from the reference sets the speed, so the drag may go on outside the
    // window; other drags stop there.
    const bool helixPanTilt = m_button == SteeringButton::PanTilt && m_dome == SteeringDome::Helix;
    if (!inside && !helixPanTilt) {
        // One stop on leaving, not one per move flooding the link; the motion starts afresh
        // on return, even in the same direction.
        if (m_bMoving) {
            out.push_back(Addressed(m_stopLetterA, 0));
            m_bMoving = false;
            m_nMoveDirection = kNone;
            m_motionLetter = 0;
        }
        return out;
    }
    const int dx = pointer.x - m_ptReference.x;
    const int dy = pointer.y - m_ptReference.y;
    if (dx == 0 && dy == 0) {
        return out;
    }
    const int direction = DominantDirection(dx, dy);
    const bool upOrRight = direction == kUp || direction == kRight;

    if (m_button == SteeringButton::PanTilt) {
        if (m_dome == SteeringDome::Plain) {
            // The reference follows the pointer, so a Plain dome's direction comes from the latest
            // step and not from the whole drag.
            m_ptReference = pointer;
        }
        static constexpr char kLetters[] = {0, 'U', 'R', 'D', 'L'};
        const char letter = kLetters[direction];
        m_stopLetterA = LowerCase(letter);
        if (direction != m_nMoveDirection) {
            // Leaving m_nMoveDirection alone makes the next move test again: with a dead zone of
            // 40, an offset of 40 still starts nothing and 41 does. The zone matters only for a
            // change of direction; a drag that comes back along its own direction merely slows
            // down.
            if (m_dome == SteeringDome::Helix && std::abs(dx) <= m_zone.deadZonePx &&
                std::abs(dy) <= m_zone.deadZonePx) {
                out.push_back(Addressed(m_stopLetterB, 0));
                return out;
            }
            m_nMoveDirection = direction;
            StartMotion(letter, out);
        } else if (m_dome == SteeringDome::Helix) {
            // A motion starts with parameter 0; its speed goes out with the next moves in the same
            // direction.
            out.push_back(Addressed(letter, HelixSpeed(direction, dx, dy)));
        }
        return out;
    }

    // The reference stays put here, so slow small steps add up until one axis reaches 3 pixels.
    if (m_button == SteeringButton::Zoom && std::abs(dx) < kZoomThresholdPx &&
        std::abs(dy) < kZoomThresholdPx) {
        return out;
    }
    m_ptReference = pointer;
    const char letter =
        m_button == SteeringButton::Zoom ? (upOrRight ? 'I' : 'O') : (upOrRight ? 'N' : 'F');
    m_stopLetterA = LowerCase(letter);
    m_nMoveDirection = direction;
    // Up and right both zoom in: swinging from one to the other keeps the zoom running.
    if (m_bMoving && letter == m_motionLetter) {
        return out;
    }
    StartMotion(letter, out);
    return out;
}

} // namespace mor::devices
