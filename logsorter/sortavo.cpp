// Sortavo, the log file sorter program.

#include "logsorter/CSortavoApp.h"

#include "platform/afx/OffscreenPlatform.h"

// Being a global, the application object is constructed before main runs; main itself passes no
// reference to it.
mor::logsorter::CSortavoApp theApp;

namespace {

constexpr const char* kUsage =
    "usage: sortavo [LOGFILE]\n"
    "       sortavo --help\n"
    "\n"
    "Sortavo, the log file sorter: opens LOGFILE in its window as File, Open does, to sort\n"
    "and filter its lines. LOGFILE is the console's log file (logfile.txt in the site's\n"
    "folder) or a user's activity log (c:\\korvan32\\users), named by its Windows path (mapped\n"
    "to the drive root, MOR_DRIVE_ROOT) or by a path of this machine. It needs a display.\n";

} // namespace

// Hands the arguments on untouched, with the program's name and usage text, and returns the
// framework's result as the exit status.
int main(int argc, char** argv) {
    return AfxWindowProgramMain(argc, argv, "sortavo", kUsage);
}
