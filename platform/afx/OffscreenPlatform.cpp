#include "platform/afx/OffscreenPlatform.h"

#include <cstdlib>

bool AfxUseOffscreenWithoutDisplay() {
    const auto unset = [](const char* name) {
        const char* value = std::getenv(name);
        return value == nullptr || *value == '\0';
    };
    if (!unset("DISPLAY") || !unset("WAYLAND_DISPLAY") || !unset("QT_QPA_PLATFORM")) {
        return false;
    }
    return ::setenv("QT_QPA_PLATFORM", "offscreen", 1) == 0;
}
