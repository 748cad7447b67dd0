// Linked into every benchmark program: started where there is no display (a terminal over ssh,
// a CI runner), the windows a benchmark makes go to Qt's offscreen platform, and it says so,
// instead of the program aborting on the first window.

#include <cstdio>
#include <cstdlib>

namespace {

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

const bool kPlatformChosen = [] {
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    if ((chosen == nullptr || *chosen == '\0') && !HasDisplay()) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::fprintf(stderr, "no display: windows are painted on Qt's offscreen platform "
                             "(QT_QPA_PLATFORM=offscreen)\n");
    }
    return true;
}();

} // namespace
