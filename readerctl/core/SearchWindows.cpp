/*
 * Holds two per-thread flags, false at first, which callers set through the returned reference.
 */
#include "readerctl/core/SearchWindows.h"

namespace mor::readerctl {

bool& SearchStopRequested() {
    thread_local bool requested = false;
    return requested;
}

bool& ResultsForContainer() {
    thread_local bool forContainer = false;
    return forContainer;
}

} // namespace mor::readerctl
