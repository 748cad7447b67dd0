#pragma once
// The modifier keys as they are held now, for handlers whose message flags do not carry them
// (the Alt key is in no mouse message).

#include "platform/afx/AfxTypes.h"

#include <cstdint>

// GetKeyState for VK_SHIFT, VK_CONTROL and VK_MENU: the high bit is set while the key is down.
// Any other key reads as up.
int16_t GetKeyState(int nVirtKey);
