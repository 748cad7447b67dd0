#include "readerctl/browse/Searches.h"
#include "readerctl/browse/frmFileSearchResults.h"
#include "readerctl/control/Vidmora.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/TextHelpers.h"
#include "readerctl/core/UserTexts.h"

#include "platform/vb/VbPrompts.h"

// Opening a recording: a recorder's database (".RDB"), a mobile unit's database (".rqb") or a
// raw recorded file of 2 MiB recorder blocks (".60D" clips and any other name), which playback
// opens.

namespace mor::readerctl {

namespace {

// The database a name stands for, by its extension in any case.
enum class NameKind { Raw, RecorderDatabase, MobileDatabase };
NameKind KindOfName(const std::string& name) {
    if (HasExtension(name, ".rdb")) {
        return NameKind::RecorderDatabase;
    }
    if (HasExtension(name, ".rqb")) {
        return NameKind::MobileDatabase;
    }
    return NameKind::Raw;
}

} // namespace

std::string Vidmora::ReadAtmText(std::span<const uint8_t> block, size_t p) {
    std::string text, error;
    if (!readerctl::ReadAtmText(block, p, text, error)) {
        vb::MsgBox("ATM Text Error: " + error, vb::vbOKOnly, GetResText(TextId::Message));
        return "";
    }
    return text;
}

int16_t Vidmora::OpenFile(const std::string& fileName) {
    // The old source stops as the operator's Stop would stop it, its sound included; a source
    // that Stop leaves running (server mode) stops all the same.
    m_playback->Stop_Play();
    m_playback->StopPlay();
    m_display->NewSource();
    GenericCommand(ContainerCommand::DisplayCleared);
    ResetCameraTable();
    InitArrays();
    // A mobile unit's recording opened before is no longer what the steps walk.
    m_playback->Mobile().EndImageLogMode();
    for (int i = 0; i < kTitleCount; ++i) {
        m_cameraTitles[size_t(i)] = DefaultCameraTitle(i);
    }
    switch (KindOfName(fileName)) {
    case NameKind::MobileDatabase: {
        uint8_t videoFormat = 0;
        if (m_playback->Mobile().OpenRqDatabase(fileName, videoFormat) != 0) {
            return 1;
        }
        return OpenDatabaseEnd(fileName, videoFormat);
    }
    case NameKind::RecorderDatabase: {
        uint8_t videoFormat = 0;
        if (OpenRecorderDatabase(fileName, videoFormat) != 0) {
            return 1;
        }
        return OpenDatabaseEnd(fileName, videoFormat);
    }
    case NameKind::Raw:
        break;
    }
    // A row of the last file's search would jump into this one.
    if (frmFileSearchResults* results = m_searches ? m_searches->FileSearch60D() : nullptr;
        results != nullptr && results->Loaded()) {
        results->ClearList();
    }
    return m_playback->OpenRawFile(fileName);
}

int16_t Vidmora::OpenDatabaseEnd(const std::string& fileName, uint8_t videoFormat) {
    SourceState source = Source();
    source.diskMap = DiskMapSource::Database;
    source.isPal = videoFormat == 0;
    SetSource(source);
    (void)PutProperty("Full_Screen_Mode", com::Variant::Integer(1));
    (void)PutProperty("Multi_Screen_Mode", com::Variant::Integer(30));
    Raise().New2MBBlockLoaded(0, 0, 100);
    Raise().GenericCommand(ContainerCommand::FileOpened);
    source = Source();
    source.open = true;
    source.kind = SourceKind::Database;
    SetSource(source);
    tmrUpdate.SetInterval(5);
    m_playback->OpenFileName = fileName;
    if (m_settings.Bandwidth.ShowRq9Menus) {
        // The sound of the last mobile unit's call record read: none, on, or muted.
        const MobilePlayback& mobile = m_playback->Mobile();
        const bool sound = mobile.CallRecordRead() && mobile.CallRecord().Audio != 0;
        Raise().GenericStringDataCommand(ContainerData::AudioState, "",
                                         !sound               ? 0
                                         : CurrentAudio().off ? 2
                                                              : 1,
                                         0, 0);
    }
    return 0;
}

} // namespace mor::readerctl
