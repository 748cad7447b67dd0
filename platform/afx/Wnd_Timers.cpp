// Timers by id: OnTimer(id) runs on the GUI thread.

#include "platform/afx/Wnd.h"

#include "platform/afx/qt/AfxQt.h"
#include "platform/base/Check.h"

using namespace mor::afx;

// Starts and stops Qt timers under the window's own ids, keeping two maps in step so that either
// id leads to the other.
UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapseMs, void*) {
    MOR_CHECK_GUI_THREAD(return 0);
    WndImpl& im = *m_pImpl;
    QWidget* target = im.m_client ? im.m_client.data() : im.m_window.data();
    MOR_CHECK(target, return 0);
    // Setting an id again replaces its timer; otherwise the old one would run on with no id to
    // stop it by.
    KillTimer(nIDEvent);
    int qtId = target->startTimer(static_cast<int>(nElapseMs), Qt::PreciseTimer);
    if (qtId == 0) {
        return 0;
    }
    im.m_timersById[nIDEvent] = qtId;
    im.m_timersByQt[qtId] = nIDEvent;
    return nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    MOR_CHECK_GUI_THREAD(return FALSE);
    WndImpl& im = *m_pImpl;
    auto it = im.m_timersById.find(nIDEvent);
    if (it == im.m_timersById.end()) {
        return FALSE;
    }
    QWidget* target = im.m_client ? im.m_client.data() : im.m_window.data();
    if (target) {
        target->killTimer(it->second);
    }
    // Must precede the next erase, which invalidates the iterator.
    im.m_timersByQt.erase(it->second);
    im.m_timersById.erase(it);
    return TRUE;
}
