// The disk view's and the activity grid editor's rows of Custom: 116 places the disk view,
// 140 opens the editor on the unit's active zones (after live look-in, 114), 149 on the motion
// search's grids, 151 shows the disk view.
#include "readerctl/browse/DiskBrowse.h"

#include "readerctl/core/ControlContext.h"
#include "readerctl/core/DiskViewState.h"

namespace mor::readerctl {

CommandRows DiskBrowse::Commands() {
    auto row = [](int16_t command, CommandAction act) {
        return CommandRow{CommandEntry::Custom, command, SourceBranch::Any, std::move(act)};
    };
    return {
        row(116,
            [](ControlContext&, const CommandCall& call) -> Result<int32_t> {
                DiskView().DiskViewDefaultTop = call.param1;
                DiskView().DiskViewDefaultLeft = call.param2;
                return 0;
            }),
        row(140,
            [this](ControlContext&, const CommandCall& call) -> Result<int32_t> {
                Custom(114);
                if (call.param1 < 0 || call.param1 > 255) {
                    return MakeError("overflow: " + std::to_string(call.param1) + " is no byte");
                }
                OpenActiveZones(call.param1);
                return 0;
            }),
        row(149,
            [this](ControlContext&, const CommandCall&) -> Result<int32_t> {
                OpenMotionSearchGrids();
                return 0;
            }),
        row(151,
            [this](ControlContext&, const CommandCall&) -> Result<int32_t> {
                ShowDiskView();
                return 0;
            }),
    };
}

} // namespace mor::readerctl
