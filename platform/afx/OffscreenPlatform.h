#pragma once
// Before AfxWinMain: where there is no display (neither DISPLAY nor WAYLAND_DISPLAY) and no
// platform was chosen (QT_QPA_PLATFORM), the program's windows go to the offscreen platform, so
// that it runs, showing nothing, instead of failing to start. Whether it did so.
bool AfxUseOffscreenWithoutDisplay();

// Whether the program's windows have somewhere to go: a display, or a platform chosen
// (QT_QPA_PLATFORM). A program that is only its window says so and ends where there is none.
bool AfxHasDisplay();
