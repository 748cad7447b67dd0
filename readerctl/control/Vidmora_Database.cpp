// The recording database member hooked to the control: the record file of the recording
// methods and the record-database command, and the playing of a recorder's database.
#include "readerctl/control/Vidmora.h"

#include "platform/win/WinPath.h"
#include "readerctl/browse/Searches.h"

namespace mor::readerctl {

void Vidmora::AttachDatabases() {
    m_recordFile = std::make_unique<RecordFile>(*this, m_dbcls);
    m_databasePlayback = std::make_unique<DatabasePlayback>(*this, m_dbcls);
    m_databasePlayback->StopPlay = [this] { m_playback->Stop_Play(); };
    m_databasePlayback->StepOneFieldForward = [this] { m_playback->StepOneField(true); };
    m_databasePlayback->AttachWindows = [this](clsDBAccess& db) { AttachDatabaseWindows(db); };
    m_commands.Add(m_recordFile->Commands());
    m_sourceHandlers.Add(m_databasePlayback->SourceCommands());
    m_playback->SetRecordSources(std::make_unique<DatabasePlayback::Sources>(*m_databasePlayback));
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

int16_t Vidmora::OpenRecorderDatabase(const std::string& fileName, uint8_t& videoFormat) {
    // The one database member serves the record file too: an open one is closed, and the
    // container told, before a recording is played.
    if (m_recordFile->RecordFileOpen()) {
        m_recordFile->RecordDatabaseCommand(2, "");
    }
    return m_databasePlayback->OpenRecorderDatabase(fileName, videoFormat);
}

} // namespace mor::readerctl
