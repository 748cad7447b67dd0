#pragma once
// trevicon-probe: checks for installers and tests that the reader control's library can do its
// work on this machine.
//
//   trevicon-probe sound FILE                  plays a .ul (mu-law) or PCM wave file through
//                                              the control's audio ring on the MOR_WAVE_OUT device
//   trevicon-probe form NAME [--screenshot F]  shows one of the library's forms (frmInfo)
//   trevicon-probe serve FILE [--address A]    serves a raw recorded file's fields to a viewer
//
// Exit code 0 when the check passed, 1 when it failed (the reason on standard error), 2 for a
// bad command line. --help needs no display; without one the checks run on Qt's offscreen
// platform.

#include "platform/afx/WinApp.h"

#include <string>
#include <vector>

class CTreviconProbeApp : public CWinApp {
public:
    explicit CTreviconProbeApp(std::vector<std::string> args);

    // The usage, which --help prints.
    static const char* HelpText();

    BOOL InitInstance() override;
    int ExitInstance() override;

private:
    int Sound(const std::vector<std::string>& args);
    int Form(const std::vector<std::string>& args);
    int Dib(const std::vector<std::string>& args);
    int Serve(const std::vector<std::string>& args);

    std::vector<std::string> m_args;
    int m_exitCode = 0;
};
