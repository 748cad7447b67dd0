#pragma once
// control-host: a tiny container for controls made by class identifier. It opens its window,
// runs the script named on its command line ("-" reads standard input), prints what happens on
// standard output and ends:
//
//   control-host [--registry FILE] SCRIPT
//   control-host --help
//
// --registry points the registry store (where classes are registered) at FILE. Exit code 0
// when the script ran (refused calls are part of its output), 2 for a bad command line or a
// script that cannot be read. --help prints the usage, the script's commands and an example.
// Without a display it runs on Qt's offscreen platform.

#include "platform/afx/WinApp.h"

#include <string>
#include <vector>

class CControlHostApp : public CWinApp {
public:
    explicit CControlHostApp(std::vector<std::string> args);

    // The usage, the script's commands and an example script.
    static std::string Help();

    BOOL InitInstance() override;
    int ExitInstance() override;

private:
    std::vector<std::string> m_args;
    int m_exitCode = 0;
};
