/*
 * Returns the calling thread's shared state to its defaults, in two depths: the owned structs with
 * the disk view, or everything its controls share. Other threads keep theirs.
 */
#include "readerctl/core/OwnedState.h"

#include "platform/vb/VbPrinter.h"
#include "readerctl/core/DiskViewState.h"
#include "readerctl/core/MotionSearch.h"
#include "readerctl/core/SearchWindows.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/core/clsAudio.h"

namespace mor::readerctl {

void ResetOwnedState() {
    SourceSlot::Slot() = {};
    PlaySlot::Slot() = {};
    DisplaySlot::Slot() = {};
    LinkSlot::Slot() = {};
    // Only lets go of the audio object; LibraryAudio::Release is what terminates the device first.
    AudioSlot::Slot() = {};
    ResetDiskViewState();
}

void ResetLibraryState() {
    ResetOwnedState();
    Tables() = SharedTables{};
    SearchTimeRange() = {};
    ResetMotionSearch();
    SearchStopRequested() = false;
    ResultsForContainer() = false;
    SetTextProviderFn(nullptr);
    // Pages drawn and never ended would go out with the next control's document.
    vb::Printer().KillDoc();
}

} // namespace mor::readerctl
