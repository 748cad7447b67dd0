#pragma once
// The alarm monitor: the alarm database the control keeps the recorders' alarm calls in, the
// listener for those calls, the alarm log window and its settings. The container drives it
// with AlarmMonitorCommand (CustomWithString 132); the alarm log window's events come to the
// handlers below.

#include "readerctl/calls/AlarmMonitorUpdate.h"
#include "readerctl/core/AlarmCallWindows.h"
#include "readerctl/core/CommandRow.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mor::readerctl {

class ControlContext;
class clsAlmDBAccess;

// The alarm monitor's windows: the alarm log (one at a time) and the settings window.
class AlarmLogWindows {
public:
    virtual ~AlarmLogWindows() = default;
    virtual bool LogLoaded() const = 0;
    // Loads the log when none is, shows it (modeless) and reloads its grid.
    virtual void ShowLog() = 0;
    // Makes it visible and puts it in front of the other windows.
    virtual void BringLogToFront() = 0;
    // Unloading raises the log's SaveFormInfo and CloseTheAlarmMachine.
    virtual void UnloadLog() = 0;
    virtual void ShowSettingsModal() = 0;
};

// A window's place as the container keeps it.
struct WindowPosition {
    int32_t left = 0;
    int32_t top = 0;
    int32_t state = 0;
};

// What a download fetches and how the log shows alarms; kept with the log's position.
struct AlarmMonitorSettings {
    int32_t alarmGridView = 0;
    int32_t showAlarmProgress = 0;
    bool autoDisconnect = true;
    uint8_t preAlarmImages = 5;
    uint8_t mainAlarmImages = 10;
    uint8_t postAlarmImages = 5;
    bool operator==(const AlarmMonitorSettings&) const = default;
};

class AlarmMonitor {
public:
    explicit AlarmMonitor(ControlContext& control);
    ~AlarmMonitor();
    AlarmMonitor(const AlarmMonitor&) = delete;
    AlarmMonitor& operator=(const AlarmMonitor&) = delete;

    void SetLogWindows(AlarmLogWindows* windows) { m_logWindows = windows; }
    void SetCallWindows(std::unique_ptr<AlarmCallWindows> windows);

    // What the monitor asks of playback and of the unit link, wired by the control.
    struct Neighbours {
        // The database alarm playback steps through (none when closed).
        std::function<void(clsAlmDBAccess*)> setPlaybackDatabase;
        std::function<void()> startPlayForward;
        std::function<void()> stopPlay;
        // The unit to connect to, and where its play starts.
        std::function<void(const std::string& address, int32_t block, uint8_t field)> connectTo;
        // The container's answer to a setting asked for (Command 10); the default when it
        // gives none.
        std::function<int32_t(const std::string& key, int32_t defaultValue)> readSetting;
        // The container's answer to a window's position asked for (Command 0).
        std::function<void(const std::string& window, WindowPosition& position)> readPosition;
        // The container's description of a unit's address (GenericStringCommand 102).
        std::function<void(std::string& text)> describeUnit;
    };
    void SetNeighbours(Neighbours neighbours) { m_neighbours = std::move(neighbours); }

    // 0 done; 1 when the database cannot be opened. Command 4 writes the name into text.
    int32_t AlarmMonitorCommand(int32_t command, std::string& text);

    // The alarm log window's events.
    void SetAlarmLogSelection(std::vector<int32_t> indexes);
    void AlarmMonitorConnect(int32_t group);
    void CloseTheAlarmMachine();
    void AlarmPlayMode(bool startPlay);
    void OpenNewDatabase(const std::string& fileName);
    void LoadFormInfo(const std::string& window, WindowPosition& position);
    void SaveFormInfo(const std::string& window, const WindowPosition& position);
    void GetUnitDescription(std::string& text);

    bool IsOpen() const { return m_open; }
    const std::string& DatabaseName() const { return m_databaseName; }
    clsAlmDBAccess* Database() const { return m_database.get(); }
    AlarmMonitorSettings& Settings() { return m_settings; }
    // Hands the download settings to the unit link.
    void ApplyDownloadSettings();

    // The control's rows: CustomWithString 132.
    CommandRows Commands();

    // The requests of a unit linked to the listening control (tmrUpdateAlarmMonitor).
    AlarmMonitorUpdate& Update() { return m_update; }

private:
    int32_t Start();
    void ReleaseDatabase();

    ControlContext& m_control;
    AlarmLogWindows* m_logWindows = nullptr;
    // Bound by the control (AlarmCalls); a monitor without them (a test's) loads no listener.
    std::unique_ptr<AlarmCallWindows> m_callWindows;
    Neighbours m_neighbours;
    std::unique_ptr<clsAlmDBAccess> m_database;
    std::string m_databaseName;
    bool m_open = false;
    AlarmMonitorSettings m_settings;
    AlarmMonitorUpdate m_update;
};

} // namespace mor::readerctl
