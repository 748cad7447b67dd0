/*
 * Decides, from three environment variables, whether a windowed program can start.
 * AfxUseOffscreenWithoutDisplay has to run before Qt's application object exists, because Qt reads
 * QT_QPA_PLATFORM while building it.
 */
#include "platform/afx/OffscreenPlatform.h"

#include "platform/afx/WinApp.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

bool Unset(const char* name) {
    // A variable set to an empty string counts as unset.
    const char* value = std::getenv(name);
    return value == nullptr || *value == '\0';
}

bool HasDisplay() {
    return !Unset("DISPLAY") || !Unset("WAYLAND_DISPLAY") || !Unset("QT_QPA_PLATFORM");
}

} // namespace

bool AfxUseOffscreenWithoutDisplay() {
    if (HasDisplay()) {
        return false;
    }
    // Overwriting (1) matters: an empty QT_QPA_PLATFORM counts as unset, yet would otherwise be
    // kept. Afterwards HasDisplay is true, so a second call returns false.
    return ::setenv("QT_QPA_PLATFORM", "offscreen", 1) == 0;
}

int AfxWindowProgramMain(int argc, char** argv, const char* name, const char* usage) {
    // Looked for before the display check, so that help also works without a display.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
    }
    if (!HasDisplay()) {
        std::fprintf(stderr,
                     "%s: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); it is a "
                     "window\n",
                     name);
        return 1;
    }
    return AfxWinMain(argc, argv);
}
