#pragma once
// The pointer's shape over the program's windows, as a drag or a wait shows it.

#include "platform/afx/AfxTypes.h"
#include "platform/afx/Geometry.h"

// Shows `cursor` (a standard cursor or a registered picture) until the next call; null gives the
// windows their own shapes back. Returns the cursor set before.
HCURSOR SetCursor(HCURSOR cursor);
// The cursor SetCursor last set, or null.
HCURSOR GetCursor();

// The pointer's place in screen coordinates. SetCursorPos moves it, kept inside the clip
// rectangle while there is one.
BOOL SetCursorPos(int x, int y);
BOOL GetCursorPos(CPoint* point);
// Confines the pointer to `rect` (screen coordinates); null lets it go. Not every window system
// lets a program hold the real pointer, so the rectangle bounds the moves the program makes and
// callers still check where a drop lands.
BOOL ClipCursor(const CRect* rect);
// The clip rectangle; false when the pointer is free.
BOOL GetClipCursor(CRect* rect);
