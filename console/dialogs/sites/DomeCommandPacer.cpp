/*
 * Plays programming steps in order without blocking the GUI thread. Run appends steps to a deque
 * and enters Continue, which works through them until one asks for a wait while others follow; it
 * then sets the owner's timer and returns, and OnTimer takes the loop up again. m_waiting covers
 * that gap, m_running the whole sequence.
 */
#include "console/dialogs/sites/DomeCommandPacer.h"

#include "console/devices/SendQueue.h"
#include "platform/afx/Wnd.h"

using mor::devices::DomeProgramTemplate;

DomeCommandPacer::DomeCommandPacer(CWnd& owner, UINT_PTR timerId, mor::devices::SendQueue& queue,
                                   std::function<void(bool running)> onRunning)
    : m_owner(owner), m_timerId(timerId), m_queue(queue), m_onRunning(std::move(onRunning)) {}

void DomeCommandPacer::SetAddress(int number) {
    m_address = number;
}

std::string DomeCommandPacer::ProgramCommand(const std::string& parameter) const {
    auto command = mor::devices::SetCommandAddress(m_address, DomeProgramTemplate);
    // A number the template cannot take, or a parameter not exactly two characters long, gives an
    // empty string.
    if (!command || parameter.size() != 2) {
        return {};
    }
    std::string text = command.value().ToString();
    text.replace(4, 2, parameter);
    return text;
}

void DomeCommandPacer::Run(std::vector<Step> steps) {
    for (Step& step : steps) {
        m_steps.push_back(std::move(step));
    }
    if (!m_running && !m_steps.empty()) {
        m_running = true;
        if (m_onRunning) {
            m_onRunning(true);
        }
    }
    if (!m_waiting) {
        Continue();
    }
}

void DomeCommandPacer::OnTimer() {
    m_owner.KillTimer(m_timerId);
    m_waiting = false;
    Continue();
}

void DomeCommandPacer::Continue() {
    while (!m_steps.empty()) {
        Step step = std::move(m_steps.front());
        // The step leaves the deque before its action runs, so an action that calls Run does not
        // meet itself again.
        m_steps.pop_front();
        if (step.action) {
            step.action();
        } else {
            m_queue.QueueSerialCommand(step.command.empty() ? ProgramCommand(step.parameter)
                                                            : step.command);
        }
        // The last step's wait is not timed: nothing follows it, and the owner is told of the end
        // at once.
        if (step.wait && !m_steps.empty()) {
            m_waiting = true;
            m_owner.SetTimer(m_timerId, kStepMs);
            return;
        }
    }
    if (m_running) {
        m_running = false;
        if (m_onRunning) {
            m_onRunning(false);
        }
    }
}
