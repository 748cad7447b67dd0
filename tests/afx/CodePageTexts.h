#pragma once
// The texts every text control is tried with: the characters of code page 1252 that Latin-1
// lacks, the two unassigned bytes a site file from the field may hold, and characters beyond
// 1252, which are refused by name. Shared by the framework's and the console's dialog tests.

#include "afx/AfxTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QTest>
#include <QTextCursor>
#include <QWidget>

#include <string>
#include <vector>

namespace mor::afx::test {

// How a text reaches the control: typed key by key, or pasted whole. No key gives a C1 control
// (an edit drops such a key's text), so the unassigned bytes come in pasted, as they would
// from another program.
enum class Entry { None = 0, Typed, Pasted };

struct CodePageText {
    const char* name;
    const char* utf8;
    Entry entry;
    // The control's text read back as the system's bytes; null when the text is refused.
    const char* bytes;
    // The refused character as the message names it, e.g. "\"Ω\" (U+03A9)".
    const char* named;
};

inline const std::vector<CodePageText>& CodePageTexts() {
    // The characters as the source file holds them (UTF-8), the bytes as 1252 holds them.
    static const std::vector<CodePageText> texts = {
        {"Cafe with an acute e", "Café", Entry::Typed, "Caf\xE9", nullptr},
        {"Renee with an acute e", "Renée", Entry::Typed,
         "Ren\xE9"
         "e",
         nullptr},
        {"the euro sign", "€5", Entry::Typed,
         "\x80"
         "5",
         nullptr},
        {"the right single quote", "’", Entry::Typed, "\x92", nullptr},
        {"the double quotes", "“ ”", Entry::Typed, "\x93 \x94", nullptr},
        {"the en dash", "–", Entry::Typed, "\x96", nullptr},
        {"the em dash", "—", Entry::Typed, "\x97", nullptr},
        {"the unassigned byte 81", "\xC2\x81" /* U+0081 */, Entry::Pasted, "\x81", nullptr},
        {"the unassigned byte 9D", "\xC2\x9D" /* U+009D */, Entry::Pasted, "\x9D", nullptr},
        {"an omega is refused", "Ω", Entry::Typed, nullptr, "\"Ω\" (U+03A9)"},
        {"a Chinese character is refused", "東", Entry::Typed, nullptr, "\"東\" (U+6771)"},
    };
    return texts;
}

// The message that refuses a character the system's text cannot hold (UTF-8).
inline std::string CodePageRefusal(const std::string& named) {
    return "The character " + named +
           " cannot be stored: only Western European (Windows-1252) characters can.";
}

// The widget keys go to: a combo box's line edit, else the widget itself.
inline QWidget* KeyTarget(QWidget* widget) {
    auto* combo = qobject_cast<QComboBox*>(widget);
    return combo && combo->lineEdit() ? combo->lineEdit() : widget;
}

// Types `text` key by key: each key press carries its character, as an input method gives it.
inline void TypeKeys(QWidget* widget, const QString& text) {
    QWidget* target = KeyTarget(widget);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() ? 2 : 1;
        const QString key = text.mid(i, length);
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key(key.toUpper().toUcs4().value(0)), key,
                            Qt::NoModifier);
        // What the key left to the event loop (a refusal's message) comes before the next.
        Pump();
        i += length - 1;
    }
}

// Pastes `text` where the cursor stands, as Ctrl+V would.
inline void PasteText(QWidget* widget, const QString& text) {
    QWidget* target = KeyTarget(widget);
    if (auto* line = qobject_cast<QLineEdit*>(target)) {
        line->insert(text);
    } else if (auto* lines = qobject_cast<QPlainTextEdit*>(target)) {
        lines->insertPlainText(text);
    }
    Pump();
}

// Enters the text behind what the control holds.
inline void Enter(QWidget* widget, const CodePageText& text) {
    QWidget* target = KeyTarget(widget);
    if (auto* line = qobject_cast<QLineEdit*>(target)) {
        line->end(false);
    } else if (auto* lines = qobject_cast<QPlainTextEdit*>(target)) {
        lines->moveCursor(QTextCursor::End);
    }
    const QString characters = QString::fromUtf8(text.utf8);
    if (text.entry == Entry::Pasted) {
        PasteText(widget, characters);
    } else {
        TypeKeys(widget, characters);
    }
}

} // namespace mor::afx::test
