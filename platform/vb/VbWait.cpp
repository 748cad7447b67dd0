/*
 * Hands each wait to the current scheduler, which does the pumping and timing.
 */
#include "platform/vb/VbWait.h"

#include "platform/vb/VbScheduler.h"

namespace mor::vb {

bool WaitPumping(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return CurrentScheduler().WaitPumping(done, timeout);
}

} // namespace mor::vb
