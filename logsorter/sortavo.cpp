// Sortavo, the log file sorter program.

#include "logsorter/CSortavoApp.h"

mor::logsorter::CSortavoApp theApp;

int main(int argc, char** argv) {
    return AfxWinMain(argc, argv);
}
