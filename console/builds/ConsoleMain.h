#pragma once
// The entry of every console program: its application object (theApp, made by the program's
// own source with its role and back-end) runs through the framework's entry.
//
// Options:
//   --exit-after-start   start up, then close the main frame at the first pass of the event
//                        loop and exit as a close by the operator would. Every message box
//                        and modal dialog on the way gets its default answer (a dialog is
//                        cancelled) and is listed on standard error as "prompt: <text>" or
//                        "dialog: <number>". Used by the tests and for a quick check of a
//                        site on a machine without a display.
//
// Exit codes: 0 after a normal close (the main window closed, SIGTERM or SIGINT); 1 when the
// console refused to start (another console has the site, capture card, fonts, display); 2 for
// unknown options; 3 when the site's data files could not be read (after the message that
// names the file).

#include "console/app/ConsoleExitCodes.h"

int RunConsole(int argc, char** argv);
