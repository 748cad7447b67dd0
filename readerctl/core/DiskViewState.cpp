#include "readerctl/core/DiskViewState.h"

namespace mor::readerctl {

DiskViewState& DiskView() {
    thread_local DiskViewState state;
    return state;
}

void ResetDiskViewState() {
    DiskView() = DiskViewState{};
}

} // namespace mor::readerctl
