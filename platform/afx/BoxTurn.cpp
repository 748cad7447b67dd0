/*
 * Makes boxes take turns, so that a new one waits while another stands or a menu is open. A
 * StandingBox marks a box as standing until End or its destructor; that then wakes the callers
 * blocked in WaitForBoxTurn and schedules Drain, which shows the queue of WhenBoxMayShow one by
 * one. All of them share one Turns object without a lock, so they belong on the GUI thread.
 */
#include "platform/afx/BoxTurn.h"

#include "platform/afx/qt/AfxQt.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <vector>

namespace mor::afx {
namespace {

// The box pointer serves as the key for removal; the QPointer turns null if the widget is
// destroyed first.
struct Standing {
    const StandingBox* box;
    QPointer<QWidget> window;
};

struct Turns {
    std::vector<Standing> standing;
    std::deque<std::function<void()>> waiting;
    std::vector<QEventLoop*> waiters;
    bool drainScheduled = false;
};

Turns& TheTurns() {
    static Turns turns;
    return turns;
}

void ScheduleDrain();

// Shows the first box waiting for its turn, when its turn has come; the next one follows once
// that one is answered (or at once, when it did not stand).
void Drain() {
    Turns& turns = TheTurns();
    // Cleared before show() runs, so that a box ending meanwhile can schedule the next pass.
    turns.drainScheduled = false;
    if (turns.waiting.empty() || !BoxMayShow()) {
        return;
    }
    std::function<void()> show = std::move(turns.waiting.front());
    // Taken off before the call, because show() may run an event loop that enters Drain again.
    turns.waiting.pop_front();
    show();
    ScheduleDrain();
}

void ScheduleDrain() {
    Turns& turns = TheTurns();
    if (turns.drainScheduled || turns.waiting.empty() || !BoxMayShow() || !qApp) {
        return;
    }
    turns.drainScheduled = true;
    // Queued, so the next box opens from the event loop and not inside the destructor of the last.
    QMetaObject::invokeMethod(qApp, &Drain, Qt::QueuedConnection);
}

void RaiseStanding() {
    const Turns& turns = TheTurns();
    if (turns.standing.empty() || !turns.standing.back().window) {
        return;
    }
    QWidget* window = turns.standing.back().window;
    RaiseWidget(window);
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        window->activateWindow();
    }
}

} // namespace

bool BoxStands() {
    return !TheTurns().standing.empty();
}

bool BoxMayShow() {
    return !BoxStands() && !ModalRun::MenuOpen();
}

void WhenBoxMayShow(std::function<void()> show) {
    Turns& turns = TheTurns();
    // A newcomer goes behind boxes already waiting, even if it could show now.
    if (turns.waiting.empty() && BoxMayShow()) {
        show();
        return;
    }
    turns.waiting.push_back(std::move(show));
    ScheduleDrain();
}

void WaitForBoxTurn() {
    // Checked again after each wake, since another waiter may have put up its box first.
    while (BoxStands() && ModalRun::MayStart()) {
        RaiseStanding();
        QEventLoop loop;
        TheTurns().waiters.push_back(&loop);
        {
            const ModalRun run(nullptr, [&loop] { loop.exit(0); });
            loop.exec(QEventLoop::DialogExec);
        }
        // The loop is a local object, so its pointer must leave the list before it dies.
        std::erase(TheTurns().waiters, &loop);
    }
}

void NoteTurnMayHaveCome() {
    Turns& turns = TheTurns();
    if (turns.standing.empty()) {
        for (QEventLoop* waiter : turns.waiters) {
            waiter->exit(0);
        }
    }
    ScheduleDrain();
}

StandingBox::StandingBox(QWidget* box) {
    TheTurns().standing.push_back({this, box});
}

StandingBox::~StandingBox() {
    End();
}

void StandingBox::End() {
    // The destructor calls End again after an early End.
    if (m_ended) {
        return;
    }
    m_ended = true;
    // Searches by identity, as boxes need not end in the order they opened.
    std::erase_if(TheTurns().standing, [this](const Standing& s) { return s.box == this; });
    NoteTurnMayHaveCome();
}

// Members are destroyed in reverse, so the box stops standing before its modal run ends.
struct NoticeRun::Impl {
    ModalRun run;
    StandingBox standing;

    Impl(CWnd* notice, std::function<void()> cancel)
        : run(nullptr, std::move(cancel)), standing(notice ? WindowWidget(notice) : nullptr) {}
};

NoticeRun::NoticeRun(CWnd* notice, std::function<void()> cancel)
    : m_impl(std::make_unique<Impl>(notice, std::move(cancel))) {}

NoticeRun::~NoticeRun() = default;

} // namespace mor::afx
