#include "platform/afx/Static.h"

#include "platform/afx/qt/Controls.h"

#include <QLabel>
#include <QPixmap>

using namespace mor::afx;

BOOL CStatic::Create(const char* text, DWORD style, const CRect& rect, CWnd* pParent, UINT nID) {
    return CreateOwnedControl(this, ControlKind::Static, text ? text : "", style, rect, pParent,
                              nID);
}

HBITMAP CStatic::SetBitmap(HBITMAP hBitmap) {
    if (auto* l = As<QLabel>(this); l && hBitmap) {
        l->setPixmap(QPixmap::fromImage(hBitmap->image));
    }
    return nullptr;
}

HICON CStatic::SetIcon(HICON hIcon) {
    return SetBitmap(hIcon);
}
