// The recording database member hooked to the control: the record file of the recording
// methods and the record-database command, and the playing of a recorder's database.
#include "readerctl/control/Vidmora.h"

namespace mor::readerctl {

void Vidmora::AttachDatabases() {
    m_recordFile = std::make_unique<RecordFile>(*this, m_dbcls);
    m_databasePlayback = std::make_unique<DatabasePlayback>(*this, m_dbcls);
    m_databasePlayback->StopPlay = [this] { m_playback->Stop_Play(); };
    m_databasePlayback->StepOneFieldForward = [this] { m_playback->StepOneField(true); };
    m_commands.Add(m_recordFile->Commands());
    m_commands.Add(m_databasePlayback->Commands());
    m_playback->SetRecordSources(std::make_unique<DatabasePlayback::Sources>(*m_databasePlayback));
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
