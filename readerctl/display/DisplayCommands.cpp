#include "readerctl/core/ControlContext.h"
#include "readerctl/core/DisplayService.h"
#include "readerctl/display/Snapshots.h"

// The generic entries' commands of the display.

namespace mor::readerctl {

CommandRows DisplayCommands() {
    using E = CommandEntry;
    using B = SourceBranch;
    auto rowOf = [](Result<void> (*act)(ControlContext&)) {
        return [act](ControlContext& control, const CommandCall&) -> Result<int32_t> {
            if (Result<void> done = act(control); !done) {
                return done.error();
            }
            return 0;
        };
    };
    return {
        {E::Custom, 109, B::Any, rowOf(TakeSnapshot)},
        {E::Custom, 110, B::Any, rowOf(AskDeleteSnapshots)},
        // Image adjustments take effect: a camera with adjustments keeps its picture.
        {E::Custom, 172, B::Any,
         [](ControlContext& control, const CommandCall&) -> Result<int32_t> {
             control.Display().SetAdjustedDrawMask(-1);
             return 0;
         }},
    };
}

} // namespace mor::readerctl
