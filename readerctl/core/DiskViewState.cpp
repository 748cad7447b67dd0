/*
 * Holds the disk view state per thread; a reset assigns defaults in place, so references taken
 * earlier stay valid.
 */
#include "readerctl/core/DiskViewState.h"

namespace mor::readerctl {

DiskViewState& DiskView() {
    thread_local DiskViewState state;
    return state;
}

void ResetDiskViewState() {
    DiskView() = DiskViewState{};
}

bool ReportedThirtyTwoCameras(uint8_t unitKind) {
    return unitKind == 'P' && DiskView().UnitCameraCount == 32;
}

} // namespace mor::readerctl
