/*
 * Shows a push button as bitmaps, kept as resource ids and turned into one QIcon for the Qt
 * button. Loading and SetPressed only store their values and then call ShowState, which rebuilds
 * the icon from them. AutoLoad does the whole job for a dialog's button: take it over, read its
 * text as the base name, load the pictures, clear the text and fit the size.
 */
#include "platform/afx/BitmapButton.h"

#include "platform/afx/Resources.h"
#include "platform/afx/qt/Controls.h"

#include <QIcon>
#include <QPixmap>
#include <QPushButton>

using namespace mor::afx;

const ControlKind mor::afx::kBitmapButtonKind{"BitmapButton", &MakePushButtonWidget,
                                              &MakeWrapper<CBitmapButton>};

DialogControl BitmapButton(UINT id, UINT image, ControlRect rect, DWORD style) {
    DialogControl control = MakeDialogControl(kBitmapButtonKind, id, "", rect, style);
    control.image = image;
    return control;
}

BOOL CBitmapButton::LoadBitmaps(UINT nIDUp, UINT nIDDown, UINT nIDFocus, UINT nIDDisabled) {
    m_nUp = nIDUp;
    m_nDown = nIDDown;
    m_nFocus = nIDFocus;
    m_nDisabled = nIDDisabled;
    // Only the up picture decides the result; ShowState copes without the others.
    if (!FindImage(ResourceKind::Bitmap, nIDUp)) {
        return FALSE;
    }
    ShowState();
    return TRUE;
}

BOOL CBitmapButton::LoadBitmaps(const std::string& up, const std::string& down,
                                const std::string& focus, const std::string& disabled) {
    const auto id = [](const std::string& name) {
        // An empty name becomes 0, which ShowState takes as no picture for that state.
        return name.empty() ? 0u : NamedResourceId(name);
    };
    return LoadBitmaps(id(up), id(down), id(focus), id(disabled));
}

BOOL CBitmapButton::AutoLoad(UINT nID, CWnd* pParent) {
    CWnd* button = pParent ? pParent->GetDlgItem(static_cast<int>(nID)) : nullptr;
    // The order protects the takeover: it is tried only once the parent and the button are known
    // to exist.
    if (!button || button == this || !SubclassDlgItem(nID, pParent)) {
        return FALSE;
    }
    // Must be read before the text is cleared below; a button with the text OK loads OKU, OKD, OKF
    // and OKX.
    m_strName = GetWindowText();
    if (!LoadBitmaps(m_strName + "U", m_strName + "D", m_strName + "F", m_strName + "X")) {
        return FALSE;
    }
    // The text only names the pictures.
    if (auto* b = As<QPushButton>(this)) {
        b->setText(QString());
        b->setFlat(true);
    }
    SizeToContent();
    return TRUE;
}

void CBitmapButton::SetPressed(BOOL pressed) {
    m_bPressed = pressed ? TRUE : FALSE;
    ShowState();
}

void CBitmapButton::ShowState() {
    auto* b = As<QPushButton>(this);
    const AfxImage* up = FindImage(ResourceKind::Bitmap, m_nUp);
    if (!b || !up) {
        return;
    }
    const AfxImage* down = m_nDown ? FindImage(ResourceKind::Bitmap, m_nDown) : nullptr;
    const AfxImage* focus = m_nFocus ? FindImage(ResourceKind::Bitmap, m_nFocus) : nullptr;
    const AfxImage* disabled = m_nDisabled ? FindImage(ResourceKind::Bitmap, m_nDisabled) : nullptr;
    // Without a down picture a pressed button keeps the up one.
    const AfxImage* shown = m_bPressed && down ? down : up;
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(shown->image), QIcon::Normal);
    // While pressed, the focus picture gives way, or an active button would look released.
    icon.addPixmap(QPixmap::fromImage((focus && !m_bPressed ? focus : shown)->image),
                   QIcon::Active);
    if (disabled) {
        icon.addPixmap(QPixmap::fromImage(disabled->image), QIcon::Disabled);
    }
    b->setIcon(icon);
    // The up picture sets the size in every state, so the icon area does not change when the
    // button is pressed.
    b->setIconSize(up->image.size());
    b->setDown(m_bPressed != FALSE);
}

void CBitmapButton::SizeToContent() {
    const AfxImage* up = FindImage(ResourceKind::Bitmap, m_nUp);
    if (QWidget* w = WindowWidget(this); w && up) {
        w->resize(up->image.size());
    }
}
