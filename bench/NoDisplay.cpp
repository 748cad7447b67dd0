// Linked into every benchmark program: started where there is no display (a terminal over ssh,
// a CI runner), the windows a benchmark makes go to Qt's offscreen platform, and it says so,
// instead of the program aborting on the first window.

#include <cstdio>
#include <cstdlib>

namespace {

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

[[maybe_unused]] const bool kPlatformChosen = [] {
    if (!Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::fprintf(stderr, "no display: windows are painted on Qt's offscreen platform "
                             "(QT_QPA_PLATFORM=offscreen)\n");
    }
    return true;
}();

} // namespace
