/*
 * Starts the control host: prints the help, or picks a platform and runs the application.
 */
#include "CControlHostApp.h"

#include "platform/afx/OffscreenPlatform.h"

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Answered before the display is looked for, so the help prints without the offscreen notice.
    if (std::any_of(args.begin(), args.end(),
                    [](const std::string& arg) { return arg == "--help" || arg == "-h"; })) {
        std::fputs(CControlHostApp::Help().c_str(), stdout);
        return 0;
    }
    if (AfxUseOffscreenWithoutDisplay()) {
        std::fputs("control-host: no display found; it runs on Qt's offscreen platform and shows "
                   "nothing\n",
                   stderr);
    }
    // AfxWinMain is not handed the app, so it must exist by then.
    CControlHostApp app(std::move(args));
    return AfxWinMain(argc, argv);
}
