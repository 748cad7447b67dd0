/*
 * Builds edit controls from Qt widgets, a QPlainTextEdit for ES_MULTILINE and a QLineEdit
 * otherwise, and lets CEdit work on either. MakeEdit creates the widget, turns text changes into
 * EN_UPDATE and EN_CHANGE, and installs a shared EditFilter that reports focus changes and typing
 * past the limit. CEdit's methods find the widget's kind with As when they are called. The limit
 * lives in maxLength for a single line and in the property morAfxLimit for several, a split that
 * LimitText, GetLimitText and the filter must share.
 */
#include "platform/afx/Edit.h"

#include "platform/afx/qt/Controls.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>

using namespace mor::afx;

namespace {

// Typing past an edit's limit tells the parent (EN_MAXTEXT) instead of changing the text.
class EditFilter : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* e) override {
        auto* widget = static_cast<QWidget*>(obj);
        if (e->type() == QEvent::FocusIn) {
            NotifyParent(widget, EN_SETFOCUS);
        } else if (e->type() == QEvent::FocusOut) {
            NotifyParent(widget, EN_KILLFOCUS);
        } else if (e->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(e);
            QString text = ke->text();
            // Keys without text, such as the arrows, and control characters, such as backspace
            // (8), skip the limit check, so a full edit can still be moved through and shortened.
            if (text.isEmpty() || text.at(0).unicode() < 0x20) {
                return false;
            }
            if (auto* line = qobject_cast<QLineEdit*>(widget)) {
                if (line->isReadOnly()) {
                    return false;
                }
                int limit = line->maxLength();
                // Typing replaces the selection, so selected characters do not count: with a limit
                // of 10, ten characters and three of them selected leave 7, and the key goes
                // through.
                if (line->text().size() - line->selectedText().size() >= limit) {
                    NotifyParent(widget, EN_MAXTEXT);
                    // Returning true swallows the key, so the widget does not see it; the other
                    // paths return false and let the event go on.
                    return true;
                }
            } else if (auto* multi = qobject_cast<QPlainTextEdit*>(widget)) {
                QVariant limit = multi->property("morAfxLimit");
                // An edit whose limit was not set has no such property and yields an invalid
                // QVariant; 0 or less also means no limit. The check is made here because
                // QPlainTextEdit has no length limit of its own.
                if (!multi->isReadOnly() && limit.isValid() && limit.toInt() > 0 &&
                    multi->toPlainText().size() - multi->textCursor().selectedText().size() >=
                        limit.toInt()) {
                    NotifyParent(widget, EN_MAXTEXT);
                    return true;
                }
            }
        }
        return false;
    }
};

EditFilter* TheEditFilter() {
    // One filter serves every edit, as it keeps no state; it is not freed, so it outlasts the
    // widgets it watches.
    static EditFilter* filter = new EditFilter;
    return filter;
}

QWidget* MakeEdit(const DialogControl& c, QWidget* parentWidget, CWnd*, CWnd*) {
    QWidget* w = nullptr;
    if (c.style & ES_MULTILINE) {
        auto* e = new QPlainTextEdit(parentWidget);
        e->setPlainText(ToQt(c.text));
        e->setReadOnly(c.style & ES_READONLY);
        // Tab moves on to the next control instead of being typed, so the keyboard can leave the
        // field.
        e->setTabChangesFocus(true);
        // Connected after the initial text is set, so creation sends the parent no change notices.
        // Passing the widget as context ends the connection when it is destroyed.
        QObject::connect(e, &QPlainTextEdit::textChanged, e, [e] {
            // No notice goes out when KeepWithinCodePage returns false. Otherwise EN_UPDATE comes
            // before EN_CHANGE, the order Windows uses.
            if (!KeepWithinCodePage(e)) {
                return;
            }
            NotifyParent(e, EN_UPDATE);
            NotifyParent(e, EN_CHANGE);
        });
        w = e;
    } else {
        auto* e = new QLineEdit(ToQt(c.text), parentWidget);
        e->setReadOnly(c.style & ES_READONLY);
        if (c.style & ES_PASSWORD) {
            e->setEchoMode(QLineEdit::Password);
        }
        if (c.style & ES_CENTER) {
            e->setAlignment(Qt::AlignHCenter);
        } else if (c.style & ES_RIGHT) {
            e->setAlignment(Qt::AlignRight);
        }
        // The original's limit when none is set.
        e->setMaxLength(30000);
        QObject::connect(e, &QLineEdit::textChanged, e, [e] {
            if (!KeepWithinCodePage(e)) {
                return;
            }
            NotifyParent(e, EN_UPDATE);
            NotifyParent(e, EN_CHANGE);
        });
        w = e;
    }
    w->installEventFilter(TheEditFilter());
    return w;
}

} // namespace

// Ties the class name to the functions that make the widget and its CEdit wrapper; both Edit and
// CEdit::Create go through it.
const ControlKind mor::afx::kEditKind{"Edit", &MakeEdit, &MakeWrapper<CEdit>};

