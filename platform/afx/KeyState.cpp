/*
 * Asks Qt for the modifiers held at this moment rather than at the last event; a held key gives a
 * negative value, otherwise zero.
 */
#include "platform/afx/KeyState.h"

#include <QGuiApplication>

int16_t GetKeyState(int nVirtKey) {
    constexpr int16_t kDown = int16_t(0x8000);
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    switch (UINT(nVirtKey)) {
    case VK_SHIFT:
        return held & Qt::ShiftModifier ? kDown : 0;
    case VK_CONTROL:
        return held & Qt::ControlModifier ? kDown : 0;
    case VK_MENU:
        return held & Qt::AltModifier ? kDown : 0;
    default:
        return 0;
    }
}
