// The standalone console on the FlashPoint 128 card.

#include "console/builds/BuildVariants.h"
#include "console/builds/ConsoleMain.h"
#include "console/core/CMor3App.h"

CMor3App theApp(MakeStandaloneRole(), MakeFlashPoint128Capture());

int main(int argc, char** argv) {
    return RunConsole(argc, argv);
}
