/*
 * Opens and closes the alarm database, moves the control's source to and from it, and carries
 * settings and requests between the log window and the container. A name is stored first, then
 * Start opens it; CloseTheAlarmMachine undoes both. The database object, its name and m_open
 * change together on those two paths, and playback holds only a raw pointer to the database, which
 * is withdrawn before the object goes. Most answers take two steps: an event tells the container,
 * then a neighbour function, if one is set, fetches the reply.
 */
#include "readerctl/calls/AlarmMonitor.h"

#include "platform/vb/VbPictureBox.h"
#include "platform/vb/VbPrompts.h"
#include "platform/win/WinPath.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/DisplayService.h"
#include "readerctl/core/UnitLinkService.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/database/clsAlmDBAccess.h"

namespace mor::readerctl {

namespace {

// Opens the monitor's file, making a missing one: why that failed, or "" when it is open. A file
// that could not be made has a box of its own first. The texts name the file as the container
// did (`given`), not where it lies here (`path`).
std::string OpenAlarmFile(clsAlmDBAccess& database, const std::string& given,
                          const std::filesystem::path& path) {
    auto opened = database.OpenDatabase(path.string());
    if (opened.ok()) {
        return {};
    }
    const std::string why = win::NamedAsGiven(opened.error().message, given, path);
    // A file that could not be made gives two boxes: this one with the cause, then the one Start
    // shows with the text returned here.
    if (opened.error().number == clsAlmDBAccess::kNotCreated) {
        vb::MsgBox("Create DataBase Error: " + why, vb::vbOKOnly, {});
        return "'" + given + "' could not be created.";
    }
    return why;
}

} // namespace

AlarmMonitor::AlarmMonitor(ControlContext& control) : m_control(control) {}

// Runs setPlaybackDatabase once more, so whatever that function refers to must still be alive when
// the monitor is destroyed.
AlarmMonitor::~AlarmMonitor() {
    ReleaseDatabase();
}

void AlarmMonitor::SetCallWindows(std::unique_ptr<AlarmCallWindows> windows) {
    m_callWindows = std::move(windows);
}

void AlarmMonitor::ReleaseDatabase() {
    // Playback lets go of its pointer first; after the reset it would point at a destroyed
    // database.
    if (m_neighbours.setPlaybackDatabase) {
        m_neighbours.setPlaybackDatabase(nullptr);
    }
    m_database.reset();
}

int32_t AlarmMonitor::AlarmMonitorCommand(int32_t command, std::string& text) {
    switch (command) {
    case 0:
        // Only stored here. A monitor that is already open goes on with its present file, since
        // Start returns before it looks at the name.
        m_databaseName = text;
        return 0;
    case 1:
        return Start();
    case 2:
        // The listener goes first, so no new call can start a download while the log and the
        // database are being closed.
        if (m_callWindows) {
            m_callWindows->UnloadListener();
        }
        if (m_logWindows != nullptr && m_logWindows->LogLoaded()) {
            m_logWindows->UnloadLog();
        }
        // A log never shown has no unload to close the rest: the database (and its lock) must
        // go all the same, or the next start keeps the old file under the new name.
        if (m_open || m_database) {
            CloseTheAlarmMachine();
        }
        return 0;
    case 3:
        if (m_open && m_logWindows != nullptr) {
            m_logWindows->ShowLog();
        }
        return 0;
    case 4:
        text = m_databaseName;
        return 0;
    case 5:
        if (m_logWindows != nullptr) {
            m_logWindows->ShowSettingsModal();
        }
        return 0;
    case 6:
        if (m_open && m_logWindows != nullptr && m_logWindows->LogLoaded()) {
            m_logWindows->BringLogToFront();
        }
        return 0;
    default:
        // An unknown command answers 0, the same as one that was carried out.
        return 0;
    }
}

int32_t AlarmMonitor::Start() {
    // Done ahead of the m_open test, so a start on an open monitor still brings back a listener
    // that was unloaded.
    if (m_callWindows && !m_callWindows->ListenerLoaded()) {
        m_callWindows->LoadListener();
    }
    if (m_open) {
        return 0;
    }
    // The container names the file as a Windows path; one that maps to no file here fails as
    // a file that cannot be opened.
    const Result<std::filesystem::path> native = win::ToNativePath(m_databaseName);
    // Opened in a local object, so m_database is set only once the file is open; on a failure the
    // object is simply destroyed on return.
    auto database = std::make_unique<clsAlmDBAccess>();
    std::string reason;
    if (!native) {
        reason = native.error().message;
    } else if (!m_databaseName.empty()) {
        reason = OpenAlarmFile(*database, m_databaseName, native.value());
    }
    // An empty name is refused without trying to open anything. A name that does not map and a
    // file that does not open end in the same box, with their reason added.
    if (m_databaseName.empty() || !native || !database->IsOpen()) {
        // The reason goes on a line of its own, as the recordings' refusals give theirs.
        vb::MsgBox(GetResText(TextId::ProblemOpeningFile) + "\"" + m_databaseName + "\"" +
                       (reason.empty() ? std::string() : "\r\n" + reason),
                   vb::vbExclamation, GetResText(TextId::Message));
        // After a failed start command 4 answers with an empty name, and a new start needs command
        // 0 again.
        m_databaseName.clear();
        m_open = false;
        return 1;
    }
    m_database = std::move(database);
    // A playback step that fails stops play after this box.
    m_database->SetPrompt([](const std::string& text, unsigned style, const std::string& title) {
        vb::MsgBox(text, style, title);
    });
    if (m_neighbours.setPlaybackDatabase) {
        m_neighbours.setPlaybackDatabase(m_database.get());
    }
    // Set before the event is raised, so a container that answers it with command 3 or 6 finds the
    // monitor open.
    m_open = true;
    m_control.Raise().GenericCommand(ContainerCommand::SourceOpened);
    return 0;
}

void AlarmMonitor::SetAlarmLogSelection(std::vector<int32_t> indexes) {
    if (!m_database) {
        return;
    }
    // A selection that cannot be prepared is only reported; the monitor and its database stay
    // open.
    if (auto prepared = m_database->SetAlarmLogSelection(std::move(indexes)); !prepared.ok()) {
        vb::MsgBox("InitDBPlayback: " + prepared.error().message, vb::vbOKOnly, {});
    }
}

void AlarmMonitor::AlarmMonitorConnect(int32_t group) {
    // Tested before the database is asked, so an existing link is never replaced from the log.
    if (CurrentLink().linkUp) {
        vb::MsgBox(GetResText(TextId::AlreadyConnected), vb::vbInformation,
                   GetResText(TextId::Message));
        return;
    }
    // A group whose site cannot be read is not connected to: there is no address to call.
    auto place = m_database ? m_database->GetAlarmInfoInOrderToConnect(group)
                            : Result<ReconnectPlace>(MakeError("No alarm database is open."));
    // No open database and a group without a readable site both end in this box; the error's own
    // text is not shown.
    if (!place.ok()) {
        vb::MsgBox(GetResText(TextId::SiteNotInDatabase), vb::vbInformation,
                   GetResText(TextId::Message));
        return;
    }
    const std::string address = place.value().phoneIP;
    if (m_neighbours.connectTo) {
        m_neighbours.connectTo(address, place.value().blockNumber, place.value().fieldNumber);
    }
    m_control.Raise().GenericCommand(ContainerCommand::ConnectingToAlarmSite);
    m_control.Raise().GenericStringCommand(ContainerText::ConnectAddress, address);
}

// Reached from the log's unload and from command 2. When the log's unload has already run it,
// command 2 finds neither m_open nor m_database set and does not run it twice.
void AlarmMonitor::CloseTheAlarmMachine() {
    // Listener and downloads stop before the database is released, because downloads were given a
    // pointer to it.
    if (m_callWindows) {
        m_callWindows->UnloadListener();
        m_callWindows->CloseAllDownloads();
    }
    ReleaseDatabase();
    m_databaseName.clear();
    m_open = false;
    // A control showing some other source keeps it untouched; only alarm playback has to be
    // stopped and replaced.
    if (m_control.Source().kind == SourceKind::AlarmDatabase) {
        if (m_neighbours.stopPlay) {
            m_neighbours.stopPlay();
        }
        // Read after stopPlay, so that whatever stopping changed in the source is kept and only
        // kind and open are overwritten.
        SourceState source = m_control.Source();
        source.kind = SourceKind::RawFile;
        source.open = false;
        m_control.SetSource(source);
        m_control.Raise().GenericCommand(ContainerCommand::AlarmPlayClosed);
        m_control.Picture1().Cls();
        m_control.Display().ShowLayout(m_control.Display().Layout().ScreenMode);
    }
    m_control.Raise().GenericCommand(ContainerCommand::AlarmMonitorClosed);
}

// With the alarm database already the source, true starts forward play again and false does
// nothing. With another source, true switches over to the alarm database, unless a unit is linked,
// and false again does nothing.
void AlarmMonitor::AlarmPlayMode(bool startPlay) {
    if (m_control.Source().kind == SourceKind::AlarmDatabase) {
        if (startPlay && m_neighbours.startPlayForward) {
            m_neighbours.startPlayForward();
        }
        return;
    }
    if (!startPlay) {
        return;
    }
    if (CurrentLink().linkUp) {
        vb::MsgBox(GetResText(TextId::AlarmPlayNotWhileConnected), vb::vbOKOnly,
                   GetResText(TextId::Message));
        return;
    }
    // The source is switched before play starts, so startPlayForward already runs with the alarm
    // database as the source. The other fields of the state keep their values.
    SourceState source = m_control.Source();
    source.open = true;
    source.kind = SourceKind::AlarmDatabase;
    m_control.SetSource(source);
    if (m_neighbours.startPlayForward) {
        m_neighbours.startPlayForward();
    }
    m_control.Raise().GenericCommand(ContainerCommand::AlarmPlayStarted);
    m_control.Raise().GenericCommand(ContainerCommand::SourceOpened);
}

void AlarmMonitor::OpenNewDatabase(const std::string& fileName) {
    // Unloading closes the monitor and clears its name, so the new name must be stored after this
    // step, not before.
    if (m_logWindows != nullptr && m_logWindows->LogLoaded()) {
        m_logWindows->UnloadLog();
    }
    std::string name = fileName;
    AlarmMonitorCommand(0, name);
    // The log is shown again only when the start returned 0; after a refusal the user has seen
    // Start's box and no log opens.
    if (AlarmMonitorCommand(1, name) == 0) {
        AlarmMonitorCommand(3, name);
    }
}

void AlarmMonitor::LoadFormInfo(const std::string& window, WindowPosition& position) {
    m_control.Raise().GenericStringDataCommand(ContainerData::WindowPlace, window, position.left,
                                               position.top, 0);
    if (m_neighbours.readPosition) {
        m_neighbours.readPosition(window, position);
    }
    // Raises the question, then takes the reply through readSetting. Without that function the
    // default is returned, though the event is still raised.
    const auto read = [&](const char* key, int32_t defaultValue) {
        m_control.Raise().GenericStringDataCommand(ContainerData::ReadSetting, key, defaultValue,
                                                   defaultValue, 0);
        return m_neighbours.readSetting ? m_neighbours.readSetting(key, defaultValue)
                                        : defaultValue;
    };
    // Counts outside what a download can fetch keep their defaults.
    const auto count = [&](const char* key, uint8_t defaultValue) {
        // The range is tested before the cast to a byte: 20 is kept, 21 and -1 give the default,
        // and 256 cannot slip through as 0.
        const int32_t value = read(key, defaultValue);
        return value >= 0 && value <= 20 ? uint8_t(value) : defaultValue;
    };
    // Defaults come from a fresh object, not from m_settings, so a setting without an answer
    // returns to its default even if it was changed earlier.
    const AlarmMonitorSettings defaults;
    m_settings.alarmGridView = read("AlarmGridView", defaults.alarmGridView);
    m_settings.showAlarmProgress = read("ShowAlarmProgress", defaults.showAlarmProgress);
    // Kept as a number by the container: any value but 0 reads as true, and SaveFormInfo writes 1
    // or 0.
    m_settings.autoDisconnect = read("AutoDisconnect", 1) != 0;
    m_settings.preAlarmImages = count("PreAlarmImages", defaults.preAlarmImages);
    m_settings.mainAlarmImages = count("MainAlarmImages", defaults.mainAlarmImages);
    m_settings.postAlarmImages = count("PostAlarmImages", defaults.postAlarmImages);
    // The unit link holds its own settings, so it must be told after each load.
    ApplyDownloadSettings();
}

// The keys must match those in LoadFormInfo letter for letter, or a saved value would not be found
// at the next load.
void AlarmMonitor::SaveFormInfo(const std::string& window, const WindowPosition& position) {
    VidmoraEvents& raise = m_control.Raise();
    raise.GenericStringDataCommand(ContainerData::SaveWindowPlace, window, position.left,
                                   position.top, position.state);
    raise.GenericStringDataCommand(ContainerData::SaveSetting, "AlarmGridView",
                                   m_settings.alarmGridView, 0, 0);
    raise.GenericStringDataCommand(ContainerData::SaveSetting, "ShowAlarmProgress",
                                   m_settings.showAlarmProgress, 0, 0);
    raise.GenericStringDataCommand(ContainerData::SaveSetting, "AutoDisconnect",
                                   m_settings.autoDisconnect ? 1 : 0, 0, 0);
    raise.GenericStringDataCommand(ContainerData::SaveSetting, "PreAlarmImages",
                                   m_settings.preAlarmImages, 0, 0);
    raise.GenericStringDataCommand(ContainerData::SaveSetting, "MainAlarmImages",
                                   m_settings.mainAlarmImages, 0, 0);
    raise.GenericStringDataCommand(ContainerData::SaveSetting, "PostAlarmImages",
                                   m_settings.postAlarmImages, 0, 0);
    // The name is sent as it stands at this moment, so a save after CloseTheAlarmMachine would
    // hand over an empty one.
    raise.GenericStringDataCommand(ContainerData::AlarmDatabase, m_databaseName, 1, 0, 0);
}

// OPEN and CLOSE are signals to the container and leave `text` as it is. Any other text is a
// unit's address, which describeUnit may overwrite with the description.
void AlarmMonitor::GetUnitDescription(std::string& text) {
    if (text == "OPEN") {
        m_control.Raise().GenericStringCommand(ContainerText::UnitDescriptionOpen, "");
    } else if (text == "CLOSE") {
        m_control.Raise().GenericStringCommand(ContainerText::UnitDescriptionClose, "");
    } else {
        m_control.Raise().GenericStringCommand(ContainerText::UnitDescription, text);
        if (m_neighbours.describeUnit) {
            m_neighbours.describeUnit(text);
        }
    }
}

// Gives the unit link the same three counts, in the order before, main, after, that MakeAlarmCalls
// gives a download window.
void AlarmMonitor::ApplyDownloadSettings() {
    m_control.UnitLink().SetAlarmDownloadSettings(
        {m_settings.preAlarmImages, m_settings.mainAlarmImages, m_settings.postAlarmImages},
        m_settings.autoDisconnect);
}

} // namespace mor::readerctl
