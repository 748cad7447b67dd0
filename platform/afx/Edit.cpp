#include "platform/afx/Edit.h"

#include "platform/afx/qt/Controls.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>

using namespace mor::afx;

BOOL CEdit::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID) {
    return CreateOwnedControl(this, ControlKind::Edit, "", style, rect, pParent, nID);
}

void CEdit::LimitText(int nMax) {
    if (auto* e = As<QLineEdit>(this)) {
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
        int end = (nEndChar < 0 || nEndChar > length) ? length : nEndChar;
        int start = std::min(nStartChar, length);
        e->setSelection(start, end - start);
    } else if (auto* m = As<QPlainTextEdit>(this)) {
        QTextCursor cursor = m->textCursor();
        int length = static_cast<int>(m->toPlainText().size());
        int end = (nEndChar < 0 || nEndChar > length) ? length : nEndChar;
        cursor.setPosition(std::clamp(nStartChar, 0, length));
        cursor.setPosition(end, QTextCursor::KeepAnchor);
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
        e->setEchoMode(ch ? QLineEdit::Password : QLineEdit::Normal);
    }
}

int CEdit::GetLineCount() const {
    if (auto* m = As<QPlainTextEdit>(this)) {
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
