// What every kind of control shares: making one from a template entry or a Create call, its
// text, and the check state of buttons. Each kind itself is defined beside its wrapper class.

#include "platform/afx/qt/Controls.h"

#include "platform/afx/Prompts.h"
#include "platform/afx/TemplateControl.h"
#include "platform/base/Check.h"
#include "platform/base/Cp1252.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>

// Works on a copy, like Hidden, so calls can be chained on a template entry while the entry they
// start from stays unchanged.
DialogControl DialogControl::Items(std::vector<std::string> entries) const {
    DialogControl control = *this;
    control.items = std::move(entries);
    return control;
}

DialogControl DialogControl::Hidden() const {
    DialogControl control = *this;
    control.hidden = true;
    return control;
}

const char* ControlKindName(const ControlKind* kind) {
    return kind ? kind->name : "None";
}

namespace mor::afx {

// Stores the address of `kind`, not a copy, so the kind must outlive every entry made from it.
DialogControl MakeDialogControl(const ControlKind& kind, UINT id, const std::string& text,
                                ControlRect rect, DWORD style) {
    return {.id = id,
            .kind = &kind,
            .text = text,
            .x = rect.x,
            .y = rect.y,
            .cx = rect.cx,
            .cy = rect.cy,
            .style = style};
}

namespace {

// The last step of both creation paths. The widget is placed and disabled before it is shown, so
// it does not first appear elsewhere or enabled.
void Finish(QWidget* widget, const QRect& pixels, DWORD style, UINT id, bool hidden) {
    widget->setGeometry(ClosedComboBoxPlace(widget, pixels, style));
    widget->setProperty("morAfxId", static_cast<int>(id));
    widget->setProperty("morAfxStyle", QVariant::fromValue(static_cast<quint32>(style)));
    if (style & WS_DISABLED) {
        widget->setEnabled(false);
    }
    // A hidden control is hidden explicitly, so showing its parent does not show it.
    if (hidden) {
        widget->hide();
    } else {
        widget->show();
    }
}

} // namespace

// The widget is made first because that step can fail: a null return then leaves the parent's
// control list untouched. The returned pointer is owned by that list and stays valid while the
// list grows, since only the unique_ptr moves and not the wrapper.
CWnd* CreateControl(CWnd* parent, const DialogControl& control, const QRect& pixels,
                    CWnd* previous) {
    MOR_CHECK_GUI_THREAD(return nullptr);
    MOR_CHECK(control.kind, return nullptr);
    QWidget* parentWidget = ClientWidget(parent);
    if (!parentWidget) {
        return nullptr;
    }
    const ControlKind& kind = *control.kind;
    QWidget* widget = kind.makeWidget(control, parentWidget, parent, previous);
    if (!widget) {
        return nullptr;
    }
    std::unique_ptr<CWnd> wrapper = kind.makeWrapper();
    CWnd* raw = wrapper.get();
    AttachWidget(raw, widget, widget, false);
    Finish(widget, pixels, control.style, control.id, control.hidden);
    if (previous) {
        MakeMnemonicBuddy(WindowWidget(previous), widget);
    }
    raw->Impl().m_style = control.style;
    parent->Impl().m_controls.push_back(std::move(wrapper));
    // Entries go in last, once the wrapper is attached to its widget, because addItems works
    // through the wrapper.
    if (!control.items.empty() && kind.addItems) {
        kind.addItems(raw, control.items);
    }
    return raw;
}

} // namespace mor::afx

CWnd* AfxCreateTemplateControl(CWnd* parent, const DialogControl& control, ControlRect pixels,
                               CWnd* previous) {
    return mor::afx::CreateControl(parent, control, QRect(pixels.x, pixels.y, pixels.cx, pixels.cy),
                                   previous);
}

