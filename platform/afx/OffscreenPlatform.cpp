#include "platform/afx/OffscreenPlatform.h"

#include <cstdlib>

namespace {

bool Unset(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr || *value == '\0';
}

} // namespace

bool AfxHasDisplay() {
    return !Unset("DISPLAY") || !Unset("WAYLAND_DISPLAY") || !Unset("QT_QPA_PLATFORM");
}

bool AfxUseOffscreenWithoutDisplay() {
    if (AfxHasDisplay()) {
        return false;
    }
    return ::setenv("QT_QPA_PLATFORM", "offscreen", 1) == 0;
}
