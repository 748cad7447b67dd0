/*
 * Runs a console program from its command line to its exit code. The options are checked before
 * the application object is fetched, so a wrong one ends with 2 without the framework's entry
 * being run. In a scripted start the prompts object spans that run, and the messages it gathered
 * are printed afterwards.
 */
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
    // Both are set before AfxWinMain because boxes can already come up during start-up.
    if (exitAfterStart) {
        app->RequestExitAfterStart();
        prompts = std::make_unique<mor::afx::ScriptedPrompts>();
    }
    int code = AfxWinMain(argc, argv);
    if (prompts) {
        for (const auto& shown : prompts->Messages()) {
            // A box's text is the system's, unless it came in UTF-8 already.
            const std::string prefix = "prompt: " + (shown.utf8 ? shown.text : "");
            mor::PrintLine(stderr, prefix, shown.utf8 ? "" : shown.text);
        }
        if (code == kExitSiteNotRead) {
            std::fprintf(stderr, "exit-after-start: the site's data files could not be read\n");
        }
    }
    return code;
}
