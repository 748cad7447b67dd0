#pragma once
// One box at a time. A box (a message box, or a notice that stands without a loop of its own)
// is a modal run while it stands: the application's idle pass waits, so nothing the idle pass
// raises comes over it. A box asked for from elsewhere (a posted message, a timer, a window the
// notice leaves working) takes its turn: one that only informs is shown once the boxes standing
// are answered and no menu is open, one that asks waits for the answer of those standing first.

#include <functional>
#include <memory>

class CWnd;

namespace mor::afx {

// Whether a box stands now (shown, not yet answered).
bool BoxStands();
// Whether a box may come up now: none stands and no menu is open.
bool BoxMayShow();
// Runs `show` now when a box may come up, else once one may, in the order asked.
void WhenBoxMayShow(std::function<void()> show);
// Returns once no box stands (the box standing comes to the front meanwhile, so the operator
// sees what to answer first), or at once when the program is closing.
void WaitForBoxTurn();
// A modal run has ended: what waits for its turn may come now.
void NoteTurnMayHaveCome();

// A notice: a window of its own that stands as a box without running a loop, beside the
// program's windows. From construction to destruction it is the box standing and a modal run;
// a quit or a close of the main window calls `cancel`, which ends the notice.
class NoticeRun {
public:
    NoticeRun(CWnd* notice, std::function<void()> cancel);
    ~NoticeRun();
    NoticeRun(const NoticeRun&) = delete;
    NoticeRun& operator=(const NoticeRun&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace mor::afx
