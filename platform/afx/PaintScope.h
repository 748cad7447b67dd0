#pragma once
// A paint runs while the toolkit holds a painter on the window's surface. A modal run started
// inside it (a message box, a dialog, a pop-up menu) paints and flushes other windows meanwhile
// and leaves that painter on a surface already given back, which brings the program down. So
// no modal run starts inside a paint: what a paint finds is told after it (CallAfterPaint).
// One asked for all the same is a broken rule of ours: a failed check, and a box that only
// tells something is shown after the paint instead; anything that asks is answered as closed.

#include <functional>
#include <string>

namespace mor::afx {

class PaintScope {
public:
    PaintScope();
    ~PaintScope();
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

    // Whether a paint runs now on this thread.
    static bool Active();
};

// Runs `call` from the event loop once the paint (or the message) being handled now has
// returned.
void CallAfterPaint(std::function<void()> call);

// Reports a modal run asked for inside a paint: a failed check at `file` and `line`, and the
// hook with `what` (which run, which text).
void ReportModalInPaint(const std::string& what, const char* file, int line);

// Called for each modal run asked for inside a paint; the tests make it a failure. Returns the
// previous one.
using ModalInPaintHook = std::function<void(const std::string& what)>;
ModalInPaintHook SetModalInPaintHook(ModalInPaintHook hook);

} // namespace mor::afx

// Where a modal run would start: inside a paint it is reported and `action` recovers (returns
// the answer of a run that was closed, or has the run done after the paint).
#define MOR_CHECK_NO_MODAL_IN_PAINT(what, action)                                                  \
    do {                                                                                           \
        if (::mor::afx::PaintScope::Active()) {                                                    \
            ::mor::afx::ReportModalInPaint((what), __FILE__, __LINE__);                            \
            action;                                                                                \
        }                                                                                          \
    } while (0)
