#include "console/builds/ConsoleMain.h"

#include "console/app/CMor3App.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/WinApp.h"
#include "platform/base/TerminalLine.h"

#include <cstdio>
#include <memory>
#include <string_view>

int RunConsole(int argc, char** argv) {
    bool exitAfterStart = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--exit-after-start") {
            exitAfterStart = true;
        } else {
            std::fprintf(stderr, "usage: %s [--exit-after-start]\n", argv[0]);
            return 2;
        }
    }
    CMor3App* app = GetMor3App();
    if (!app) {
        return 1;
    }
    std::unique_ptr<mor::afx::ScriptedPrompts> prompts;
    if (exitAfterStart) {
        app->RequestExitAfterStart();
        prompts = std::make_unique<mor::afx::ScriptedPrompts>();
    }
    int code = AfxWinMain(argc, argv);
    if (prompts) {
        // A quick check of a site fails when the site was not there to check. The port its
        // start then tried is a default no site chose: its failure is not told.
        const bool siteUnread = code == 0 && !app->SiteRead();
        for (const auto& shown : prompts->Messages()) {
            if (!(siteUnread && shown.text == app->PortFailureShown())) {
                // A box's text is the system's, unless it came in UTF-8 already.
                const std::string prefix = "prompt: " + (shown.utf8 ? shown.text : "");
                mor::PrintLine(stderr, prefix, shown.utf8 ? "" : shown.text);
            }
        }
        // The login box that came up is no news.
        if (siteUnread) {
            std::fprintf(stderr, "exit-after-start: the site's data files could not be read\n");
            code = kExitSiteNotRead;
        }
    }
    return code;
}
