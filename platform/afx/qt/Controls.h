#pragma once
// The Qt widgets behind the dialog controls, and what the wrappers share.

#include "platform/afx/DialogTemplate.h"
#include "platform/afx/qt/AfxQt.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A kind of control (see DialogTemplate.h). Each is defined beside its wrapper class with the
// helper that templates use, so a new kind is one entry there and nothing here.
struct ControlKind {
    const char* name;
    // Makes the control's widget inside `parentWidget`; `previous` is the control made just
    // before it (a spin button's automatic buddy, the radio group it continues). Null when the
    // control cannot be made.
    QWidget* (*makeWidget)(const DialogControl& control, QWidget* parentWidget, CWnd* parent,
                           CWnd* previous);
    // Makes the wrapper of the kind's class that GetDlgItem returns.
    std::unique_ptr<CWnd> (*makeWrapper)();
    // Adds a template's initial entries; null for kinds without entries.
    void (*addItems)(CWnd* wrapper, const std::vector<std::string>& items) = nullptr;
};

namespace mor::afx {

template <class Wrapper>
std::unique_ptr<CWnd> MakeWrapper() {
    return std::make_unique<Wrapper>();
}

// Adds a template's initial entries to a list or combo box.
template <class Wrapper>
void AddItems(CWnd* wrapper, const std::vector<std::string>& items) {
    if (auto* box = dynamic_cast<Wrapper*>(wrapper)) {
        for (const std::string& item : items) {
            box->AddString(item);
        }
    }
}

// A template entry of `kind`: the helpers of DialogTemplate.h are made with it.
DialogControl MakeDialogControl(const ControlKind& kind, UINT id, const std::string& text,
                                ControlRect rect, DWORD style);

// The framework's kinds.
extern const ControlKind kPushButtonKind;
extern const ControlKind kCheckBoxKind;
extern const ControlKind kRadioButtonKind;
extern const ControlKind kGroupBoxKind;
extern const ControlKind kBitmapButtonKind;
extern const ControlKind kStaticKind;
extern const ControlKind kPictureKind;
extern const ControlKind kEditKind;
extern const ControlKind kComboBoxKind;
extern const ControlKind kListBoxKind;
extern const ControlKind kScrollBarKind;
extern const ControlKind kSpinKind;
extern const ControlKind kProgressKind;
extern const ControlKind kListViewKind;
extern const ControlKind kDateTimeKind;
extern const ControlKind kActiveXKind;

// The push button's widget, which a bitmap button shares.
QWidget* MakePushButtonWidget(const DialogControl& control, QWidget* parentWidget, CWnd* parent,
                              CWnd* previous);

// ActiveX controls (in templates and by CWnd::CreateControl) are made by the control host that
// is installed: control hosting installs its own kind here. Without one they are left out.
void SetActiveXHost(const ControlKind* host);

// Creates the control of a template entry inside `parent` at `pixels`; its wrapper (of the class
// for its kind) is kept by the parent and returned. `previous` is the control made just before.
CWnd* CreateControl(CWnd* parent, const DialogControl& control, const QRect& pixels,
                    CWnd* previous);
// Makes an already constructed wrapper the owner of a new control (Create calls), at `rect` in
// its parent's client area; the entry's own rectangle is not used.
BOOL CreateOwnedControl(CWnd* wrapper, const DialogControl& control, const CRect& rect,
                        CWnd* parent);
BOOL CreateOwnedControl(CWnd* wrapper, const ControlKind& kind, const std::string& text,
                        DWORD style, const CRect& rect, CWnd* parent, UINT id);

// Window text of a control, as the platform reads and writes it.
bool SetControlText(QWidget* widget, const std::string& text);
std::optional<std::string> ControlText(const QWidget* widget);
// Checks or clears a button, also inside an exclusive radio group.
void SetButtonChecked(QAbstractButton* button, bool checked);

// What is typed into a text control stays within the code page the system's text is held in
// (1252, as ToQt and FromQt carry it). Called at each change of the control's text, before
// anyone is told of it: a text within the code page becomes the control's last good one
// (true); a change that brought a character beyond it is taken back to that text at once and a
// message names the character (false). Else the character would reach FromQt, which has no
// byte for it.
bool KeepWithinCodePage(QLineEdit* edit);
bool KeepWithinCodePage(QPlainTextEdit* edit);
// The same for the text editor an item view's delegate made (a grid's cell, a list's label);
// other editors are left as they are.
void KeepEditorWithinCodePage(QWidget* editor);
// Whether `text` (a paste that goes into no edit first) holds a character beyond that code
// page; the first is then named in a message, unless `hidden` (a password's). The message box
// comes once the event being handled has returned, over the window of `editor` (the control
// the text was meant for), never inside the control's own input handling.
bool RefuseBeyondCodePage(const QString& text, const QWidget* editor, bool hidden = false);

template <class W>
W* As(const CWnd* wnd) {
    return wnd ? qobject_cast<W*>(WindowWidget(wnd)) : nullptr;
}

// A drop-down combo box's rectangle (in a template or a Create call) spans its dropped list as
// well: the box itself stands one line high at its top, and its list shows as many rows as the
// rest holds, within a sensible number. Other widgets keep `pixels`.
QRect ClosedComboBoxPlace(QWidget* widget, const QRect& pixels, DWORD style);
// The closed height of a drop-down combo box, one line of the dialog font.
constexpr int kComboBoxClosedHeight = DialogUnitsToPixelsY(12);
// A static text's "&" marks the mnemonic of the control after it, as on the platform: the
// label is that control's buddy, so the sign is never shown and Alt with the letter focuses it.
void MakeMnemonicBuddy(QWidget* previous, QWidget* next);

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
