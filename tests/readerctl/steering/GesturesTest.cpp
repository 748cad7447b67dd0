// The on-screen gestures in the single view of a live unit, through the picture's mouse: what a
// drag chooses and how fast, what the pump then sends, the drag kinds of the modifier keys, the
// border nudges, the double-click slew and the zoom box.

#include "readerctl/steering/MouseRig.h"

#include "platform/vb/VbPictureBox.h"

using namespace mor::readerctl;
using namespace mor::readerctl::test;

namespace {

// Drives the steering through the rig's Down, Move and Up and checks three things: the state the
// steering keeps, the overlay it draws (line1 and shape1 for a drag, shape2 for a zoom box) and
// the messages that leave. A gesture leaves its message for the pump, and each Pass returns what
// one round sends, so the number of passes is part of what is tested. The drag and border tables
// reset the steering after each row, since their rows share one object.
class GesturesTest : public MouseRig {
protected:
    void SetUp() override {
        MouseRig::SetUp();
        GoLive();
        SingleView();
    }
    std::vector<int16_t> GenericCommands() const {
        std::vector<int16_t> numbers;
        for (const auto& row : control.events.Of<row::GenericCommand>()) {
            numbers.push_back(row.command);
        }
        return numbers;
    }
};

TEST_F(GesturesTest, DragLengthChoosesDirectionAndSpeed) {
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> moves; // from the press
        int16_t direction;
        int16_t speed;
        bool lineShown;
        int lineEnd; // along the axis, from the press
    };
    // The speeds follow (length - 20) / 3 rounded up, with the length held between 20 and 50: 24
    // px gives 4 / 3, so 2; 40 px gives 20 / 3, so 7; 80 px counts as 50, so 10. Once a direction
    // is chosen the speed does not fall below 1, as the row going back to 10 px shows.
    const Case cases[] = {
        {"15 px: nothing chosen", {{15, 0}}, kNoMotion, 0, false, 0},
        {"21 px right: right at speed 1", {{21, 0}}, 1, 1, true, 21},
        {"23 px: speed 1", {{23, 0}}, 1, 1, true, 23},
        {"24 px: speed 2", {{24, 0}}, 1, 2, true, 24},
        {"50 px: speed 10", {{50, 0}}, 1, 10, true, 50},
        {"80 px: the line stops at 50", {{80, 0}}, 1, 10, true, 50},
        {"back within 20 px: the choice stays, a line of 20", {{30, 0}, {10, 0}}, 1, 1, true, 20},
        {"21 px left", {{-21, 0}}, 0, 1, true, -21},
        {"a tie counts as horizontal", {{25, -25}}, 1, 2, true, 25},
        {"up 30", {{0, -30}}, 2, 4, true, -30},
        {"right 30 then 40 down: down", {{30, 0}, {30, 40}}, 3, 7, true, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Down(kX, kY);
        for (const auto& [dx, dy] : c.moves) {
            Move(kX + dx, kY + dy);
        }
        EXPECT_EQ(steering->PtzDirection, c.direction);
        EXPECT_EQ(steering->PtzSpeed, c.speed);
        EXPECT_EQ(line1->visible, c.lineShown);
        if (c.lineShown) {
            EXPECT_EQ(line1->borderColor, COLORREF(0x000000FF));
            const bool horizontal = c.direction <= 1;
            EXPECT_EQ(horizontal ? line1->x2 - line1->x1 : line1->y2 - line1->y1, c.lineEnd);
            EXPECT_EQ(lblSpeed->caption, std::to_string(c.speed));
        }
        Up(kX, kY);
        EXPECT_FALSE(line1->visible || shape1->visible || lblSpeed->visible);
        EXPECT_EQ(steering->PtzDirection, kNoMotion);
        // Drains what this row left for the pump, so that the next row starts with nothing
        // waiting.
        SendWaiting();
        steering->ResetPtzSteering();
    }
}

// A start is 0x30 plus the direction and its stop 0x40 plus the same. The speed byte is one less
// than the speed shown: 40 px is speed 7 and goes out as 6. A change of direction takes two
// passes, the stop of the old motion before the start of the new.
TEST_F(GesturesTest, ADragRightThenDownStopsThenStartsDown) {
    Down(kX, kY);
    Move(kX + 30, kY);
    EXPECT_EQ(Pass(), std::vector<DomeSent>{Short(0x31, 0x03)});
    Move(kX + 30, kY + 40);
    EXPECT_EQ(Pass(), std::vector<DomeSent>{Short(0x41, 0x00)});
    EXPECT_EQ(Pass(), std::vector<DomeSent>{Short(0x33, 0x06)});
    Up(kX + 30, kY + 40);
    EXPECT_EQ(Pass(), std::vector<DomeSent>{Short(0x43, 0x00)});
    EXPECT_TRUE(Pass().empty());
}

TEST_F(GesturesTest, ModifierKeysChooseTheDragKind) {
    struct Case {
        const char* name;
        int16_t shift;
        std::pair<float, float> move;
        int16_t direction;
        const char* letter;
        COLORREF fill;
    };
    // The shift value adds 1 for Shift, 2 for Ctrl and 4 for Alt; 3 is two keys at once and falls
    // back to pan and tilt.
    const Case cases[] = {
        {"Ctrl: a horizontal drag chooses nothing", 2, {100, 0}, kNoMotion, "Z", 0x00FF9696},
        {"Ctrl: up zooms in", 2, {0, -30}, 4, "Z", 0x00FF9696},
        {"Ctrl: down zooms out", 2, {0, 30}, 5, "Z", 0x00FF9696},
        {"Alt: up focuses far", 4, {0, -30}, 7, "F", 0x0000FFFF},
        {"Alt: down focuses near", 4, {0, 30}, 6, "F", 0x0000FFFF},
        {"Shift: up opens the iris", 1, {0, -30}, 8, "I", 0x00FFFFFF},
        {"Shift: down closes it", 1, {0, 30}, 9, "I", 0x00FFFFFF},
        {"Shift with Ctrl pans", 3, {30, 0}, 1, "P", 0x0000FF00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Down(kX, kY, c.shift);
        EXPECT_EQ(lblSpeed->caption, c.letter);
        EXPECT_EQ(shape1->fillColor, c.fill);
        EXPECT_EQ(lblSpeed->backColor, c.fill);
        EXPECT_TRUE(shape1->visible && lblSpeed->visible);
        Move(kX + c.move.first, kY + c.move.second);
        EXPECT_EQ(steering->PtzDirection, c.direction);
        Up(kX, kY);
        SendWaiting();
        steering->ResetPtzSteering();
    }
}

TEST_F(GesturesTest, BorderPresses) {
    struct Case {
        const char* name;
        float x;
        float y;
        std::vector<DomeSent> secondPass;
    };
    // A press at y = 25 is 10 px inside, which puts the picture's top at 15, so y = 10 lies above
    // it. The Track numbers are the directions of a drag: 0 left, 1 right, 2 up, 3 down.
    const Case cases[] = {
        {"on the line x = 50: neither steering nor nudge", 50, kY, {}},
        {"10 px from the top inside the picture: nudge up", kX, 25, {Track(2)}},
        {"10 px from the top above the picture: nothing", kX, 10, {}},
        {"by the bottom: nudge down", kX, kTop + kH - 5, {Track(3)}},
        {"by the left: nudge left", 20, kY, {Track(0)}},
        {"by the right: nudge right", kLeft + kW - 5, kY, {Track(1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Down(c.x, c.y);
        EXPECT_FALSE(shape1->visible);
        EXPECT_EQ(steering->PtzDragKind, kDragNone);
        Up(c.x, c.y);
        EXPECT_TRUE(Pass().empty()); // a nudge waits one short interval more
        EXPECT_EQ(Pass(), c.secondPass);
        EXPECT_TRUE(Pass().empty());
        steering->ResetPtzSteering();
    }
}

TEST_F(GesturesTest, ADoubleClickSlewsToThePointAndReplacesANudge) {
    // Offset (160, 10): 32 and 2.5 sixty-fourths, the half to even.
    Down(kX, 25);
    Up(kX, 25);
    // The handler takes no position, so the point comes from the press before it. That press,
    // close to the top, has also left a nudge up waiting, which must not follow the slew.
    control.picture1.onDblClick();
    EXPECT_EQ(Pass(), std::vector<DomeSent>{Track(6, 32, 2, 0)});
    EXPECT_TRUE(Pass().empty());
}

TEST_F(GesturesTest, AZoomBoxDrawnEitherWayZoomsIn) {
    struct Case {
        const char* name;
        float pressX, pressY, releaseX, releaseY;
    };
    const Case cases[] = {
        {"from the top left", 32, 32, 96, 160},
        {"from the bottom right", 96, 160, 32, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        steering->ZoomBoxArmed = true;
        Down(kLeft + c.pressX, kTop + c.pressY);
        Move(kLeft + c.releaseX, kTop + c.releaseY);
        EXPECT_TRUE(shape2->visible);
        EXPECT_EQ(control.picture1.MousePointer(), mor::vb::VbPictureBox::kCrossPointer);
        EXPECT_EQ((std::array{shape2->left, shape2->top, shape2->width, shape2->height}),
                  (std::array{kLeft + 32, kTop + 32, 64, 128}));
        Up(kLeft + c.releaseX, kTop + c.releaseY);
        EXPECT_FALSE(shape2->visible || steering->ZoomBoxArmed);
        EXPECT_EQ(control.picture1.MousePointer(), mor::vb::VbPictureBox::kDefaultPointer);
        EXPECT_EQ(GenericCommands(), std::vector<int16_t>{34});
        control.events.rows.clear();
        // In sixty-fourths of the picture, 5 px across and 4 px down, the box starts at 32 / 5, so
        // 6, and 32 / 4 = 8; it is about 13 wide and 128 / 4 = 32 high. The centre is 6 + 6 = 12
        // and 8 + 16 = 24, and the last value is the longer side less one, 31.
        EXPECT_EQ(Pass(), std::vector<DomeSent>{Track(7, 12, 24, 31)});
    }
}

TEST_F(GesturesTest, ABoxReleasedWherePressedSetsNothing) {
    steering->ZoomBoxArmed = true;
    Down(kX, kY);
    Up(kX, kY);
    EXPECT_EQ(steering->PtzPendingAction, kActionNone);
    // Command 34 is reported here too, as after a real box, though nothing is sent to the unit.
    EXPECT_EQ(GenericCommands(), std::vector<int16_t>{34});
    EXPECT_TRUE(Pass().empty());
}

// The press alone ends the armed state; no release follows in this test.
TEST_F(GesturesTest, AnArmedPressOutsideThePictureDisarms) {
    steering->ZoomBoxArmed = true;
    Down(1, 5);
    EXPECT_FALSE(steering->ZoomBoxArmed);
    EXPECT_FALSE(shape2->visible);
    EXPECT_EQ(GenericCommands(), std::vector<int16_t>{34});
}

// After a reset the drag kind is pan and tilt: drawing a box must still steer nothing.
TEST_F(GesturesTest, ABoxAfterAResetSteersNothing) {
    Down(kX, kY); // a steering press: directions may be chosen from now on
    Up(kX, kY);
    steering->ResetPtzSteering();
    steering->ZoomBoxArmed = true;
    Down(kX, kY);
    // As a steering drag, 60 px to the right would be direction 1 at speed 10.
    Move(kX + 60, kY + 10);
    EXPECT_EQ(steering->PtzDirection, kNoMotion);
    EXPECT_FALSE(line1->visible);
    Up(kX + 60, kY + 10);
    // Offset (160, 128) to (220, 138): 32 + 12 / 2, 32 + 2 / 2, 12 - 1.
    EXPECT_EQ(Pass(), std::vector<DomeSent>{Track(7, 38, 33, 11)});
}

TEST_F(GesturesTest, OnlyTheLeftButtonOfARoleZeroLiveViewSteers) {
    struct Case {
        const char* name;
        int16_t button;
        bool live;
        uint8_t role;
    };
    // Each row breaks one of the three conditions and keeps the other two, so a failing row names
    // the check that went missing.
    const Case cases[] = {
        {"the right button", 2, true, 0},
        {"playback mode", 1, false, 0},
        {"role 1", 1, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkWriter::Set(true, c.live, c.role);
        Down(kX, kY, 0, c.button);
        Move(kX + 40, kY, c.button);
        EXPECT_EQ(steering->PtzDirection, kNoMotion);
        EXPECT_FALSE(shape1->visible);
        Up(kX + 40, kY, c.button);
    }
}

} // namespace
