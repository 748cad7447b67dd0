// The capture-card probe program.

#include "cardprobe/CCardprobeApp.h"

#include "platform/afx/OffscreenPlatform.h"

// A global, so the application object is already constructed when main calls AfxWindowProgramMain,
// although main never names it.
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
    // The value returned here becomes the program's exit code.
    return AfxWindowProgramMain(argc, argv, "cardprobe", kUsage);
}
