#pragma once
// Sends a dome programming sequence with the console running: each step queues its command
// (or runs its action) and, when the dome needs time, the next step comes from a 250 ms timer
// of the owning window instead of a wait that would freeze the GUI thread and leave alarms
// unseen. While a sequence runs the owner is told so that it can keep its buttons disabled.

#include "console/devices/SerialCommand.h"
#include "platform/afx/AfxTypes.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

class CWnd;

namespace mor::devices {
class SendQueue;
} // namespace mor::devices

class DomeCommandPacer {
public:
    static constexpr UINT kStepMs = 250;

    struct Step {
        // A command: the dome's program command with this parameter, or `command` when set.
        std::string parameter = {};
        bool wait = true;                  // the dome's time before the next step
        std::function<void()> action = {}; // run instead of sending, when set
        std::string command = {};
    };

    DomeCommandPacer(CWnd& owner, UINT_PTR timerId, mor::devices::SendQueue& queue,
                     std::function<void(bool running)> onRunning);

    // The dome the commands go to.
    void SetAddress(int number);
    int Address() const { return m_address; }
    // Appends the steps; the first runs at once unless a wait is in progress.
    void Run(std::vector<Step> steps);
    bool Running() const { return m_running; }
    // The owner's OnTimer for the pacer's timer id.
    void OnTimer();

    // The command of a step, as queued ("AAA)PP~").
    std::string ProgramCommand(const std::string& parameter) const;

private:
    void Continue();

    CWnd& m_owner;
    UINT_PTR m_timerId;
    mor::devices::SendQueue& m_queue;
    std::function<void(bool)> m_onRunning;
    int m_address = 0;
    std::deque<Step> m_steps;
    bool m_running = false;
    bool m_waiting = false;
};
