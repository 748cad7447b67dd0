/*
 * Builds the four button kinds as Qt widgets and gives CButton its check, click, picture and style
 * operations on them. PushButton, Check, Radio and Group describe a control by a ControlKind,
 * which names the function that makes the widget; CButton::Create chooses among the same kinds
 * from the style bits, so both ways end in the same makers. The makers of push buttons, check
 * boxes and radio buttons connect Qt's clicked signal to NotifyParent, which is how the parent
 * gets BN_CLICKED. The CButton methods look the widget up again on each call.
 */
#include "platform/afx/Button.h"

#include "platform/afx/Resources.h"
#include "platform/afx/qt/Controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

using namespace mor::afx;

// The button kinds: push buttons, check boxes, radio buttons and group boxes share CButton.

QWidget* mor::afx::MakePushButtonWidget(const DialogControl& c, QWidget* parentWidget, CWnd*,
                                        CWnd*) {
    auto* b = new QPushButton(ToQt(c.text), parentWidget);
    // In a QDialog Qt makes push buttons auto-default, and the default then follows the focus from
    // button to button. Here the style alone names the default button.
    b->setAutoDefault(false);
    b->setDefault((c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    if (c.image) {
        if (const AfxImage* picture = FindImage(ResourceKind::Bitmap, c.image)) {
            b->setIcon(QPixmap::fromImage(picture->image));
            // Without a size of its own the icon would be held to the style's icon size, and a
            // larger picture would be shrunk.
            b->setIconSize(picture->image.size());
        }
    }
    QObject::connect(b, &QAbstractButton::clicked, b, [b] { NotifyParent(b, BN_CLICKED); });
    return b;
}

namespace {

QWidget* MakeCheckBox(const DialogControl& c, QWidget* parentWidget, CWnd*, CWnd*) {
    QAbstractButton* b = nullptr;
    // A push-like check box is a checkable QPushButton, so SetCheck and GetCheck, which look for a
    // QCheckBox first, take their two-state path for it.
    if (c.style & BS_PUSHLIKE) {
        b = new QPushButton(ToQt(c.text), parentWidget);
        b->setCheckable(true);
    } else {
        auto* box = new QCheckBox(ToQt(c.text), parentWidget);
        box->setTristate((c.style & BS_TYPEMASK) == BS_3STATE ||
                         (c.style & BS_TYPEMASK) == BS_AUTO3STATE);
        b = box;
    }
    QObject::connect(b, &QAbstractButton::clicked, b, [b] { NotifyParent(b, BN_CLICKED); });
    return b;
}

QButtonGroup* GroupOf(CWnd* parent, CWnd* previous, DWORD style) {
    // A group runs from a control with WS_GROUP to the next one; radio buttons in it exclude
    // each other.
    QAbstractButton* before = As<QAbstractButton>(previous);
    // The order of creation decides the groups: radio buttons A (with WS_GROUP), B and C share one
    // group, and D with WS_GROUP starts the next. A previous control that is no button, or is in
    // no group, also leads to a new group.
    if (!(style & WS_GROUP) && before && before->group()) {
        return before->group();
    }
    // The client widget owns the group and deletes it with itself, so no one else has to.
    auto* group = new QButtonGroup(ClientWidget(parent));
    group->setExclusive(true);
    return group;
}

QWidget* MakeRadioButton(const DialogControl& c, QWidget* parentWidget, CWnd* parent,
                         CWnd* previous) {
    auto* r = new QRadioButton(ToQt(c.text), parentWidget);
    // Exclusion comes from the button group alone. Qt's own would span the radio buttons of one
    // parent widget, across the limits WS_GROUP sets.
    r->setAutoExclusive(false);
    GroupOf(parent, previous, c.style)->addButton(r);
    QObject::connect(r, &QAbstractButton::clicked, r, [r] { NotifyParent(r, BN_CLICKED); });
    return r;
}

// A group box as the desktop the system was written for draws one: the frame's top line runs
// through the middle of the caption's line, broken behind the caption, so the first row of the
// box's controls stands clear of it below the caption band.
class AfxGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int band = fontMetrics().height();
        QRect caption;
        const QString text = title();
        if (!text.isEmpty()) {
            // The caption as shown: a "&" marks the mnemonic and is not drawn.
            const int wide = fontMetrics().size(Qt::TextShowMnemonic, text).width();
            // With a text 40 pixels wide the gap runs 44 pixels from x = 6, and the text is drawn
            // from x = 8, which leaves 2 pixels clear on either side.
            caption = QRect(kCaptionInset, 0, wide + 2 * kCaptionGap, band);
        }
        // An etched line: a shadow line with a light one beside it. The style's own group box
        // frame starts below a caption drawn above it, so it is not used.
        const QRect frame = rect().adjusted(0, band / 2, -1, -1);
        painter.save();
        // The gap is cut out of the clip region instead of being painted over, so the background
        // behind the box stays as it is.
        painter.setClipRegion(QRegion(rect()).subtracted(QRegion(caption)));
        painter.setPen(palette().color(QPalette::Mid));
        // A one-pixel pen makes drawRect cover one pixel more than the rectangle's width and
        // height. In a box 100 pixels wide the dark outline runs from x = 0 to 98 and the light
        // one from 1 to 99, so the pair just fits the widget.
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
        painter.setPen(palette().color(QPalette::Light));
        painter.drawRect(frame.adjusted(1, 1, 0, 0));
        // The clip must be lifted before the caption is drawn, since the caption lies in the very
        // area it leaves out.
        painter.restore();
        if (!caption.isEmpty()) {
            style()->drawItemText(&painter, caption.adjusted(kCaptionGap, 0, 0, 0),
                                  Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                                  palette(), isEnabled(), text, QPalette::WindowText);
        }
    }

private:
    static constexpr int kCaptionInset = 6;
    static constexpr int kCaptionGap = 2;
};

QWidget* MakeGroupBox(const DialogControl& c, QWidget* parentWidget, CWnd*, CWnd*) {
    auto* g = new AfxGroupBox(ToQt(c.text), parentWidget);
    g->setFocusPolicy(Qt::NoFocus);
    return g;
}

} // namespace

