#pragma once
// The Qt widgets behind the dialog controls, and what the wrappers share.

#include "platform/afx/DialogTemplate.h"
#include "platform/afx/qt/AfxQt.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace mor::afx {

// Creates the control of a template entry inside `parent` at `pixels`; its wrapper (of the class
// for its kind) is kept by the parent and returned. `previous` is the control made just before
// (a spin button's automatic buddy, the radio group it continues).
CWnd* CreateControl(CWnd* parent, const DialogControl& control, const QRect& pixels,
                    CWnd* previous);
// Makes an already constructed wrapper the owner of a new control of `kind` (Create calls).
BOOL CreateOwnedControl(CWnd* wrapper, ControlKind kind, const std::string& text, DWORD style,
                        const CRect& rect, CWnd* parent, UINT id);

// Window text of a control, as the platform reads and writes it.
bool SetControlText(QWidget* widget, const std::string& text);
std::optional<std::string> ControlText(const QWidget* widget);
// Checks or clears a button, also inside an exclusive radio group.
void SetButtonChecked(QAbstractButton* button, bool checked);

template <class W>
W* As(const CWnd* wnd) {
    return wnd ? qobject_cast<W*>(WindowWidget(wnd)) : nullptr;
}

// Case-insensitive comparisons of list entries.
bool StartsWithNoCase(const QString& text, const QString& prefix);

// The spin control's widget.
class SpinWidget : public QWidget {
public:
    SpinWidget(QWidget* parent, DWORD style);
    void Step(int direction);
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
    DWORD m_style = 0;
    QPointer<QWidget> m_buddy;
};

} // namespace mor::afx
