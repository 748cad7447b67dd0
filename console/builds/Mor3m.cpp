// The master console, without capture.

#include "console/app/CMor3App.h"
#include "console/builds/BuildVariants.h"
#include "console/builds/ConsoleMain.h"

CMor3App theApp(MakeMasterRole(), MakeNoCapture());

int main(int argc, char** argv) {
    return RunConsole(argc, argv);
}
