#include "platform/afx/Cursor.h"

#include "platform/afx/qt/AfxQt.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>

namespace {

HCURSOR g_current = nullptr;

QCursor ToQCursor(HCURSOR cursor) {
    switch (cursor->standardCursor) {
    case 0:
        break;
    case IDC_IBEAM:
        return QCursor(Qt::IBeamCursor);
    case IDC_WAIT:
        return QCursor(Qt::WaitCursor);
    case IDC_CROSS:
        return QCursor(Qt::CrossCursor);
    case IDC_SIZEALL:
        return QCursor(Qt::SizeAllCursor);
    case IDC_HAND:
        return QCursor(Qt::PointingHandCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
    if (cursor->image.isNull()) {
        return QCursor(Qt::ArrowCursor);
    }
    // The hot spot is the picture's centre: our drag pictures are drawn around the point.
    return QCursor(QPixmap::fromImage(cursor->image));
}

} // namespace

HCURSOR SetCursor(HCURSOR cursor) {
    MOR_CHECK_GUI_THREAD(return g_current);
    HCURSOR previous = g_current;
    if (cursor == g_current) {
        return previous;
    }
    if (!cursor) {
        QGuiApplication::restoreOverrideCursor();
    } else if (!g_current) {
        QGuiApplication::setOverrideCursor(ToQCursor(cursor));
    } else {
        QGuiApplication::changeOverrideCursor(ToQCursor(cursor));
    }
    g_current = cursor;
    return previous;
}

HCURSOR GetCursor() {
    return g_current;
}

BOOL SetCursorPos(int x, int y) {
    MOR_CHECK_GUI_THREAD(return FALSE);
    QCursor::setPos(x, y);
    return TRUE;
}
