#pragma once
// Keys typed into the map view as the keyboard sends them.

#include "console/mapview/CLocatorView.h"
#include "platform/afx/qt/AfxQt.h"

#include <QApplication>
#include <QKeyEvent>

#include <string>

namespace mor::app::test {

inline void SendKey(CLocatorView& view, QEvent::Type type, Qt::Key key,
                    Qt::KeyboardModifiers modifiers = {}) {
    QKeyEvent event(type, key, modifiers, QString());
    QApplication::sendEvent(mor::afx::WindowWidget(&view), &event);
}

// Holds `entry` (F11, F12 or Ctrl) while the digits are typed on the numeric keypad.
inline void TypeNumber(CLocatorView& view, Qt::Key entry, const std::string& digits) {
    SendKey(view, QEvent::KeyPress, entry);
    for (char digit : digits) {
        const auto key = static_cast<Qt::Key>(Qt::Key_0 + (digit - '0'));
        SendKey(view, QEvent::KeyPress, key, Qt::KeypadModifier);
        SendKey(view, QEvent::KeyRelease, key, Qt::KeypadModifier);
    }
    SendKey(view, QEvent::KeyRelease, entry);
}

} // namespace mor::app::test
