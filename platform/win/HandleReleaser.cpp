/*
 * Queues descriptors under one mutex and closes them in batches on a single worker thread, which
 * the first release starts. One condition variable serves both directions: it wakes the worker for
 * new work or a stop, and wakes waiters when a batch is done.
 */
#include "platform/win/HandleReleaser.h"

#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace mor::win {

namespace {

class HandleReleaser {
public:
    static HandleReleaser& Instance() {
        static HandleReleaser releaser;
        return releaser;
    }
    ~HandleReleaser() {
        {
            // Held only for the flag: the worker needs this mutex to finish, so joining under it
            // would deadlock.
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    HandleReleaser(const HandleReleaser&) = delete;
    HandleReleaser& operator=(const HandleReleaser&) = delete;

    void Release(int fd) {
        {
            const std::lock_guard lock(m_mutex);
            m_handles.push_back(fd);
            // Checked under the lock, so two first callers cannot both start a thread.
            if (!m_thread.joinable()) {
                m_thread = std::thread([this] { Run(); });
            }
        }
        m_changed.notify_all();
    }
    void Finish() {
        std::unique_lock lock(m_mutex);
        // Descriptors queued by others during the wait prolong it.
        m_changed.wait(lock, [this] { return m_handles.empty() && !m_closing; });
    }

private:
    HandleReleaser() = default;
    void Run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stopping || !m_handles.empty(); });
            // A stop with descriptors still queued closes them first.
            if (m_handles.empty()) {
                return; // stopping, every handle closed
            }
            std::vector<int> handles;
            handles.swap(m_handles);
            // Tells Finish that the emptied queue does not yet mean closed descriptors.
            m_closing = true;
            lock.unlock();
            for (const int fd : handles) {
                ::close(fd);
            }
            lock.lock();
            m_closing = false;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> m_handles;
    bool m_closing = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace

void ReleaseOnItsOwnThread(int fd) {
    if (fd >= 0) {
        HandleReleaser::Instance().Release(fd);
    }
}

void FinishReleasing() {
    HandleReleaser::Instance().Finish();
}

} // namespace mor::win
