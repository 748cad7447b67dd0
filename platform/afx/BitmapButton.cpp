#include "platform/afx/BitmapButton.h"

#include "platform/afx/Resources.h"
#include "platform/afx/qt/Controls.h"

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

BOOL CBitmapButton::LoadBitmaps(UINT nIDUp, UINT, UINT, UINT) {
    m_nUp = nIDUp;
    const AfxImage* up = FindImage(ResourceKind::Bitmap, nIDUp);
    if (!up) {
        return FALSE;
    }
    if (auto* b = As<QPushButton>(this)) {
        b->setIcon(QPixmap::fromImage(up->image));
        b->setIconSize(up->image.size());
    }
    return TRUE;
}

void CBitmapButton::SizeToContent() {
    const AfxImage* up = FindImage(ResourceKind::Bitmap, m_nUp);
    if (QWidget* w = WindowWidget(this); w && up) {
        w->resize(up->image.size());
    }
}