namespace mor::afx {

// Differs from CreateControl in that the caller keeps the wrapper, so it is not added to the
// parent's list. Visibility comes from WS_VISIBLE instead of the entry's hidden flag, no previous
// control is passed on, and the entry's items are not added. A wrapper that already has a widget
// is refused.
BOOL CreateOwnedControl(CWnd* wrapper, const DialogControl& control, const CRect& rect,
                        CWnd* parent) {
    MOR_CHECK_GUI_THREAD(return FALSE);
    MOR_CHECK(control.kind, return FALSE);
    QWidget* parentWidget = ClientWidget(parent);
    if (!parentWidget || WindowWidget(wrapper)) {
        return FALSE;
    }
    QWidget* widget = control.kind->makeWidget(control, parentWidget, parent, nullptr);
    if (!widget) {
        return FALSE;
    }
    AttachWidget(wrapper, widget, widget, true);
    Finish(widget, ToQRect(rect), control.style, control.id, !(control.style & WS_VISIBLE));
    wrapper->Impl().m_style = control.style;
    return TRUE;
}

BOOL CreateOwnedControl(CWnd* wrapper, const ControlKind& kind, const std::string& text,
                        DWORD style, const CRect& rect, CWnd* parent, UINT id) {
    // The empty rectangle is a placeholder; `rect` places the control.
    return CreateOwnedControl(wrapper, MakeDialogControl(kind, id, text, {}, style), rect, parent);
}

// Returns false only for a widget of none of these types, which leaves its text to the caller.
bool SetControlText(QWidget* widget, const std::string& text) {
    QString q = ToQt(text);
    if (auto* b = qobject_cast<QAbstractButton*>(widget)) {
        b->setText(q);
    } else if (auto* l = qobject_cast<QLabel*>(widget)) {
        l->setText(q);
    } else if (auto* e = qobject_cast<QLineEdit*>(widget)) {
        e->setText(q.left(e->maxLength()));
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(widget)) {
        // The editor holds bare line feeds and ControlText turns them back: "a\r\nb" is stored as
        // "a\nb" and read again as "a\r\nb".
        m->setPlainText(q.replace("\r\n", "\n"));
    } else if (auto* c = qobject_cast<QComboBox*>(widget)) {
        // A combo box without an edit field keeps its current text, yet the call still returns
        // true.
        if (c->isEditable()) {
            c->setEditText(q);
        }
    } else if (auto* g = qobject_cast<QGroupBox*>(widget)) {
        g->setTitle(q);
    } else {
        return false;
    }
    return true;
}

// An empty string means a control without text; nullopt means a widget of none of these types.
std::optional<std::string> ControlText(const QWidget* widget) {
    if (auto* b = qobject_cast<const QAbstractButton*>(widget)) {
        return FromQt(b->text());
    }
    if (auto* l = qobject_cast<const QLabel*>(widget)) {
        return FromQt(l->text());
    }
    if (auto* e = qobject_cast<const QLineEdit*>(widget)) {
        return FromQt(e->text());
    }
    if (auto* m = qobject_cast<const QPlainTextEdit*>(widget)) {
        return FromQt(m->toPlainText().replace("\n", "\r\n"));
    }
    if (auto* c = qobject_cast<const QComboBox*>(widget)) {
        return FromQt(c->currentText());
    }
    if (auto* g = qobject_cast<const QGroupBox*>(widget)) {
        return FromQt(g->title());
    }
    return std::nullopt;
}

// Changes the state without this button's own signals, so handlers connected to it do not take a
// change made by code for a click.
void SetButtonChecked(QAbstractButton* button, bool checked) {
    if (!button) {
        return;
    }
    QSignalBlocker block(button);
    QButtonGroup* group = button->group();
    // Qt does not let the checked button of an exclusive group be cleared directly, so exclusivity
    // is lifted around the call. Without that, clearing the chosen radio button would have no
    // effect.
    if (group && !checked && button->isChecked()) {
        group->setExclusive(false);
        button->setChecked(false);
        group->setExclusive(true);
        return;
    }
    // setChecked does nothing on a button that is not checkable.
    if (!button->isCheckable()) {
        button->setCheckable(true);
    }
    button->setChecked(checked);
}

namespace {

// The last good text and cursor are kept as dynamic properties of the editor itself, so they need
// no table and go when it goes. Until they are first set they read as an empty text and position
// 0.
constexpr const char* kLastGoodText = "morAfxLastGoodText";
constexpr const char* kLastGoodCursor = "morAfxLastGoodCursor";

// Tells the operator of a refusal once the input event that brought the character has
// returned: a message box run from inside an editor's key or paste handling runs a modal loop
// there, in which the editor's owner (a grid closing its cell editor on the lost focus) may
// delete it under the handler still running. The box stands over the window of the editor;
// one whose window has gone meanwhile is told nothing. A burst of refusals (one paste through
// several signals) gives one box.
void TellRefusalLater(const QWidget* editor, const std::string& message) {
    static bool queued = false;
    if (queued || !QCoreApplication::instance()) {
        return;
    }
    queued = true;
    const QPointer<QWidget> window(editor ? editor->window() : nullptr);
    // Tells an editor whose window has since gone, which gets no box, from a call without an
    // editor, which still gets one without an owner.
    const bool owned = !window.isNull();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [window, owned, message] {
            // Cleared before the box opens, since the box runs its own event loop: a refusal that
            // happens meanwhile can then queue a message of its own.
            queued = false;
            if (owned && !window) {
                return;
            }
            ShowMessageBoxUtf8(message, "", MB_OK | MB_ICONEXCLAMATION,
                               WndFromWidget(window.data()));
        },
        Qt::QueuedConnection);
}

} // namespace

