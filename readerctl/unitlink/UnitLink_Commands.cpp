// The unit link's rows of Custom: requests sent at once, the connection's priority and socket
// type, the slow-link flag, and the flush and dial-up check of 113.
#include "readerctl/unitlink/UnitLink.h"

#include "readerctl/core/ControlContext.h"

#include <string>

namespace mor::readerctl {

namespace {

Result<uint8_t> AsByte(int32_t value) {
    if (value < 0 || value > 255) {
        return MakeError("overflow: " + std::to_string(value) + " is no byte");
    }
    return uint8_t(value);
}

} // namespace

CommandRows UnitLink::Commands() {
    auto row = [](int16_t command, CommandAction act) {
        return CommandRow{CommandEntry::Custom, command, SourceBranch::Any, std::move(act)};
    };
    auto sendAtOnce = [this](ControlContext&, const CommandCall& call) -> Result<int32_t> {
        SendUnitCommand(call.command, call.param1, call.param2);
        return 0;
    };
    return {
        row(101,
            [this](ControlContext& control, const CommandCall& call) -> Result<int32_t> {
                control.CloseMemberWindow("frmDiskView");
                if (CurrentPlay().playing) {
                    Requests().DiskMapWanted = true;
                } else {
                    SendUnitCommand(101, call.param1, call.param2);
                }
                return 0;
            }),
        row(102, sendAtOnce),
        row(103, sendAtOnce),
        row(104, sendAtOnce),
        row(106, sendAtOnce),
        row(113,
            [this](ControlContext& control, const CommandCall& call) -> Result<int32_t> {
                if (call.param1 == 0) {
                    if (m_socketsDLL) {
                        m_socketsDLL->FlushInputBuffers();
                    }
                    return 0;
                }
                if (UseDialUp != "1") {
                    return 1;
                }
                if (m_dialUpActive) {
                    control.Raise().GenericCommand(21);
                    return 0;
                }
                return 1;
            }),
        row(117,
            [this](ControlContext&, const CommandCall& call) -> Result<int32_t> {
                Result<uint8_t> priority = AsByte(call.param1);
                if (!priority) {
                    return priority.error();
                }
                ConnectPriority = priority.value();
                return 0;
            }),
        row(120,
            [](ControlContext&, const CommandCall& call) -> Result<int32_t> {
                Result<uint8_t> role = AsByte(call.param1);
                if (!role) {
                    return role.error();
                }
                Options().connectionRole = role.value();
                return 0;
            }),
        row(125,
            [](ControlContext&, const CommandCall& call) -> Result<int32_t> {
                Options().slowLink = call.param1 == 0;
                return 0;
            }),
    };
}

} // namespace mor::readerctl
