/*
 * Plays the application for a serial link under test: what the link posts, logs and raises goes
 * into lists guarded by m_lock, and tests read them back as copies. Recording methods change the
 * lists in an inner block and call Changed() once the lock is released, so a woken WaitUntil can
 * take it. The active alarms, their count and the settings answer later calls, so ClearRecords
 * leaves them alone.
 */
#include "devices/FakeSerialLinkHost.h"

#include <algorithm>

void FakeSerialLinkHost::Changed() {
    m_changed.notify_all();
}

void FakeSerialLinkHost::PostToGui(unsigned message, uintptr_t wParam, intptr_t lParam) {
    {
        std::lock_guard guard(m_lock);
        m_posts.push_back({message, wParam, lParam});
    }
    Changed();
}

void FakeSerialLinkHost::PostBatchToGui(std::span<const mor::devices::GuiNotice> notices) {
    {
        std::lock_guard guard(m_lock);
        std::vector<Posted> batch;
        for (const mor::devices::GuiNotice& notice : notices) {
            batch.push_back({notice.message, notice.wParam, notice.lParam});
        }
        // The posts are copied before the batch is moved from; the other order would insert an
        // emptied vector. One lock covers both, so no other post lands inside the batch. An empty
        // span still adds an empty batch.
        m_posts.insert(m_posts.end(), batch.begin(), batch.end());
        m_batches.push_back(std::move(batch));
    }
    Changed();
}

void FakeSerialLinkHost::AddEvent(const std::string& text) {
    {
        std::lock_guard guard(m_lock);
        m_events.push_back(text);
    }
    Changed();
}

mor::win::SerialPortLookup FakeSerialLinkHost::PortLookup() const {
    std::map<std::string, std::filesystem::path> paths;
    {
        std::lock_guard guard(m_lock);
        paths = devicePaths;
    }
    // The lookup searches its own copy of the map, so later edits of devicePaths don't reach it.
    // It still uses this for m_lock and lookedUp, so the host must outlive it.
    return [this, paths](std::string_view name) -> std::optional<std::filesystem::path> {
        {
            std::lock_guard guard(m_lock);
            lookedUp.emplace_back(name);
        }
        const auto found = paths.find(std::string(name));
        if (found == paths.end()) {
            return std::nullopt;
        }
        return found->second;
    };
}

mor::devices::SerialLinkSettings FakeSerialLinkHost::LinkSettings() const {
    std::lock_guard guard(m_lock);
    ++m_settingsReads;
    return m_settings;
}

int FakeSerialLinkHost::LinkSettingsReads() const {
    std::lock_guard guard(m_lock);
    return m_settingsReads;
}

void FakeSerialLinkHost::SetSettings(const mor::devices::SerialLinkSettings& settings) {
    std::lock_guard guard(m_lock);
    m_settings = settings;
}

bool FakeSerialLinkHost::AddActiveAlarm(int point) {
    {
        std::lock_guard guard(m_lock);
        if (std::find(m_active.begin(), m_active.end(), point) != m_active.end()) {
            return false;
        }
        m_active.push_back(point);
        ++m_activeCount;
    }
    Changed();
    return true;
}

void FakeSerialLinkHost::RemoveActiveAlarm(int point) {
    {
        std::lock_guard guard(m_lock);
        // Goes backwards because erase returns the position after the gap, and the next --it then
        // reaches the element before it. With {3, 5} and point 5, erase returns end() and the next
        // step tests 3.
        for (auto it = m_active.end(); it != m_active.begin();) {
            --it;
            if (*it == point) {
                it = m_active.erase(it);
                if (m_activeCount > 0) {
                    --m_activeCount;
                }
            }
        }
    }
    Changed();
}

int FakeSerialLinkHost::ActiveAlarmCount() const {
    std::lock_guard guard(m_lock);
    return m_activeCount;
}

void FakeSerialLinkHost::OnReportRaised(char letter, int number) {
    {
        std::lock_guard guard(m_lock);
        m_raised.emplace_back(letter, number);
    }
    Changed();
}

std::vector<FakeSerialLinkHost::Posted> FakeSerialLinkHost::Posts() const {
    std::lock_guard guard(m_lock);
    return m_posts;
}

std::vector<FakeSerialLinkHost::Posted> FakeSerialLinkHost::PostsOf(unsigned message) const {
    std::vector<Posted> posts;
    // Posts() locks m_lock itself, so this method must not hold it: a std::mutex can't be locked
    // twice by one thread.
    for (const Posted& post : Posts()) {
        if (post.message == message) {
            posts.push_back(post);
        }
    }
    return posts;
}

std::vector<std::vector<FakeSerialLinkHost::Posted>> FakeSerialLinkHost::Batches() const {
    std::lock_guard guard(m_lock);
    return m_batches;
}

std::vector<std::string> FakeSerialLinkHost::Events() const {
    std::lock_guard guard(m_lock);
    return m_events;
}

std::vector<int> FakeSerialLinkHost::ActiveList() const {
    std::lock_guard guard(m_lock);
    return m_active;
}

std::vector<std::pair<char, int>> FakeSerialLinkHost::RaisedReports() const {
    std::lock_guard guard(m_lock);
    return m_raised;
}

void FakeSerialLinkHost::ClearRecords() {
    std::lock_guard guard(m_lock);
    m_posts.clear();
    m_batches.clear();
    m_events.clear();
    m_raised.clear();
}

bool FakeSerialLinkHost::WaitUntil(const std::function<bool()>& condition,
                                   std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock guard(m_lock);
    while (true) {
        // The condition runs unlocked because it may call Posts() or another getter that takes
        // m_lock. A change made between this check and the wait wakes nobody; the 20 ms limit on
        // the wait gets it seen anyway. The deadline is tested after the condition, so a zero
        // timeout still gives one check.
        guard.unlock();
        const bool met = condition();
        guard.lock();
        if (met) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        m_changed.wait_for(guard, std::chrono::milliseconds(20));
    }
}
