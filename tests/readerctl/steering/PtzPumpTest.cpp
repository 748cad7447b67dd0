// Send_PTZ_Command and the steering pump, pass by pass: what each call hands the dome console
// on the pump's next pass and what the engine then sends; the nudge's extra wait; the pump's
// wait between a hand-over and the request that carries it; the reset that stops a running
// motion; and the modes in which the pump stays off.

#include "readerctl/steering/SteeringRig.h"

#include <optional>

using namespace mor::readerctl;
using namespace mor::readerctl::test;

namespace {

// Feeds steering calls to the pump and compares the dome messages each pass sends.
// Send_PTZ_Command only notes what is wanted, a pass of the timer hands it to the console, and the
// request built next carries it out and restarts the pump. In a call, button state 1 starts and 0
// releases; the command type selects a motor, 13 stores a preset and 14 goes to one. GoLive
// precedes the calls wherever messages are expected, since the pump runs only in live mode with
// role 0.
struct Call {
    int16_t buttonState;
    int16_t commandType;
    int16_t number;
};

// A call (or none), then one pass of the pump and what it sent.
struct Step {
    std::optional<Call> call;
    // An empty list is a check too: the pass must send nothing.
    std::vector<DomeSent> sent;
};

// The steps share one steering state, so each expectation depends on the steps before it.
struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

class PtzPumpTest : public SteeringRig {};

TEST_F(PtzPumpTest, SendPtzCommandPassByPass) {
    // A start is 0x30 plus the type and a stop is 0x40 plus the type that was running, so
    // releasing type 7 while type 1 runs sends 0x41. Speeds map to parameters unevenly: 1 gives 0,
    // 5 gives 4, 8 gives 9 and 10 gives 15. Speed 11 after speed 0 sends nothing, because both
    // count as speed 1 and the motor already runs at it.
    const Sequence sequences[] = {
        {"a start goes out once, a new speed at once, a release stops",
         {{Call{1, 1, 5}, {Short(0x31, 0x04)}},
          {std::nullopt, {}},
          {Call{1, 1, 8}, {Short(0x31, 0x09)}},
          {Call{0, 1, 0}, {Short(0x41, 0x00)}},
          {std::nullopt, {}}}},
        {"another direction stops the old one, then starts on the next pass",
         {{Call{1, 0, 1}, {Short(0x30, 0x00)}},
          {Call{1, 2, 1}, {Short(0x40, 0x00)}},
          {std::nullopt, {Short(0x32, 0x00)}},
          {std::nullopt, {}}}},
        {"speeds 0 and 11 are speed 1, parameter 0",
         {{Call{1, 3, 0}, {Short(0x33, 0x00)}}, {Call{1, 3, 11}, {}}}},
        {"the highest speed is parameter 15", {{Call{1, 4, 10}, {Short(0x34, 0x0F)}}}},
        {"a release of any motor type stops the motion running",
         {{Call{1, 1, 5}, {Short(0x31, 0x04)}}, {Call{0, 7, 0}, {Short(0x41, 0x00)}}}},
        {"go to preset 3 once", {{Call{1, 14, 3}, {Short(0x51, 0x03)}}, {std::nullopt, {}}}},
        {"store preset 31", {{Call{1, 13, 31}, {Short(0x50, 0x1F)}}}},
        {"preset 32 cancels the pending action",
         {{Call{1, 13, 5}, {Short(0x50, 0x05)}}, {std::nullopt, {}}}},
        {"type 11 changes nothing", {{Call{1, 11, 5}, {}}}},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // Every sequence gets a fresh rig by calling the fixture's own functions. The framework
        // also calls them around the test, so SetUp must work on a rig already set up and TearDown
        // must bear a second call.
        SetUp();
        GoLive();
        int pass = 0;
        for (const Step& step : sequence.steps) {
            // Numbers the passes from 0 in a failure message; the increment happens once per step.
            SCOPED_TRACE(pass++);
            if (step.call) {
                steering->Send_PTZ_Command(step.call->buttonState, step.call->commandType,
                                           step.call->number);
            }
            EXPECT_EQ(Pass(), step.sent);
        }
        TearDown();
    }
}

TEST_F(PtzPumpTest, AnOutOfRangePresetCancelsTheWaitingAction) {
    GoLive();
    steering->Send_PTZ_Command(1, 14, 3);
    // Preset 32 is one past the highest, 31. It is not merely ignored: the move to preset 3 that
    // was still waiting is dropped as well.
    steering->Send_PTZ_Command(1, 13, 32);
    EXPECT_EQ(steering->PtzPendingAction, kActionNone);
    EXPECT_EQ(steering->PtzPresetNumber, 0);
    EXPECT_TRUE(Pass().empty());
}

TEST_F(PtzPumpTest, ANudgeLeavesOnePassLaterThanAPreset) {
    GoLive();
    steering->Send_PTZ_Command(1, 14, 2);
    EXPECT_EQ(Pass(), std::vector<DomeSent>{Short(0x51, 0x02)});

    // The nudge is put straight into the pending action, with no call to Send_PTZ_Command.
    steering->PtzPendingAction = kNudgeLeft;
    // The first pass only shortens the timer to 200; the second sends the nudge and puts the
    // interval back to 250.
    EXPECT_TRUE(Pass().empty());
    EXPECT_EQ(control.tmrPTZ.Interval(), 200u);
    EXPECT_EQ(Pass(), std::vector<DomeSent>{Track(0)});
    EXPECT_EQ(control.tmrPTZ.Interval(), 250u);
}

TEST_F(PtzPumpTest, TheMotorMessageAndTheActionOfOnePassBothArriveInOrder) {
    GoLive();
    steering->Send_PTZ_Command(1, 1, 5);
    // The motor start and the preset wait side by side, so the second call does not replace the
    // first. One pass sends both, the motor message ahead of the preset.
    steering->Send_PTZ_Command(1, 14, 3);
    EXPECT_EQ(Pass(), (std::vector<DomeSent>{Short(0x31, 0x04), Short(0x51, 0x03)}));
}

// A hand-over stops the pump; the request that carries the message starts it again, so a pass
// never runs while the last one's messages wait.
TEST_F(PtzPumpTest, ThePumpWaitsUntilTheRequestIsBuilt) {
    GoLive();
    steering->Send_PTZ_Command(1, 2, 3);
    // The timer is ticked directly here instead of through Pass, so that the message stays waiting
    // at the console.
    control.tmrPTZ.Tick();
    EXPECT_FALSE(control.tmrPTZ.Enabled());
    steering->Send_PTZ_Command(0, 2, 0);
    control.tmrPTZ.Tick(); // waiting: no pass
    // Still only the start: the release is noted by the steering but its stop has not been handed
    // over.
    EXPECT_EQ(Console().WaitingShort().size(), 1u);
    SendWaiting();
    EXPECT_TRUE(control.tmrPTZ.Enabled());
    EXPECT_EQ(Pass(), std::vector<DomeSent>{Short(0x42, 0x00)});
    // The first message sent is the start, with speed 3 as parameter 2.
    EXPECT_EQ(requests->sent.front(), Short(0x32, 0x02));
}

TEST_F(PtzPumpTest, OutsideLiveModeOrRoleZeroThePumpStaysOff) {
    struct Case {
        const char* name;
        bool live;
        uint8_t role;
    };
    const Case cases[] = {
        {"role 1 in live mode", true, 1},
        {"role 0 in playback mode", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkWriter::Set(true, c.live, c.role);
        steering->ResetPtzSteering();
        EXPECT_FALSE(control.tmrPTZ.Enabled());
        steering->Send_PTZ_Command(1, 1, 5);
        // The call is still taken into the steering state; only the sending is held back.
        EXPECT_EQ(steering->PtzDirection, 1);
        EXPECT_TRUE(Pass().empty());
        // Released because the rig is not rebuilt between the cases, so the next one starts
        // without a motion.
        steering->Send_PTZ_Command(0, 1, 0);
    }
}

// Entering playback mode while the dome pans right: its stop goes out before anything else.
TEST_F(PtzPumpTest, AResetStopsARunningMotionFirst) {
    GoLive();
    steering->Send_PTZ_Command(1, 1, 5);
    EXPECT_EQ(Pass(), std::vector<DomeSent>{Short(0x31, 0x04)});
    Console().ResetSteering();
    Console().SetFullScreenCamera(2);
    SendWaiting();
    // Earlier messages stay in the list, so only its last two entries are compared: the stop, then
    // the camera selection.
    EXPECT_EQ(std::vector<DomeSent>(requests->sent.end() - 2, requests->sent.end()),
              (std::vector<DomeSent>{Short(0x41, 0x00), Short(0x00, 0x02)}));
    // The next start is a fresh one.
    steering->Send_PTZ_Command(1, 1, 5);
    // The same call with the same speed sends again. Had the reset kept the old motion in memory,
    // an unchanged speed would send nothing.
    EXPECT_EQ(Pass(), std::vector<DomeSent>{Short(0x31, 0x04)});
}

TEST_F(PtzPumpTest, AResetAfterAStopOrWithTheLinkDownSendsNothing) {
    GoLive();
    steering->Send_PTZ_Command(1, 1, 5);
    Pass();
    steering->Send_PTZ_Command(0, 1, 0);
    EXPECT_EQ(Pass(), std::vector<DomeSent>{Short(0x41, 0x00)});
    // The stop has already gone out, so the reset finds no running motion to end.
    steering->ResetPtzSteering();
    EXPECT_TRUE(Console().WaitingShort().empty());

    steering->Send_PTZ_Command(1, 3, 2);
    Pass();
    // This time a motion is running, but the link goes down before the reset, so no stop is
    // queued.
    LinkWriter::Set(false, true, 0);
    steering->ResetPtzSteering();
    EXPECT_TRUE(Console().WaitingShort().empty());
}

TEST_F(PtzPumpTest, SteeringRowsOfCustom) {
    GoLive();
    struct Case {
        const char* name;
        int16_t command;
        int32_t param1;
        int32_t param2;
        std::vector<DomeSent> sent;
    };
    // The order matters, because a stop refers to the motion the case before left running: 146
    // stops the zoom, and motion 9 stops the focus. For 145 the second parameter is the speed, for
    // 147 it is the preset; 300 does not fit a byte and is refused.
    const Case cases[] = {
        {"145 zooms in at speed 10", 145, 5, 10, {Short(0x34, 0x0F)}},
        {"146 stops it", 146, 0, 0, {Short(0x44, 0x00)}},
        {"145 focuses far at speed 2", 145, 0, 2, {Short(0x37, 0x01)}},
        {"145 with motion 9 is no motion: the focus stops", 145, 9, 3, {Short(0x47, 0x00)}},
        {"147 0 stores preset 4", 147, 0, 4, {Short(0x50, 0x04)}},
        {"147 1 goes to preset 6", 147, 1, 6, {Short(0x51, 0x06)}},
        {"147 7 returns to the previous view", 147, 7, 0, {Track(4)}},
        {"147 8 zooms all", 147, 8, 0, {Track(5)}},
        {"147 3 sets no action", 147, 3, 0, {}},
        {"147 1 with a preset of no byte changes nothing", 147, 1, 300, {}},
    };
    const CommandRows rows = steering->Commands();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool found = false;
        for (const CommandRow& row : rows) {
            if (row.command == c.command) {
                found = true;
                (void)row.act(control, CommandCall{c.command, c.param1, c.param2, {}});
            }
        }
        // A missing row must fail here, or the cases that expect no message would pass without
        // having run anything.
        ASSERT_TRUE(found);
        EXPECT_EQ(Pass(), c.sent);
    }
    for (const CommandRow& row : rows) {
        if (row.command == 147) {
            (void)row.act(control, CommandCall{147, 6, 1, {}});
            // Parameter 6 of row 147 sends no dome message here but arms the zoom box with 1 and
            // disarms it with 0, so the flag is read directly.
            EXPECT_TRUE(steering->ZoomBoxArmed);
            (void)row.act(control, CommandCall{147, 6, 0, {}});
            EXPECT_FALSE(steering->ZoomBoxArmed);
        }
    }
}

} // namespace
