#include "platform/afx/Button.h"

#include "platform/afx/qt/Controls.h"

#include <QCheckBox>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

using namespace mor::afx;

BOOL CButton::Create(const char* caption, DWORD style, const CRect& rect, CWnd* pParent, UINT nID) {
    ControlKind kind = ControlKind::PushButton;
    switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
        kind = ControlKind::CheckBox;
        break;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        kind = ControlKind::RadioButton;
        break;
    case BS_GROUPBOX:
        kind = ControlKind::GroupBox;
        break;
    default:
        break;
    }
    return CreateOwnedControl(this, kind, caption ? caption : "", style, rect, pParent, nID);
}

void CButton::SetCheck(int nCheck) {
    auto* b = As<QAbstractButton>(this);
    if (auto* c = qobject_cast<QCheckBox*>(b); c && c->isTristate()) {
        QSignalBlocker block(c);
        c->setCheckState(nCheck == BST_INDETERMINATE ? Qt::PartiallyChecked
                         : nCheck                    ? Qt::Checked
                                                     : Qt::Unchecked);
        return;
    }
    SetButtonChecked(b, nCheck != 0);
}

int CButton::GetCheck() const {
    auto* b = As<QAbstractButton>(this);
    if (auto* c = qobject_cast<QCheckBox*>(b)) {
        return c->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
               : c->isChecked()                        ? BST_CHECKED
                                                       : BST_UNCHECKED;
    }
    return b && b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::Click() {
    auto* b = As<QAbstractButton>(this);
    if (b && b->isEnabled()) {
        // A radio button of a group is checked by a click, never cleared.
        if (qobject_cast<QRadioButton*>(b) && b->isChecked()) {
            emit b->clicked(true);
            return;
        }
        b->click();
    }
}

HBITMAP CButton::SetBitmap(HBITMAP hBitmap) {
    auto* b = As<QAbstractButton>(this);
    if (b && hBitmap) {
        b->setIcon(QPixmap::fromImage(hBitmap->image));
        b->setIconSize(hBitmap->image.size());
    }
    return nullptr;
}

UINT CButton::GetButtonStyle() const {
    return Impl().m_style & 0xFF;
}

void CButton::SetButtonStyle(UINT nStyle, BOOL) {
    Impl().m_style = (Impl().m_style & ~0xFFu) | (nStyle & 0xFF);
    if (auto* b = As<QPushButton>(this)) {
        b->setDefault((nStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    }
}