const ControlKind mor::afx::kPushButtonKind{"PushButton", &MakePushButtonWidget,
                                            &MakeWrapper<CButton>};
const ControlKind mor::afx::kCheckBoxKind{"CheckBox", &MakeCheckBox, &MakeWrapper<CButton>};
const ControlKind mor::afx::kRadioButtonKind{"RadioButton", &MakeRadioButton,
                                             &MakeWrapper<CButton>};
const ControlKind mor::afx::kGroupBoxKind{"GroupBox", &MakeGroupBox, &MakeWrapper<CButton>};

DialogControl PushButton(UINT id, const std::string& text, ControlRect rect, DWORD style) {
    return MakeDialogControl(kPushButtonKind, id, text, rect, style);
}

DialogControl Check(UINT id, const std::string& text, ControlRect rect, DWORD style) {
    return MakeDialogControl(kCheckBoxKind, id, text, rect, style);
}

DialogControl Radio(UINT id, const std::string& text, ControlRect rect, DWORD style) {
    return MakeDialogControl(kRadioButtonKind, id, text, rect, style);
}

DialogControl Group(UINT id, const std::string& text, ControlRect rect, DWORD style) {
    return MakeDialogControl(kGroupBoxKind, id, text, rect, style);
}

// The type is one number under BS_TYPEMASK, not a set of flags, so it is compared whole. Types not
// listed, BS_DEFPUSHBUTTON among them, become push buttons, and a null caption becomes an empty
// one.
BOOL CButton::Create(const char* caption, DWORD style, const CRect& rect, CWnd* pParent, UINT nID) {
    const ControlKind* kind = &kPushButtonKind;
    switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
        kind = &kCheckBoxKind;
        break;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        kind = &kRadioButtonKind;
        break;
    case BS_GROUPBOX:
        kind = &kGroupBoxKind;
        break;
    default:
        break;
    }
    return CreateOwnedControl(this, *kind, caption ? caption : "", style, rect, pParent, nID);
}

void CButton::SetCheck(int nCheck) {
    auto* b = As<QAbstractButton>(this);
    // Only a tristate QCheckBox has a middle state. For other buttons any value but 0 means
    // checked, BST_INDETERMINATE included.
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
        // The middle state is asked for first because Qt's isChecked is also true for a partially
        // checked box.
        return c->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
               : c->isChecked()                        ? BST_CHECKED
                                                       : BST_UNCHECKED;
    }
    return b && b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::Click() {
    auto* b = As<QAbstractButton>(this);
    // A disabled button ignores the call, as it would ignore the mouse.
    if (b && b->isEnabled()) {
        // A radio button of a group is checked by a click, never cleared.
        if (qobject_cast<QRadioButton*>(b) && b->isChecked()) {
            // Emitting the signal directly leaves the check mark alone and still sends BN_CLICKED
            // through the connection made in MakeRadioButton.
            emit b->clicked(true);
            return;
        }
        b->click();
    }
}

// The pixels are copied into the icon, so the button does not hold on to hBitmap. A null hBitmap
// leaves the picture shown as it was, and the result is null in either case.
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
    // Only the low byte, which holds the button type, is replaced; the window style bits above it,
    // such as WS_GROUP, stay. The widget itself is not rebuilt.
    Impl().m_style = (Impl().m_style & ~0xFFu) | (nStyle & 0xFF);
    if (auto* b = As<QPushButton>(this)) {
        b->setDefault((nStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    }
}
