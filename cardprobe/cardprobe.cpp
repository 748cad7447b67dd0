// The capture-card probe program.

#include "cardprobe/CCardprobeApp.h"

CCardprobeApp theApp;

int main(int argc, char** argv) {
    return AfxWinMain(argc, argv);
}
