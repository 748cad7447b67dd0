#include "tools/trevicon-probe/CTreviconProbeApp.h"

#include "platform/afx/OffscreenPlatform.h"

#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
    // Help needs no display; the checks need none either (a form is then drawn offscreen).
    for (int i = 1; i < argc; ++i) {
        if (const std::string_view arg = argv[i]; arg == "--help" || arg == "-h") {
            std::fputs(CTreviconProbeApp::HelpText(), stdout);
            return 0;
        }
    }
    AfxUseOffscreenWithoutDisplay();
    CTreviconProbeApp app(std::vector<std::string>(argv + 1, argv + argc));
    return AfxWinMain(argc, argv);
}
