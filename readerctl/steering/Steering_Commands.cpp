// The steering rows of Custom: 145 starts a lens motion at a speed, 146 stops it, 147 sets a
// one-shot action (presets, the previous view, zoom all) or arms the zoom box.
#include "readerctl/steering/PtzSteering.h"

#include <string>

namespace mor::readerctl {

namespace {

Result<int16_t> AsInteger(int32_t value) {
    if (value < -32768 || value > 32767) {
        return MakeError("overflow: " + std::to_string(value) + " is no Integer");
    }
    return int16_t(value);
}

// The lens motions of 145 by their number.
int16_t LensDirection(int32_t motion) {
    switch (motion) {
    case 0:
        return 7; // focus far
    case 1:
        return 8; // iris open
    case 2:
        return 5; // zoom out
    case 3:
        return 6; // focus near
    case 4:
        return 9; // iris close
    case 5:
        return 4; // zoom in
    default:
        return kNoMotion;
    }
}

} // namespace

CommandRows PtzSteering::Commands() {
    auto row = [](int16_t command, CommandAction act) {
        return CommandRow{CommandEntry::Custom, command, SourceBranch::Any, std::move(act)};
    };
    return {
        row(145,
            [this](ControlContext&, const CommandCall& call) -> Result<int32_t> {
                Result<int16_t> speed = AsInteger(call.param2);
                if (!speed) {
                    return speed.error();
                }
                PtzSpeed = speed.value();
                PtzDirection = LensDirection(call.param1);
                return 0;
            }),
        row(146,
            [this](ControlContext&, const CommandCall&) -> Result<int32_t> {
                PtzSpeed = 0;
                PtzDirection = kNoMotion;
                return 0;
            }),
        row(147,
            [this](ControlContext&, const CommandCall& call) -> Result<int32_t> {
                switch (call.param1) {
                case 0:
                case 1: {
                    // The preset goes out as a byte.
                    if (call.param2 < 0 || call.param2 > 255) {
                        return MakeError("no preset " + std::to_string(call.param2));
                    }
                    PtzPendingAction = call.param1 == 0 ? kStorePreset : kGoToPreset;
                    PtzPresetNumber = int16_t(call.param2);
                    break;
                }
                case 6:
                    ZoomBoxArmed = call.param2 == 1;
                    break;
                case 7:
                    PtzPendingAction = kPreviousView;
                    break;
                case 8:
                    PtzPendingAction = kZoomAll;
                    break;
                default:
                    PtzPendingAction = kActionNone;
                    break;
                }
                return 0;
            }),
    };
}

} // namespace mor::readerctl
