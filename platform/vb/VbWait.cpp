#include "platform/vb/VbWait.h"

#include "platform/afx/WinApp.h"

#include <thread>

namespace mor::vb {

bool WaitPumping(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        AfxPumpPendingMessages();
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace mor::vb
