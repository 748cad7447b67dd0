// Window handles: ids that any thread may hold. Posting looks the id up under a lock, so a
// message to a window that is gone is refused instead of reaching freed memory.

#include "platform/afx/qt/AfxQt.h"

#include "platform/afx/qt/MessageEvent.h"

#include <QCoreApplication>

#include <mutex>
#include <unordered_map>

namespace mor::afx {
namespace {

std::mutex g_lock;
std::unordered_map<uintptr_t, QWidget*> g_handles;
uintptr_t g_nextHandle = 0x10;

} // namespace

uintptr_t RegisterHandle(QWidget* widget) {
    std::lock_guard<std::mutex> lock(g_lock);
    uintptr_t id = g_nextHandle;
    g_nextHandle += 4;
    g_handles[id] = widget;
    return id;
}

void UnregisterHandle(uintptr_t id) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_handles.erase(id);
}

QWidget* WidgetFromHandle(HWND hWnd) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_handles.find(reinterpret_cast<uintptr_t>(hWnd));
    return it == g_handles.end() ? nullptr : it->second;
}

bool PostToHandle(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_handles.find(reinterpret_cast<uintptr_t>(hWnd));
    if (it == g_handles.end()) {
        return false;
    }
    // Under the lock: the GUI thread cannot delete the widget before the event is queued, and
    // deleting it later drops the queued event with it.
    QCoreApplication::postEvent(it->second, new MessageEvent(message, wParam, lParam));
    return true;
}

} // namespace mor::afx
