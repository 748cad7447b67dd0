#include "readerctl/calls/AlarmMonitor.h"
#include "readerctl/calls/frmRQSetup.h"

// The generic entries' commands of the calls part: the alarm monitor (CustomWithString 132),
// whose result goes back to the container, and the mobile-unit settings window (Custom 163).

namespace mor::readerctl {

CommandRows AlarmMonitor::Commands() {
    return {
        {CommandEntry::CustomWithString, 132, SourceBranch::Any,
         [this](ControlContext&, const CommandCall& call) -> Result<int32_t> {
             std::string text(call.str);
             return AlarmMonitorCommand(call.param1, text);
         }},
        RqSetupCommandRow(),
    };
}

} // namespace mor::readerctl
