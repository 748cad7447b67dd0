#include "readerctl/core/SearchWindows.h"

namespace mor::readerctl {

bool& SearchStopRequested() {
    thread_local bool requested = false;
    return requested;
}

} // namespace mor::readerctl
