/*
 * Keeps the single alarm log window and connects its events to the monitor. ShowLog makes the
 * window on first use, binds the events once, and at each showing hands it the monitor's present
 * database and name before loading it. An unloaded window stays in m_log, so having a window and
 * having it loaded are separate questions. Places are turned from twips to pixels on the way in
 * and back on the way out.
 */
#include "readerctl/calls/AlarmMonitorForms.h"

#include "readerctl/calls/frmAlarmMonitorSettings.h"

namespace mor::readerctl {

AlarmMonitorForms::AlarmMonitorForms(AlarmMonitor& monitor) : m_monitor(monitor) {}

// Unloading can run the events bound in ShowLog, which call the monitor, so the monitor must
// outlive this object.
AlarmMonitorForms::~AlarmMonitorForms() {
    if (m_log && m_log->Loaded()) {
        m_log->Unload();
    }
}

bool AlarmMonitorForms::LogLoaded() const {
    return m_log && m_log->Loaded();
}

void AlarmMonitorForms::ShowLog() {
    if (!m_log) {
        // The same window serves every opening: its events may unload it while it runs them.
        m_log =
            std::make_unique<frmAlarmLog>(m_monitor.Database(), m_monitor.Settings().alarmGridView);
        frmAlarmLog::Events& events = m_log->events;
        events.setAlarmLogSelection = [this](std::vector<int32_t> indexes) {
            m_monitor.SetAlarmLogSelection(std::move(indexes));
        };
        events.alarmMonitorConnect = [this](int32_t group) {
            m_monitor.AlarmMonitorConnect(group);
        };
        events.closeTheAlarmMachine = [this] { m_monitor.CloseTheAlarmMachine(); };
        events.alarmPlayMode = [this](bool start) { m_monitor.AlarmPlayMode(start); };
        events.openNewDatabase = [this](const std::string& name) {
            m_monitor.OpenNewDatabase(name);
        };
        events.loadFormInfo = [this](frmAlarmLog& window) {
            // Starts at 0, 0, so without an answer from the container the window goes to the top
            // left corner.
            WindowPosition at;
            m_monitor.LoadFormInfo("frmAlarmLog", at);
            // The container keeps places in twips.
            window.SetWindowPos(nullptr, vb::TwipsToPixels(at.left), vb::TwipsToPixels(at.top), 0,
                                0, SWP_NOSIZE | SWP_NOZORDER);
        };
        events.saveFormInfo = [this](frmAlarmLog& window) {
            CRect place;
            window.GetWindowRect(&place);
            // The state is 1 for a minimised window, 2 for a maximised one and 0 otherwise.
            m_monitor.SaveFormInfo("frmAlarmLog",
                                   {vb::PixelsToTwips(place.left), vb::PixelsToTwips(place.top),
                                    window.IsIconic()   ? 1
                                    : window.IsZoomed() ? 2
                                                        : 0});
        };
        events.getUnitDescription = [this](std::string& text) {
            m_monitor.GetUnitDescription(text);
        };
        events.showSettings = [this] { ShowSettingsModal(); };
    }
    // Needed at every showing: each start of the monitor makes a new database object, and the
    // pointer from the last opening would no longer be valid.
    m_log->SetDatabase(m_monitor.Database());
    m_log->databaseName = m_monitor.DatabaseName();
    m_log->fileSaveFolder = fileSaveFolder ? fileSaveFolder() : std::string();
    if (!m_log->Loaded()) {
        m_log->Load();
    }
    m_log->Show();
    m_log->UpdateTheGrid();
}

void AlarmMonitorForms::BringLogToFront() {
    if (LogLoaded()) {
        m_log->Show();
        m_log->BringWindowToTop();
    }
}

void AlarmMonitorForms::UnloadLog() {
    if (LogLoaded()) {
        m_log->UnloadLog();
    }
}

void AlarmMonitorForms::ShowSettingsModal() {
    frmAlarmMonitorSettings window(m_monitor.Settings());
    // Passes the settings on to the unit link, which keeps its own.
    window.onDone = [this] { m_monitor.ApplyDownloadSettings(); };
    // The log is the parent only while loaded; a kept but unloaded window is not used.
    window.ShowModal(m_log && m_log->Loaded() ? m_log.get() : nullptr);
}

} // namespace mor::readerctl