DialogControl Edit(UINT id, ControlRect rect, DWORD style) {
    return MakeDialogControl(kEditKind, id, "", rect, style);
}

BOOL CEdit::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID) {
    return CreateOwnedControl(this, kEditKind, "", style, rect, pParent, nID);
}

void CEdit::LimitText(int nMax) {
    if (auto* e = As<QLineEdit>(this)) {
        // Zero or less brings back the default of 30000 for a single line, whereas for several
        // lines it lifts the limit. QLineEdit cuts text that is already longer; a multi-line edit
        // keeps it.
        e->setMaxLength(nMax > 0 ? nMax : 30000);
    } else if (auto* m = As<QPlainTextEdit>(this)) {
        m->setProperty("morAfxLimit", nMax);
    }
}

UINT CEdit::GetLimitText() const {
    if (auto* e = As<QLineEdit>(this)) {
        return static_cast<UINT>(e->maxLength());
    }
    if (auto* m = As<QPlainTextEdit>(this)) {
        // An unset property converts to 0, which here stands for no limit.
        return static_cast<UINT>(m->property("morAfxLimit").toInt());
    }
    return 0;
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL) {
    if (auto* e = As<QLineEdit>(this)) {
        int length = static_cast<int>(e->text().size());
        if (nStartChar < 0) {
            e->deselect();
            return;
        }
        // A negative or too large end means the end of the text, so 0 and -1 select the whole of
        // it.
        int end = (nEndChar < 0 || nEndChar > length) ? length : nEndChar;
        int start = std::min(nStartChar, length);
        // The second argument is a length and may be negative: start 4 and end 1 give -3, a
        // selection running backwards from 4.
        e->setSelection(start, end - start);
    } else if (auto* m = As<QPlainTextEdit>(this)) {
        QTextCursor cursor = m->textCursor();
        int length = static_cast<int>(m->toPlainText().size());
        int end = (nEndChar < 0 || nEndChar > length) ? length : nEndChar;
        // The first call places both anchor and caret; the second moves the caret alone, which
        // makes the selection.
        cursor.setPosition(std::clamp(nStartChar, 0, length));
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        // textCursor() returned a copy, so the change shows when it is put back.
        m->setTextCursor(cursor);
    }
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
    nStartChar = nEndChar = 0;
    if (auto* e = As<QLineEdit>(this)) {
        if (e->hasSelectedText()) {
            nStartChar = e->selectionStart();
            nEndChar = e->selectionEnd();
        } else {
            // Without a selection QLineEdit reports a start of -1, so the caret position is given
            // for both ends.
            nStartChar = nEndChar = e->cursorPosition();
        }
    } else if (auto* m = As<QPlainTextEdit>(this)) {
        nStartChar = m->textCursor().selectionStart();
        nEndChar = m->textCursor().selectionEnd();
    }
}

void CEdit::ReplaceSel(const std::string& text, BOOL) {
    if (auto* e = As<QLineEdit>(this)) {
        e->insert(ToQt(text));
    } else if (auto* m = As<QPlainTextEdit>(this)) {
        // Windows line ends become the single newline that Qt's documents use. With nothing
        // selected, the text is inserted at the caret.
        m->insertPlainText(ToQt(text).replace("\r\n", "\n"));
    }
}

BOOL CEdit::SetReadOnly(BOOL bReadOnly) {
    if (auto* e = As<QLineEdit>(this)) {
        e->setReadOnly(bReadOnly);
    } else if (auto* m = As<QPlainTextEdit>(this)) {
        m->setReadOnly(bReadOnly);
    } else {
        return FALSE;
    }
    return TRUE;
}

void CEdit::SetPasswordChar(char ch) {
    if (auto* e = As<QLineEdit>(this)) {
        // What counts is whether ch is zero; the mask character itself is left to Qt. A multi-line
        // edit is not affected.
        e->setEchoMode(ch ? QLineEdit::Password : QLineEdit::Normal);
    }
}

int CEdit::GetLineCount() const {
    if (auto* m = As<QPlainTextEdit>(this)) {
        // Counts blocks, that is lines ended by a line break, so a long line wrapped on screen
        // counts once and an empty text gives 1.
        return m->blockCount();
    }
    return As<QLineEdit>(this) ? 1 : 0;
}

void CEdit::Clear() {
    if (auto* e = As<QLineEdit>(this)) {
        e->del();
    } else if (auto* m = As<QPlainTextEdit>(this)) {
        m->textCursor().removeSelectedText();
    }
}

void CEdit::SetBkColor(COLORREF colour) {
    auto* widget = As<QWidget>(this);
    if (!widget) {
        return;
    }
    // Changes one role in a copy of the palette and sets it back, so the text and selection
    // colours stay as they were.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, ToQColor(colour));
    widget->setPalette(palette);
}

COLORREF CEdit::GetBkColor() const {
    auto* widget = As<QWidget>(this);
    if (!widget) {
        // White stands in while there is no widget to ask.
        return RGB(255, 255, 255);
    }
    const QColor colour = widget->palette().color(QPalette::Base);
    return RGB(colour.red(), colour.green(), colour.blue());
}
