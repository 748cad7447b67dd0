// The slave console with DirectShow-style capture.

#include "console/builds/BuildVariants.h"
#include "console/builds/ConsoleMain.h"
#include "console/core/CMor3App.h"

CMor3App theApp(MakeSlaveRole(), MakeDirectShowCapture());

int main(int argc, char** argv) {
    return RunConsole(argc, argv);
}
