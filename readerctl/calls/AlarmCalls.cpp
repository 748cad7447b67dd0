/*
 * Gives each call the alarm listener receives a download window of its own, and owns both the
 * listener and those windows. LoadListener binds the listener to CallReceived, which sweeps out
 * finished windows, makes the log visible and then starts the new download. What the class needs
 * from the rest of the program comes through Wiring, whose functions may be empty; MakeAlarmCalls
 * fills them from the monitor and the control.
 */
#include "readerctl/calls/AlarmCalls.h"

#include "platform/win/Warning.h"
#include "readerctl/calls/AlarmMonitor.h"
#include "readerctl/core/ControlContext.h"

#include <algorithm>
#include <string>

namespace mor::readerctl {

namespace {

constexpr int32_t kDefaultAlarmPort = 1027;

} // namespace

// Running downloads are closed before they are destroyed, so events run by a close still find the
// list and the listener in place.
AlarmCalls::~AlarmCalls() {
    CloseAllDownloads();
    m_downloads.clear();
    m_listener.reset();
}

void AlarmCalls::LoadListener() {
    if (m_listener) {
        return;
    }
    // A port of 0 or 1023 becomes 1027, while 1024 is kept. The value is fixed for this listener,
    // so a changed setting needs an unload and a new load.
    int32_t port = m_wiring.listenPort ? m_wiring.listenPort() : kDefaultAlarmPort;
    // Before the settings are read the value is 0; a port below 1024 is never listened on.
    if (port < 1024) {
        port = kDefaultAlarmPort;
    }
    m_listener = std::make_unique<frmAlarmListen>(
        port, m_wiring.allowedCallers ? m_wiring.allowedCallers() : std::vector<std::string>{});
    m_listener->onCallReceived = [this](int32_t& requestID) { CallReceived(requestID); };
    // The listener goes on after a socket error; the log keeps it for the installer.
    m_listener->onErrorReceived = [port](int16_t number, std::string& description) {
        win::ReportWarning("alarm listener on port " + std::to_string(port) + ": error " +
                           std::to_string(number) + ": " + description);
    };
}

void AlarmCalls::UnloadListener() {
    m_listener.reset();
}

void AlarmCalls::CloseAllDownloads() {
    // Each unload may run events of the others; a copy of the list keeps the walk safe.
    std::vector<frmGetAlarmData*> open;
    for (const auto& download : m_downloads) {
        open.push_back(download.get());
    }
    for (frmGetAlarmData* download : open) {
        if (!download->Finished()) {
            download->CloseDownload();
        }
    }
}

void AlarmCalls::CallReceived(int32_t& requestID) {
    DropFinished();
    if (m_wiring.showAlarmLog) {
        m_wiring.showAlarmLog();
    }
    frmGetAlarmData::Services services;
    if (m_wiring.downloadServices) {
        services = m_wiring.downloadServices();
    }
    auto download = std::make_unique<frmGetAlarmData>(std::move(services));
    frmGetAlarmData& window = *download;
    // The window enters the list before it runs, so RunningDownloads counts it during its own
    // events. The list holds pointers, so `window` stays valid when the vector grows.
    m_downloads.push_back(std::move(download));
    window.Show();
    window.Init(requestID);
}

size_t AlarmCalls::RunningDownloads() const {
    return size_t(std::count_if(m_downloads.begin(), m_downloads.end(),
                                [](const auto& download) { return !download->Finished(); }));
}

void AlarmCalls::DropFinished() {
    std::erase_if(m_downloads, [](const auto& download) { return download->Finished(); });
}

std::unique_ptr<AlarmCalls> MakeAlarmCalls(AlarmMonitor& monitor, ControlContext& control,
                                           std::function<AlarmLogWindows*()> logWindows,
                                           std::function<void(const AlarmHandOver&)> handOver,
                                           AlarmSocketEventHandler socketEvent) {
    // The functions stored here keep references to `monitor` and `control`, so both must outlive
    // the AlarmCalls returned.
    AlarmCalls::Wiring wiring;
    wiring.listenPort = [&control] { return control.Settings().Bandwidth.AlarmListenPort; };
    wiring.allowedCallers = [&control] { return control.Settings().Bandwidth.AlarmCallers; };
    wiring.showAlarmLog = [logWindows = std::move(logWindows)] {
        AlarmLogWindows* windows = logWindows ? logWindows() : nullptr;
        if (windows == nullptr) {
            return;
        }
        if (windows->LogLoaded()) {
            windows->BringLogToFront();
        } else {
            windows->ShowLog();
        }
    };
    wiring.downloadServices = [&monitor, handOver = std::move(handOver),
                               socketEvent = std::move(socketEvent)] {
        // Built anew at each call, so a download gets the database and image counts of that moment
        // (5, 10 and 5 by default); later changes to the settings do not reach the counts copied
        // here.
        frmGetAlarmData::Services services;
        services.database = monitor.Database();
        const AlarmMonitorSettings& settings = monitor.Settings();
        services.imageCounts = {settings.preAlarmImages, settings.mainAlarmImages,
                                settings.postAlarmImages};
        services.autoDisconnect = settings.autoDisconnect;
        services.handOver = handOver;
        services.socketEvent = socketEvent;
        return services;
    };
    return std::make_unique<AlarmCalls>(std::move(wiring));
}

} // namespace mor::readerctl
