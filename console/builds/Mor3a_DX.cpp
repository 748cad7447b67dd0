// The standalone console with DirectShow-style capture.

#include "console/app/CMor3App.h"
#include "console/builds/BuildVariants.h"
#include "console/builds/ConsoleMain.h"

CMor3App theApp(MakeStandaloneRole(), MakeDirectShowCapture());

int main(int argc, char** argv) {
    return RunConsole(argc, argv);
}
