/*
 * Finds a top-level window by exact title among Qt's widgets, skipping those no CWnd is attached
 * to.
 */
#include "platform/afx/WindowRows.h"

#include "platform/afx/qt/AfxQt.h"

#include <QApplication>

CWnd* AfxFindTopLevelWindow(const std::string& title) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        CWnd* wnd = mor::afx::WndFromWidget(w);
        if (wnd && wnd->GetWindowText() == title) {
            return wnd;
        }
    }
    return nullptr;
}
