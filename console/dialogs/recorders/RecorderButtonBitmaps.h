#pragma once
// The pictures of the recorder-link window's buttons: "BTTN_VM_0" to "BTTN_VM_17", each up
// ("U"), down ("D"), focused ("F") and disabled ("X"), 24 by 24 pixels.

inline constexpr int kRecorderButtonBitmaps = 18;
inline constexpr int kRecorderButtonBitmapSize = 24;

// Registers the 72 pictures once.
void RegisterRecorderButtonBitmaps();
