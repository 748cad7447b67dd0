/*
 * Sets the pointer's shape through Qt's override cursor and bounds the moves the program makes.
 * Two globals hold the state: the cursor last set and an optional clip rectangle, which
 * SetCursorPos obeys and ClipCursor replaces or drops.
 */
#include "platform/afx/Cursor.h"

#include "platform/afx/qt/AfxQt.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

HCURSOR g_current = nullptr;
std::optional<CRect> g_clip;

// Needs a non-null cursor. A standardCursor of 0 means a picture, and a null picture falls back to
// the arrow.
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
    // Qt stacks override cursors. Pushing only when none is set, and otherwise changing the top
    // one, keeps a single entry, so one restore gives the windows their shapes back.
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
    // With a clip from 0 to 100, x = 150 becomes 99. The inner max keeps the upper bound from
    // falling below the lower one when the rectangle is empty, as std::clamp requires.
    if (g_clip) {
        // As on Windows, the right and bottom edges lie outside the rectangle.
        x = std::clamp(x, g_clip->left, std::max(g_clip->left, g_clip->right - 1));
        y = std::clamp(y, g_clip->top, std::max(g_clip->top, g_clip->bottom - 1));
    }
    QCursor::setPos(x, y);
    return TRUE;
}

BOOL GetCursorPos(CPoint* point) {
    MOR_CHECK_GUI_THREAD(return FALSE);
    if (!point) {
        return FALSE;
    }
    const QPoint at = QCursor::pos();
    *point = CPoint(at.x(), at.y());
    return TRUE;
}

BOOL ClipCursor(const CRect* rect) {
    MOR_CHECK_GUI_THREAD(return FALSE);
    if (rect) {
        CRect clip = *rect;
        clip.NormalizeRect();
        g_clip = clip;
    } else {
        g_clip.reset();
    }
    return TRUE;
}

BOOL GetClipCursor(CRect* rect) {
    // A null rect is allowed: the result then just tells whether a clip is set.
    if (!g_clip) {
        return FALSE;
    }
    if (rect) {
        *rect = *g_clip;
    }
    return TRUE;
}
