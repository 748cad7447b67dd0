#pragma once
// The pointer's shape over the program's windows, as a drag or a wait shows it.

#include "platform/afx/AfxTypes.h"

// Shows `cursor` (a standard cursor or a registered picture) until the next call; null gives the
// windows their own shapes back. Returns the cursor set before.
HCURSOR SetCursor(HCURSOR cursor);
// The cursor SetCursor last set, or null.
HCURSOR GetCursor();
// Puts the pointer at a screen point (where the windowing system lets a program move it).
BOOL SetCursorPos(int x, int y);
