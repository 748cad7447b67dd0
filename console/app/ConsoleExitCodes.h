#pragma once
// The console program's exit codes beside the framework's 0 (a normal end) and 1 (a start that
// was refused), and 2 for unknown options.

// The site's data files could not be read: the start ended after the message naming the file,
// as a program ends whose document does not open.
constexpr int kExitSiteNotRead = 3;
