#pragma once
// A message posted by number to a window; any thread may post one.

#include "platform/afx/AfxTypes.h"

#include <QEvent>

namespace mor::afx {

class MessageEvent : public QEvent {
public:
    MessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(Type()), m_message(message), m_wParam(wParam), m_lParam(lParam) {}
    static QEvent::Type Type() {
        static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    UINT m_message;
    WPARAM m_wParam;
    LPARAM m_lParam;
};

} // namespace mor::afx
