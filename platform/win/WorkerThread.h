#pragma once
// A worker thread that stops by an event and is joined: the body gets the stop event and
// waits on it with a timeout between its steps; the owner asks it to stop and joins with a
// bound. No sleep-and-hope, no suspending a thread.

#include "Event.h"

#include "platform/base/Result.h"

#include <functional>
#include <memory>
#include <thread>

namespace mor::win {

class WorkerThread {
public:
    using Body = std::function<void(CEvent& stop)>;

    WorkerThread() = default;
    // Asks a running body to stop and waits for it without a bound: a thread is never left
    // running on an object that is gone.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts the body on a new thread; refused while a previous body still runs.
    Result<void> Start(Body body);
    // Sets the stop event; the body sees it at its next wait.
    void RequestStop();
    // Waits at most `timeoutMs` for the body to end; true when it ended (the thread is then
    // joined and the worker can be started again), false when it still runs.
    bool Join(unsigned timeoutMs);
    // Lets a body that would not end go on by itself: the worker no longer waits for it when
    // it goes. The body must hold whatever it uses. Join still tells whether it has ended.
    void Detach();
    bool IsRunning() const;

private:
    struct Shared {
        CEvent stop{EventReset::Manual};
        CEvent finished{EventReset::Manual};
    };
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

} // namespace mor::win
