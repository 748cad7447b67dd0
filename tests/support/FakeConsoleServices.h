#pragma once
// The application as a dialog sees it, for tests: the counts, document and user a test sets,
// a send queue and settings store of its own, a clock standing at a fixed time, and a record
// of the events, activities, logouts and snapshot publications the dialog asked for. Link
// mor_console_services and a role library (the settings' key).

#include "console/devices/AlarmStateTable.h"
#include "console/devices/SendQueue.h"
#include "console/services/ConsoleServices.h"
#include "console/services/LoginBrake.h"
#include "platform/win/Clock.h"
#include "platform/win/RegistryStore.h"
#include "win/ScopedTempDir.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

class FakeConsoleServices : public ConsoleServices {
public:
    // Where the clock stands until a test moves it: 18 April 2003, 09:30.
    static std::tm StartTime() { return mor::win::MakeLocalTime(2003, 4, 18, 9, 30, 0); }
    static constexpr const char* kSettingsKey = "Morvest - Test\\Mor3";

    int MonitorCount() const override { return monitors; }
    int CameraCount() const override { return cameras; }
    int AlarmCount() const override { return alarms; }
    // Counts the calls; the counts stay as the test set them.
    void ApplyInitialSetup() override { ++setupsApplied; }
    CLocatorDoc* Document() const override { return document; }
    CUserSetup* CurrentUser() const override { return currentUser; }
    // Counts the logouts; the user is then logged out.
    void LogOut() override;
    mor::devices::SendQueue& LinkSendQueue() const override { return sendQueue; }
    int ConsoleMonitor() const override { return consoleMonitor; }
    void SwitchVideoStandard(int ntsc) override { standardsSwitched.push_back(ntsc); }
    void PublishSiteSnapshot() override { ++snapshotsPublished; }
    mor::devices::AlarmStateTable& AlarmStates() override { return alarmStates; }
    ConsoleSettings Settings() const override { return ConsoleSettings(store, kSettingsKey); }
    void AddEvent(const std::string& text) override;
    void AddActivity(const std::string& text, std::time_t when) override;
    // Recorded among the events.
    void AddLoginFailure(const std::string& text) override { AddEvent(text); }
    mor::win::Clock& ConsoleClock() const override { return clock; }
    LoginBrake& LoginFailures() override { return loginFailures; }
    int VideoMode() const override { return videoMode; }
    void SetVideoMode(int mode) override { videoMode = mode; }
    void SetStatusText(const std::string& text) override { statusTexts.push_back(text); }
    void ShowPresetPanel(int show) override { presetPanelShown.push_back(show); }
    // Map mode, counted; the video mode becomes 0.
    void ShowMapWindow() override {
        ++mapWindowShown;
        videoMode = 0;
    }

    // Copies of what was recorded.
    std::vector<std::string> Events() const;
    std::vector<std::pair<std::string, std::time_t>> Activities() const;

    int monitors = 64;
    int cameras = 512;
    int alarms = 512;
    CLocatorDoc* document = nullptr;
    CUserSetup* currentUser = nullptr;
    int logOuts = 0;
    int videoMode = 0;
    int consoleMonitor = 0;
    std::vector<int> standardsSwitched;
    int snapshotsPublished = 0;
    std::vector<std::string> statusTexts;
    std::vector<int> presetPanelShown;
    int mapWindowShown = 0;
    int setupsApplied = 0;
    mutable mor::devices::SendQueue sendQueue;
    mor::devices::AlarmStateTable alarmStates;
    mutable mor::win::FakeClock clock{StartTime()};
    LoginBrake loginFailures;
    // The settings, in a store file of the fake's own folder (empty at first: the defaults).
    ScopedTempDir settingsFolder;
    mutable mor::win::RegistryStore store{settingsFolder / "registry.txt"};

private:
    mutable std::mutex m_lock; // AddEvent comes from any thread
    std::vector<std::string> m_events;
    std::vector<std::pair<std::string, std::time_t>> m_activities;
};
