/*
 * Plays pointer presses, moves and releases into DomeSteering and compares the serial commands it
 * returns, as text and in order. The object remembers the motion that is running, so what a move
 * sends depends on the moves before it, and the steps of a case cannot be reordered. In the
 * command text a capital letter starts a motion, the same letter in lower case stops it, and the
 * digits carry the speed. The table covers single gestures; the last test covers a second press
 * while a motion still runs.
 */
#include "console/devices/DomeSteering.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace mor::devices;

// Both coordinates are nonzero and differ, so an offset measured from the origin or with the axes
// swapped would give other commands.
constexpr SteeringPoint kCentre{75, 109};
// Only the address 042 reappears in every command sent; the letter and digits are replaced to suit
// the motion.
constexpr SerialCommand kDome42{"042U00~"};

enum class End { Release, None };

// Positive dx is right and positive dy is down, so {0, 40} steers down with D.
struct Step {
    int dx; // pointer relative to the centre of the press
    int dy;
    bool inside;
    // The exact commands of this one move; an empty list means that the move must send nothing.
    std::vector<std::string> sent;
};

struct Case {
    const char* name;
    SteeringZone zone;
    SteeringDome dome;
    SteeringButton button;
    std::vector<Step> steps;
    // The stop of the motion still running, or nothing if none is.
    std::vector<std::string> onRelease;
};

std::vector<std::string> Texts(const std::vector<SerialCommand>& commands) {
    std::vector<std::string> texts;
    for (const SerialCommand& command : commands) {
        texts.push_back(command.ToString());
    }
    return texts;
}

