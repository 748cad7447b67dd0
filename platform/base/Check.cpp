/*
 * Holds the process-wide reporter for failed checks behind a mutex, both made on first use so that
 * checks run during static initialisation can report too.
 */
#include "Check.h"

#include <cstdio>
#include <mutex>

namespace mor {
namespace {

std::mutex& HandlerLock() {
    static std::mutex lock;
    return lock;
}

CheckHandler& Handler() {
    static CheckHandler handler;
    return handler;
}

} // namespace

CheckHandler SetCheckHandler(CheckHandler handler) {
    std::lock_guard guard(HandlerLock());
    std::swap(Handler(), handler);
    return handler;
}

void ReportFailedCheck(std::string_view condition, std::string_view file, int line) {
    CheckHandler handler;
    {
        // The handler is copied and the lock released before the call, so a handler may itself
        // fail a check or call SetCheckHandler without deadlock.
        std::lock_guard guard(HandlerLock());
        handler = Handler();
    }
    if (handler) {
        handler(condition, file, line);
        return;
    }
    std::fprintf(stderr, "check failed: %.*s at %.*s:%d\n", int(condition.size()), condition.data(),
                 int(file.size()), file.data(), line);
}

} // namespace mor