// True means the text was refused and a message is queued. The text itself is not changed here;
// taking it back is left to the caller.
bool RefuseBeyondCodePage(const QString& text, const QWidget* editor, bool hidden) {
    const std::optional<char32_t> character = FirstBeyondCodePage(text);
    if (!character) {
        return false;
    }
    // A password's characters are not shown, not even the one refused.
    const std::string which =
        hidden ? std::string("A character typed") : NameOfCharacter(*character);
    TellRefusalLater(
        editor, which + " cannot be stored: only Western European (Windows-1252) characters can.");
    return true;
}

// With "ab" as the last good text and the cursor at 2, typing the Cyrillic letter Ж gives "abЖ";
// the field goes back to "ab" with the cursor at 2, and the result is false. The saved cursor is
// the one from the last good change of text, not from a later move.
bool KeepWithinCodePage(QLineEdit* edit) {
    const QString text = edit->text();
    if (!FirstBeyondCodePage(text)) {
        edit->setProperty(kLastGoodText, text);
        edit->setProperty(kLastGoodCursor, edit->cursorPosition());
        return true;
    }
    {
        // Without the blocker, setText would emit textChanged and run this check again from inside
        // itself.
        const QSignalBlocker quiet(edit);
        edit->setText(edit->property(kLastGoodText).toString());
        edit->setCursorPosition(edit->property(kLastGoodCursor).toInt());
    }
    // Any echo mode but Normal counts as hidden, so the message does not name the character.
    // `text` is the copy taken before the field was restored.
    static_cast<void>(RefuseBeyondCodePage(text, edit, edit->echoMode() != QLineEdit::Normal));
    return false;
}

bool KeepWithinCodePage(QPlainTextEdit* edit) {
    const QString text = edit->toPlainText();
    if (!FirstBeyondCodePage(text)) {
        edit->setProperty(kLastGoodText, text);
        edit->setProperty(kLastGoodCursor, edit->textCursor().position());
        return true;
    }
    {
        const QSignalBlocker quiet(edit);
        edit->setPlainText(edit->property(kLastGoodText).toString());
        QTextCursor cursor = edit->textCursor();
        // setPlainText puts the cursor at the start, so it is set again, limited to the length of
        // the restored text because a position past the end is invalid. textCursor returns a copy,
        // which takes effect only through setTextCursor.
        cursor.setPosition(std::min(edit->property(kLastGoodCursor).toInt(),
                                    static_cast<int>(edit->toPlainText().size())));
        edit->setTextCursor(cursor);
    }
    static_cast<void>(RefuseBeyondCodePage(text, edit));
    return false;
}

void KeepEditorWithinCodePage(QWidget* editor) {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // The editor is also the connection's context object, so the connection ends with it and
        // the captured pointer is not used afterwards.
        QObject::connect(line, &QLineEdit::textChanged, line,
                         [line] { static_cast<void>(KeepWithinCodePage(line)); });
    }
}

// "London" starts with "lo" here; the order of the arguments matters, as "lo" does not start with
// "London".
bool StartsWithNoCase(const QString& text, const QString& prefix) {
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace mor::afx