TEST(DomeSteering, PointerToCommands) {
    // For a helix dome the move that starts a motion sends speed 00, and later moves carry the
    // speed: 6 px right gives R00, then 60 px gives R31. Inside the dead zone each move sends a
    // stop, even if nothing has started. A plain dome gets one start and no speed updates. On its
    // return from outside, 5 px still counts as right although the pointer came from 210, so
    // positions outside do not become the reference.
    const Case cases[] = {
        {"pad helix: first move beyond 5 px starts, 60 px right runs at full speed",
         DomePadZone(),
         SteeringDome::Helix,
         SteeringButton::PanTilt,
         {{6, 0, true, {"042R00~"}}, {60, 0, true, {"042R31~"}}},
         {"042r00~"}},
        {"pad helix: within the 5 px dead zone only the last motion's stop",
         DomePadZone(),
         SteeringDome::Helix,
         SteeringButton::PanTilt,
         {{5, 3, true, {"042u00~"}}, {-4, -5, true, {"042u00~"}}},
         {}},
        {"pad helix: speed below 3 is sent as 0, up divides by 3",
         DomePadZone(),
         SteeringDome::Helix,
         SteeringButton::PanTilt,
         {{0, -10, true, {"042U00~"}}, {0, -28, true, {"042U00~"}}, {0, -50, true, {"042U10~"}}},
         {"042u00~"}},
        {"pad helix: a new direction stops the old motion first",
         DomePadZone(),
         SteeringDome::Helix,
         SteeringButton::PanTilt,
         {{30, 0, true, {"042R00~"}}, {0, 40, true, {"042r00~", "042D00~"}}},
         {"042d00~"}},
        {"pad helix: outside the pad still steers",
         DomePadZone(),
         SteeringDome::Helix,
         SteeringButton::PanTilt,
         {{30, 0, true, {"042R00~"}}, {90, 0, false, {"042R31~"}}},
         {"042r00~"}},
        {"capture: within 40 px only stops",
         CaptureWindowZone(6),
         SteeringDome::Helix,
         SteeringButton::PanTilt,
         {{40, 0, true, {"042u00~"}}, {-20, 39, true, {"042u00~"}}},
         {}},
        {"capture divisor 6: 80 px up gives 15",
         CaptureWindowZone(6),
         SteeringDome::Helix,
         SteeringButton::PanTilt,
         {{0, -41, true, {"042U00~"}}, {0, -80, true, {"042U15~"}}},
         {"042u00~"}},
        {"capture divisor 4: 200 px right gives 31",
         CaptureWindowZone(4),
         SteeringDome::Helix,
         SteeringButton::PanTilt,
         {{41, 0, true, {"042R00~"}}, {200, 0, true, {"042R31~"}}},
         {"042r00~"}},
        {"plain dome: one R and one stop, the reference follows the pointer",
         CaptureWindowZone(6),
         SteeringDome::Plain,
         SteeringButton::PanTilt,
         {{2, 0, true, {"042R00~"}}, {50, 0, true, {}}, {90, 1, true, {}}},
         {"042r00~"}},
        {"plain dome outside the window: one stop on leaving, a fresh start on return",
         DomePadZone(),
         SteeringDome::Plain,
         SteeringButton::PanTilt,
         {{2, 0, true, {"042R00~"}},
          {200, 0, false, {"042r00~"}},
          {210, 0, false, {}},
          {5, 0, true, {"042R00~"}}},
         {"042r00~"}},
        {"zoom under 3 px: nothing",
         DomePadZone(),
         SteeringDome::Helix,
         SteeringButton::Zoom,
         {{2, -2, true, {}}, {-2, 2, true, {}}},
         {}},
        {"zoom: up zooms in, up then right keeps it, down zooms out",
         DomePadZone(),
         SteeringDome::Plain,
         SteeringButton::Zoom,
         {{0, -3, true, {"042I00~"}}, {5, -3, true, {}}, {5, 10, true, {"042i00~", "042O00~"}}},
         {"042o00~"}},
        {"focus: any movement, left is far",
         CaptureWindowZone(6),
         SteeringDome::Helix,
         SteeringButton::Focus,
         {{-1, 0, true, {"042F00~"}}, {0, -1, true, {"042f00~", "042N00~"}}},
         {"042n00~"}},
        {"no dome: nothing at all",
         DomePadZone(),
         SteeringDome::None,
         SteeringButton::PanTilt,
         {{60, 0, true, {}}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so no motion carries over from the one before.
        DomeSteering steering(c.zone);
        // With nothing running, a press only records the button, dome, address and centre;
        // commands begin with the first move.
        EXPECT_TRUE(steering.Press(c.button, c.dome, kDome42, kCentre).empty());
        for (const Step& step : c.steps) {
            SCOPED_TRACE(testing::Message() << "move " << step.dx << "," << step.dy);
            const SteeringPoint pointer{kCentre.x + step.dx, kCentre.y + step.dy};
            EXPECT_EQ(Texts(steering.Move(pointer, step.inside)), step.sent);
        }
        EXPECT_EQ(Texts(steering.Release()), c.onRelease);
        // One stop per motion: a second release sends nothing.
        EXPECT_TRUE(steering.Release().empty());
        // After a release the button no longer steers: even 80 px, well beyond every dead zone,
        // sends nothing until the next press.
        EXPECT_TRUE(steering.Move({kCentre.x + 80, kCentre.y}, true).empty());
    }
}

TEST(DomeSteering, APressWhileMovingStopsFirstAndTakesTheNewAddress) {
    DomeSteering steering(DomePadZone());
    steering.Press(SteeringButton::PanTilt, SteeringDome::Helix, kDome42, kCentre);
    // Starts a motion on 042. The stop that the next press sends must go to this address, not to
    // the A05 passed with that press, or the first dome would keep turning.
    ASSERT_EQ(Texts(steering.Move({kCentre.x, kCentre.y + 30}, true)),
              std::vector<std::string>{"042D00~"});
    // A press with no dome (another camera chosen) still ends the motion of the old one.
    EXPECT_EQ(Texts(steering.Press(SteeringButton::Zoom, SteeringDome::None,
                                   SerialCommand{"A05U00~"}, kCentre)),
              std::vector<std::string>{"042d00~"});
    // The press without a dome ended the old motion and started no new gesture, so this move has
    // nothing to steer.
    EXPECT_TRUE(steering.Move({kCentre.x, kCentre.y - 30}, true).empty());

    // The same object takes a new dome after that. Start and stop both carry A05 now, and 9 px to
    // the right zooms in, just as moving up does.
    steering.Press(SteeringButton::Zoom, SteeringDome::Plain, SerialCommand{"A05U00~"}, kCentre);
    EXPECT_EQ(Texts(steering.Move({kCentre.x + 9, kCentre.y}, true)),
              std::vector<std::string>{"A05I00~"});
    EXPECT_EQ(Texts(steering.Release()), std::vector<std::string>{"A05i00~"});
}

} // namespace
