/*
 * Runs one body at a time on a std::thread, with two events in a block that owner and thread
 * share: one asks the body to stop, the other tells that it has ended. Joining waits on the second
 * event first, which gives the bound that std::thread::join lacks.
 */
#include "WorkerThread.h"

#include "Warning.h"

#include <exception>

namespace mor::win {

WorkerThread::~WorkerThread() {
    if (m_thread.joinable()) {
        RequestStop();
        m_thread.join();
    }
}

Result<void> WorkerThread::Start(Body body) {
    // This also joins a body that has ended; assigning over a joinable std::thread would terminate
    // the process.
    if (!Join(0)) {
        return MakeError("the worker thread is still running");
    }
    if (!body) {
        return MakeError("no thread body given");
    }
    // Each run gets fresh events, as the old stop event may still be set. The thread's own
    // reference keeps them alive after a detach.
    m_shared = std::make_shared<Shared>();
    try {
        m_thread = std::thread([shared = m_shared, body = std::move(body)] {
            // An exception leaving the thread function would terminate the process and skip the
            // finished event.
            try {
                body(shared->stop);
            } catch (const std::exception& error) {
                ReportWarning(std::string("worker thread ended by an exception: ") + error.what());
            } catch (...) {
                ReportWarning("worker thread ended by an unknown exception");
            }
            shared->finished.Set();
        });
    } catch (const std::system_error& error) {
        return MakeError(std::string("cannot start a thread: ") + error.what());
    }
    return Ok();
}

void WorkerThread::RequestStop() {
    if (m_shared) {
        m_shared->stop.Set();
    }
}

bool WorkerThread::Join(unsigned timeoutMs) {
    if (!m_shared) {
        return true;
    }
    if (m_shared->finished.Wait(timeoutMs) != WaitResult::Signalled) {
        return false;
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
    return true;
}

void WorkerThread::Detach() {
    if (m_thread.joinable()) {
        m_thread.detach();
    }
}

bool WorkerThread::IsRunning() const {
    return m_shared && !m_shared->finished.IsSet();
}

} // namespace mor::win
