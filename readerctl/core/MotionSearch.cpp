/*
 * Keeps one motion search per thread, starting with the flag off and no cameras.
 */
#include "readerctl/core/MotionSearch.h"

namespace mor::readerctl {

MotionSearch& MotionSearchTables() {
    thread_local MotionSearch search;
    return search;
}

void ResetMotionSearch() {
    MotionSearchTables() = MotionSearch{};
}

} // namespace mor::readerctl
