#include "readerctl/core/ControlContext.h"
#include "readerctl/playback/Playback.h"

// The generic entries' commands of playback: the branches for an open raw file or clip of the
// commands that position play by source.

namespace mor::readerctl {

CommandRows Playback::Commands() {
    using E = CommandEntry;
    using B = SourceBranch;
    return {
        // A block of the file's disk table: a block outside the file changes nothing.
        {E::Custom, 1, B::LocalFile,
         [](ControlContext&, const CommandCall& call) -> Result<int32_t> {
             PlayState& state = State();
             if (call.param1 < 0 || call.param1 >= state.blockCount) {
                 return 0;
             }
             state.targetBlock = call.param1;
             state.targetField = 0;
             state.jumpPending = true;
             return 0;
         }},
        // A fraction (0-65535) of the file.
        {E::Custom, 123, B::LocalFile,
         [this](ControlContext&, const CommandCall& call) -> Result<int32_t> {
             if (Result<void> done = GoToFilePositionByFraction(call.param1); !done) {
                 return done.error();
             }
             return 0;
         }},
    };
}

} // namespace mor::readerctl
