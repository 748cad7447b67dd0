// The capture-card probe program.

#include "cardprobe/CCardprobeApp.h"

#include "platform/afx/OffscreenPlatform.h"

#include <cstdio>
#include <string_view>

CCardprobeApp theApp;

namespace {

constexpr const char* kUsage =
    "usage: cardprobe\n"
    "       cardprobe --help\n"
    "\n"
    "Probes the capture cards the console can use and, when it finds none, the video\n"
    "devices; shows its report, with its advice for the installer, in the window\n"
    "\"Cardprobe 32\", which OK closes. The devices it tries go to standard error.\n"
    "It needs a display.\n";

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    if (!AfxHasDisplay()) {
        std::fputs("cardprobe: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); it "
                   "is a window\n",
                   stderr);
        return 1;
    }
    return AfxWinMain(argc, argv);
}
