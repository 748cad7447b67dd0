/*
 * Tracks whether the current thread is painting and puts off work that must not run meanwhile.
 * Each PaintScope raises a per-thread depth for its lifetime; CallAfterPaint and the modal check
 * read it through Active.
 */
#include "platform/afx/PaintScope.h"

#include "platform/base/Check.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>

namespace mor::afx {
namespace {

// A depth, not a flag: when a nested paint ends, 2 drops to 1 and the outer paint still counts as
// active.
thread_local int t_paintDepth = 0;

ModalInPaintHook& Hook() {
    static ModalInPaintHook hook;
    return hook;
}

} // namespace

PaintScope::PaintScope() {
    ++t_paintDepth;
}

PaintScope::~PaintScope() {
    --t_paintDepth;
}

bool PaintScope::Active() {
    return t_paintDepth > 0;
}

void CallAfterPaint(std::function<void()> call) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !call) {
        return;
    }
    // Queued, so the call runs later on the application object's thread, even when asked for from
    // that same thread.
    QMetaObject::invokeMethod(
        app,
        [call = std::move(call)]() mutable {
            // Posted events may be delivered by a pump inside another paint: wait for its end.
            if (PaintScope::Active()) {
                CallAfterPaint(std::move(call));
                return;
            }
            call();
        },
        Qt::QueuedConnection);
}

void ReportModalInPaint(const std::string& what, const char* file, int line) {
    ReportFailedCheck("no modal run inside a paint: " + what, file, line);
    if (Hook()) {
        Hook()(what);
    }
}

ModalInPaintHook SetModalInPaintHook(ModalInPaintHook hook) {
    // After the swap the parameter holds the previous hook, which is what gets returned.
    std::swap(Hook(), hook);
    return hook;
}

} // namespace mor::afx
