#pragma once
// The application as the serial link sees it, for tests: records what the link posts and
// records, keeps an active-alarm list under a lock, and publishes a site snapshot. Every
// change wakes WaitUntil, so tests wait for what the threads do with a bound, never a sleep.

#include "console/devices/SerialLinkHost.h"
#include "console/devices/SiteSnapshotPublisher.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class FakeSerialLinkHost : public mor::devices::SerialLinkHost {
public:
    struct Posted {
        unsigned message = 0;
        uintptr_t wParam = 0;
        intptr_t lParam = 0;
        bool operator==(const Posted&) const = default;
    };

    void PostToGui(unsigned message, uintptr_t wParam, intptr_t lParam) override;
    // Kept as one batch, and each notice among the posts as well.
    void PostBatchToGui(std::span<const mor::devices::GuiNotice> notices) override;
    void AddEvent(const std::string& text) override;
    int PortChoice() const override { return portChoice; }
    std::optional<int> BaudChoice() const override { return baudChoice; }
    mor::win::SerialPortLookup PortLookup() const override;
    mor::devices::SerialLinkSettings LinkSettings() const override;
    bool AddActiveAlarm(int point) override;
    void RemoveActiveAlarm(int point) override;
    int ActiveAlarmCount() const override;
    std::shared_ptr<const mor::devices::SerialSiteSnapshot> SiteSnapshot() const override {
        return publisher.Current();
    }
    bool InProgrammingMode() const override { return programmingMode.load(); }
    bool HasActiveView() const override { return activeView.load(); }
    void OnReportRaised(char letter, int number) override;

    // Copies of what was recorded.
    std::vector<Posted> Posts() const;
    std::vector<Posted> PostsOf(unsigned message) const;
    std::vector<std::vector<Posted>> Batches() const;
    std::vector<std::string> Events() const;
    std::vector<int> ActiveList() const;
    std::vector<std::pair<char, int>> RaisedReports() const;
    void ClearRecords();

    // Waits until `condition` holds (checked after every change and every 20 ms); false when
    // `timeout` passed first.
    bool WaitUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(20));

    void SetSettings(const mor::devices::SerialLinkSettings& settings);
    // How often the link asked for its settings.
    int LinkSettingsReads() const;

    int portChoice = 1;
    std::optional<int> baudChoice = 1;
    std::map<std::string, std::filesystem::path> devicePaths; // "COM2" -> native path
    std::atomic<bool> programmingMode{false};
    std::atomic<bool> activeView{true};
    mor::devices::SiteSnapshotPublisher publisher;
    mutable std::vector<std::string> lookedUp; // COM names asked for

private:
    void Changed();

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    mor::devices::SerialLinkSettings m_settings;
    mutable int m_settingsReads = 0;
    std::vector<Posted> m_posts;
    std::vector<std::vector<Posted>> m_batches;
    std::vector<std::string> m_events;
    std::vector<int> m_active;
    int m_activeCount = 0;
    std::vector<std::pair<char, int>> m_raised;
};
