// The slave console on the FlashPoint 128 card.

#include "console/app/CMor3App.h"
#include "console/builds/BuildVariants.h"
#include "console/builds/ConsoleMain.h"

CMor3App theApp(MakeSlaveRole(), MakeFlashPoint128Capture());

int main(int argc, char** argv) {
    return RunConsole(argc, argv);
}
