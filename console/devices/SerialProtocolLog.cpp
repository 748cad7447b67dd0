/*
 * Keeps one process-wide hook behind a mutex and hands it each reported line; with no hook set the
 * line is dropped.
 */
#include "console/devices/SerialProtocolLog.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace mor::devices {
namespace {

std::mutex& HookLock() {
    static std::mutex lock;
    return lock;
}

SerialLogHook& Hook() {
    static SerialLogHook hook;
    return hook;
}

} // namespace

SerialLogHook SetSerialLogHook(SerialLogHook hook) {
    std::lock_guard guard(HookLock());
    std::swap(Hook(), hook);
    return hook;
}

void LogSerialProblem(std::string_view line) {
    // The hook runs from a copy with the lock released, so it may itself log or install another
    // hook without a deadlock. A replaced hook can therefore still be running after
    // SetSerialLogHook returns.
    SerialLogHook hook;
    {
        std::lock_guard guard(HookLock());
        hook = Hook();
    }
    if (hook) {
        hook(line);
    }
}

std::string PrintableBytes(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, as \x5C, so an escape in the log cannot be confused with
        // received text.
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            text += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    return text;
}

} // namespace mor::devices
