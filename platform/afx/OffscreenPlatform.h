#pragma once
// Before AfxWinMain: where there is no display (neither DISPLAY nor WAYLAND_DISPLAY) and no
// platform was chosen (QT_QPA_PLATFORM), the program's windows go to the offscreen platform, so
// that it runs, showing nothing, instead of failing to start. Whether it did so.
bool AfxUseOffscreenWithoutDisplay();

// The main of a program that is only its window: --help (or -h) prints `usage` and ends (0);
// where there is no display and no platform was chosen (QT_QPA_PLATFORM) it says so and ends
// (1), where Qt would abort; otherwise AfxWinMain runs the application.
int AfxWindowProgramMain(int argc, char** argv, const char* name, const char* usage);
