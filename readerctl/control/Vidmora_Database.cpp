// The recording database member hooked to the control: the record file of the recording
// methods and the record-database command, and the playing of a recorder's database.
#include "readerctl/control/Vidmora.h"

#include "platform/win/WinPath.h"
#include "readerctl/browse/ImageLogEvents.h"
#include "readerctl/browse/Searches.h"
#include "readerctl/browse/frmImageLog.h"
#include "readerctl/core/SearchWindows.h"
#include "readerctl/core/SharedTables.h"

namespace mor::readerctl {

void Vidmora::AttachDatabases() {
    m_recordFile = std::make_unique<RecordFile>(*this, m_dbcls);
    m_databasePlayback = std::make_unique<DatabasePlayback>(*this, m_dbcls);
    m_databasePlayback->StopPlay = [this] { m_playback->Stop_Play(); };
    m_databasePlayback->StepOneFieldForward = [this] { m_playback->StepOneField(true); };
    m_databasePlayback->AttachWindows = [this](clsDBAccess& db) { AttachDatabaseWindows(db); };
    m_databasePlayback->SetMobilePlayPosition = [this](float percent) {
        m_playback->Mobile().SetPlayPosition(percent);
    };
    // Opening a mobile unit's recording fills the version window without showing it.
    m_playback->Mobile().ShowCallIdentity = [this](const std::string& badge) {
        VersionWindow().SetDisplayInfo(m_playback->Mobile().CallRecord(), badge);
    };
    m_commands.Add(CommandRows{
        // The version window: of the connected unit, else of the open recording's unit.
        {CommandEntry::Custom, 177, SourceBranch::Any,
         [this](ControlContext&, const CommandCall&) -> Result<int32_t> {
             if (CurrentLink().linkUp) {
                 VersionWindow().InitDisplayInfo(Tables().ConnectionRecord);
             } else if (clsrqdbaccess* db = m_playback->Mobile().Database()) {
                 std::string badge;
                 ConnectionRecordData unit;
                 (void)db->GetDisplayInfo(badge, unit);
                 VersionWindow().SetDisplayInfo(unit, badge);
             } else {
                 return 0;
             }
             VersionWindow().Show();
             return 0;
         }},
    });
    AttachImageLog();
    m_commands.Add(m_recordFile->Commands());
    m_sourceHandlers.Add(m_databasePlayback->SourceCommands());
    m_playback->SetRecordSources(std::make_unique<DatabasePlayback::Sources>(*m_databasePlayback));
}

void Vidmora::AttachImageLog() {
    MobilePlayback& mobile = m_playback->Mobile();
    m_imageLogEvents = std::make_unique<ImageLogEvents>(*this, mobile);
    m_imageLogEvents->StopPlay = [this] { m_playback->Stop_Play(); };
    m_imageLogEvents->ShowFullScreen = [this] {
        (void)PutProperty("Full_Screen_Mode", com::Variant::Integer(1));
    };
    m_imageLogEvents->Reopened = [this](uint8_t videoFormat) {
        (void)OpenDatabaseEnd(m_playback->OpenFileName, videoFormat);
    };
    // The recording was closed before it was opened again.
    m_imageLogEvents->ReopenFailed = [this] {
        SourceState source = Source();
        source.open = false;
        SetSource(source);
    };
    mobile.MakeImageLog = [this] {
        auto log = std::make_unique<frmImageLog>();
        // Hooked before it loads: its load asks the container for its place.
        m_imageLogEvents->Attach(*log);
        log->Load();
        return log;
    };
}

void Vidmora::AttachDatabaseWindows(clsDBAccess& db) {
    // The searches' results window, their progress window (whose Cancel sets the searches' one
    // cancel flag) and the message pump.
    m_searches->AttachDatabase(db);
    // The search copies go to the application folder; none while it is unset.
    if (!m_settings.DataFolder.empty()) {
        if (auto folder = win::ToNativePath(m_settings.DataFolder); folder.ok()) {
            db.SetSearchFolder(folder.value().string());
        }
    }
}

frmShowVersion& Vidmora::VersionWindow() {
    if (!m_showVersion) {
        m_showVersion = std::make_unique<frmShowVersion>();
    }
    return *m_showVersion;
}

int16_t Vidmora::OpenRecorderDatabase(const std::string& fileName, uint8_t& videoFormat) {
    // The one database member serves the record file too: an open one is closed, and the
    // container told, before a recording is played.
    if (m_recordFile->RecordFileOpen()) {
        m_recordFile->RecordDatabaseCommand(2, "");
    }
    return m_databasePlayback->OpenRecorderDatabase(fileName, videoFormat);
}

} // namespace mor::readerctl
