/*
 * Keeps one process-wide warning handler behind a mutex and passes each warning to it, or to
 * stderr when none is set.
 */
#include "Warning.h"

#include "platform/base/TerminalLine.h"

#include <cstdio>
#include <mutex>

namespace mor::win {
namespace {

std::mutex& HandlerLock() {
    static std::mutex lock;
    return lock;
}

WarningHandler& Handler() {
    static WarningHandler handler;
    return handler;
}

} // namespace

WarningHandler SetWarningHandler(WarningHandler handler) {
    std::lock_guard guard(HandlerLock());
    std::swap(Handler(), handler);
    return handler;
}

void ReportWarning(std::string_view text) {
    WarningHandler handler;
    {
        std::lock_guard guard(HandlerLock());
        // Copied here and called after the lock is released, so a handler can call
        // SetWarningHandler without deadlock.
        handler = Handler();
    }
    if (handler) {
        handler(text);
        return;
    }
    PrintLine(stderr, "warning: ", text);
}

} // namespace mor::win
