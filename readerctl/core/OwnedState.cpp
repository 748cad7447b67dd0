#include "readerctl/core/OwnedState.h"

#include "readerctl/core/DiskViewState.h"
#include "readerctl/core/clsAudio.h"

namespace mor::readerctl {

void ResetLibraryStateForTests() {
    SourceSlot::Slot() = {};
    PlaySlot::Slot() = {};
    DisplaySlot::Slot() = {};
    LinkSlot::Slot() = {};
    AudioSlot::Slot() = {};
    ResetDiskViewState();
}

} // namespace mor::readerctl
