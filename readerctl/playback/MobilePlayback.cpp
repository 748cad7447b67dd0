/*
 * Plays a mobile unit's recording record by record and keeps an image log window in step with it.
 * OpenAndList opens the database, reads the call record and fills the log; then the next and
 * previous steps and ShowRecord each fetch one record and hand it to Show, which sets the shared
 * layout state and draws. Images checked in the log take the place of file order when there are
 * any. With sound, the amount of audio read decides when a picture is due. The play state is
 * shared with the caller that supplied it.
 */
#include "readerctl/playback/MobilePlayback.h"

#include "platform/vb/VbError.h"
#include "platform/vb/VbPictureBox.h"
#include "platform/vb/VbPrinter.h"
#include "platform/vb/VbPrompts.h"
#include "platform/win/Warning.h"
#include "readerctl/core/BlockTables.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/DisplayService.h"
#include "readerctl/core/LibraryAudio.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/core/SmallHelpers.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/core/clsAudio.h"

#include <cmath>

namespace mor::readerctl {

namespace {

constexpr int32_t kCameras = 32;
// Records without sound in a row after which pictures are no longer paced by sound.
constexpr int32_t kSilentLimit = 3;

// Must hold before a camera number indexes the titles or the cell table, or is narrowed to a byte.
bool IsShowableCamera(int32_t camera) {
    return camera >= 0 && camera < kCameras;
}

} // namespace

MobilePlayback::MobilePlayback(ControlContext& control, PlayState& play)
    : m_control(control), m_play(play) {}

MobilePlayback::~MobilePlayback() = default;

void MobilePlayback::Log(const std::string& line) {
    win::ReportWarning("mobile unit recording '" + m_fileName + "': " + line);
}

// A property that cannot be read as a number counts as camera 0.
int32_t MobilePlayback::PlayCamera() const {
    const auto camera = m_control.StoredProperty("PlayCamera").ToLong();
    return camera.ok() ? camera.value() : 0;
}

// The factory is optional. Without it there is no image log, and the next and previous steps
// return without reading anything.
void MobilePlayback::ShowImageLog() {
    if (!m_imageLog && MakeImageLog) {
        m_imageLog = MakeImageLog();
    }
    if (m_imageLog) {
        m_imageLog->Show();
    }
}

int16_t MobilePlayback::OpenRqDatabase(const std::string& fileName, uint8_t& videoFormat) {
    m_control.CloseMemberWindow("frmATMText");
    // The earlier recording and its image log go first: a played file is held while open.
    if (m_rqdbcls) {
        CloseRqDatabase();
    }
    // CloseRqDatabase has already done this when a recording was open; the line matters for a log
    // left without one.
    m_imageLog.reset();
    return OpenAndList(fileName, videoFormat);
}

int16_t MobilePlayback::ReopenRqDatabase(uint8_t& videoFormat) {
    // The image log stays: it asked for this, and emptied its list itself.
    if (m_rqdbcls) {
        m_rqdbcls->CloseDatabase();
        m_rqdbcls.reset();
    }
    m_imageLogMode = false;
    // OpenAndList gets m_fileName by reference and assigns it to itself, which leaves it
    // unchanged. Play starts again only when opening and listing both succeed.
    const int16_t result = OpenAndList(m_fileName, videoFormat);
    if (result == 0) {
        m_play.playing = true;
    }
    return result;
}

// Returns 0 on success and 1 on failure. The new database stays local until it has opened, so a
// file that cannot be opened never becomes the current one. When the listing fails instead, the
// database is already in place and stays open.
int16_t MobilePlayback::OpenAndList(const std::string& fileName, uint8_t& videoFormat) {
    std::unique_ptr<clsrqdbaccess> db =
        MakeDatabase ? MakeDatabase() : std::make_unique<clsrqdbaccess>();
    if (db->OpenDatabase(fileName, "RecordStream", videoFormat, true) != 0) {
        vb::MsgBox(GetResText(TextId::ProblemReadingFile) + "\r\n" +
                       GetResText(TextId::NotSarovaneData),
                   vb::vbExclamation, GetResText(TextId::Message));
        return 1;
    }
    db->SetLog([](const std::string& line) { win::ReportWarning(line); });
    // Both callbacks ask DatabaseEvents for the listener at each event, so it may change or go
    // away while the file is open; with none, the event is dropped. They capture this object,
    // which holds the database.
    db->PositionAsPercentage = [this](float percent) {
        if (MobileUnitDatabaseEvents* events = DatabaseEvents ? DatabaseEvents() : nullptr) {
            events->PositionAsPercentage(percent);
        }
    };
    db->PositionFilePlay = [this] {
        if (MobileUnitDatabaseEvents* events = DatabaseEvents ? DatabaseEvents() : nullptr) {
            events->PositionFilePlay();
        }
    };
    m_rqdbcls = std::move(db);
    m_fileName = fileName;
    m_control.Raise().GenericStringDataCommand(ContainerData::DatabaseKind, "", 0, 0, 0);
    SourceState source = m_control.Source();
    source.rdbSource = false;
    m_control.SetSource(source);
    // Sound counted for an earlier file must not make a picture of this one due.
    m_play.queuedAudio = 0;
    m_imageLogMode = true;
    if (!m_imageLog && MakeImageLog) {
        m_imageLog = MakeImageLog();
    }
    std::string badge;
    ConnectionRecordData unit;
    if (m_rqdbcls->GetDisplayInfo(badge, unit) == 0) {
        m_callRecord = unit;
        m_callRecordRead = true;
    } else {
        // A file without its call record plays without the unit's sound flag.
        m_callRecord = ConnectionRecordData{};
        m_callRecordRead = false;
    }
    if (ShowCallIdentity) {
        ShowCallIdentity(badge);
    }
    if (!ListImages()) {
        return 1;
    }
    ShowImageLog();
    return 0;
}

bool MobilePlayback::ListImages() {
    clsrqdbaccess& db = *m_rqdbcls;
    CameraTitleSet titles;
    SetDefaultCameraTitles(titles);
    // Starts at the value for no titles, so the first picture entry with a title block loads it.
    int32_t titlesRead = clsrqdbaccess::kNoTitlesApplied;
    RqListEntry entry;
    for (;;) {
        // 1 is a failed read, 2 is the end without an entry, and -1 is an entry that is also the
        // last. That is why -1 is tested only after the entry has been listed.
        const int32_t result = db.GetNextRQRecordFromDatabase(entry);
        if (result == 1) {
            ReadFailed();
            return false;
        }
        if (result == 2) {
            return true;
        }
        if (entry.cameraNumber == clsrqdbaccess::kAudioCamera) {
            // Sound alone: nothing to list.
        } else if (!IsShowableCamera(entry.cameraNumber)) {
            Log("record " + std::to_string(entry.id) + " of camera " +
                std::to_string(entry.cameraNumber) + " is not listed");
        } else {
            if (entry.ctIndex != titlesRead) {
                std::vector<uint8_t> block;
                if (db.GetCameraTitles(entry.ctIndex, block) == 0) {
                    SetCameraTitles(block, titles);
                }
                // Kept even when the read failed, so an unreadable block is not asked for again at
                // each entry. Indexes 5, 5, 7 cause two reads.
                titlesRead = entry.ctIndex;
            }
            // A camera without a title is listed under its default one, so it can be chosen.
            std::string title = titles[size_t(entry.cameraNumber)];
            // An empty title and one of spaces alone both count as missing; camera number 3 then
            // becomes "Camera 4".
            if (title.find_first_not_of(' ') == std::string::npos) {
                title = "Camera " + std::to_string(entry.cameraNumber + 1);
            }
            if (m_imageLog) {
                m_imageLog->AddText(title, entry.time, uint8_t(entry.cameraNumber), entry.id);
            }
        }
        if (result == -1) {
            return true;
        }
    }
}

void MobilePlayback::CloseRqDatabase() {
    m_imageLogMode = false;
    if (m_rqdbcls) {
        m_rqdbcls->CloseDatabase();
        m_rqdbcls.reset();
    }
    m_imageLog.reset();
    if (m_control.Settings().Bandwidth.ShowRq9Menus) {
        // The container is told 2 when sound is switched off and 1 otherwise.
        m_control.Raise().GenericStringDataCommand(ContainerData::AudioState, "",
                                                   CurrentAudio().off ? 2 : 1, 0, 0);
    }
}

void MobilePlayback::ReadFailed() {
    vb::MsgBox(GetResText(TextId::ErrorReadingFromFile), vb::vbExclamation,
               GetResText(TextId::Message));
    // Paused is cleared along with playing, so play is left stopped and not merely held.
    m_play.paused = false;
    m_play.playing = false;
    m_control.Raise().GenericCommand(ContainerCommand::DisplayCleared);
}

void MobilePlayback::EndSingleStep() {
    if (m_play.stopAfterStep) {
        // The request is cleared together with play, so the next start is not cut short after one
        // record.
        m_play.stopAfterStep = false;
        m_play.playing = false;
    }
}

// Picks a record in one of two ways. With checked images the log names the id; otherwise id stays
// -1 and the next record in the file is read. Only the second way paces pictures by sound, because
// checked images need not follow each other in the file.
void MobilePlayback::ShowNextRqRecord(bool withSound) {
    if (!m_imageLog || !m_rqdbcls) {
        return;
    }
    ScreenLayoutState& layout = m_control.Display().Layout();
    const bool singleView = layout.SingleView == 1;
    const int32_t playCamera = PlayCamera();
    const bool checked = m_imageLog->GetSel() != 0;
    int32_t id = -1;
    if (singleView) {
        if (checked) {
            id = m_imageLog->GetNextSelRecIDByCam(playCamera);
            // 0 means the log has no further checked image of this camera; the step ends with the
            // play state untouched.
            if (id == 0) {
                return;
            }
        } else if (!(withSound && m_callRecord.Audio != 0)) {
            const auto found = m_rqdbcls->MoveToNextCamera(playCamera);
            if (!found.ok() || found.value() != 0) {
                return;
            }
        }
    } else if (checked) {
        id = m_imageLog->GetNextSelRecID();
    }
    // Without this return the -1 would be taken below as a request for the next record in the
    // file.
    if (checked && id == -1) {
        // The image log could not say which image is next: nothing is played this tick.
        Log("the image log gave no next checked image");
        return;
    }
    RqStreamRecord record;
    const int32_t read =
        id == -1 ? m_rqdbcls->GetNextRecordFromDatabase(record) : m_rqdbcls->GetImage(id, record);
    if (read != 0) {
        ReadFailed();
        return;
    }
    const bool mayShow = singleView ? record.cameraNumber == playCamera
                                    : record.cameraNumber != clsrqdbaccess::kAudioCamera;
    bool show = record.cameraNumber != clsrqdbaccess::kAudioCamera;
    if (id == -1 && withSound) {
        // A record with at most one byte of sound counts as silent, and any longer one sets the
        // count back to 0. The fourth silent record in a row passes the limit, and pictures are
        // then shown without waiting for sound.
        m_play.silentRecordCount = record.audioData.size() <= 1 ? m_play.silentRecordCount + 1 : 0;
        if (m_play.silentRecordCount > kSilentLimit) {
            show = mayShow;
        } else {
            clsAudio* audio = CurrentAudio().audio.get();
            // A silent count of 0 means that this very record brought sound.
            if (audio != nullptr && m_play.silentRecordCount == 0 && LibraryAudio::Available()) {
                const bool fullSize = FullScreenMode() == 0 || FullScreenMode() == 10;
                const ControlSettings& settings = m_control.Settings();
                audio->SetNumberOfBuffers(fullSize ? settings.Bandwidth.AudioBuffersMax
                                                   : settings.Bandwidth.AudioBuffersMin);
                // Sound that finds no empty buffer is not queued, yet its bytes still count for
                // the pacing below.
                if (audio->EmptyBufferAvailable()) {
                    audio->Queue_Audio(record.audioData);
                }
            }
            if (m_play.silentRecordCount == 0) {
                m_play.queuedAudio += int32_t(record.audioData.size());
            }
            // With a window of 8000 and 3000 bytes a record, the sum goes 3000, 6000, 9000, so the
            // third record's picture is shown and the sum returns to 0. If that record may not be
            // shown, the sum is kept and the next one that may is shown at once.
            show = mayShow && m_play.queuedAudio > m_control.Settings().Bandwidth.AudioWindowWidth;
            if (show) {
                m_play.queuedAudio = 0;
            }
        }
    } else if (singleView) {
        show = show && mayShow;
    }
    // Any record read ends a single step, whether or not its picture is drawn.
    EndSingleStep();
    if (show) {
        Show(record);
    }
}

// Mirrors the forward step without sound: nothing is queued or paced, and in single view without
// checked images the file is always moved to the camera's previous record.
void MobilePlayback::ShowPreviousRqRecord() {
    if (!m_imageLog || !m_rqdbcls) {
        return;
    }
    const bool singleView = m_control.Display().Layout().SingleView == 1;
    const int32_t playCamera = PlayCamera();
    const bool checked = m_imageLog->GetSel() != 0;
    int32_t id = -1;
    if (singleView) {
        if (checked) {
            id = m_imageLog->GetPreviousSelRecIDByCam(playCamera);
            if (id == 0) {
                return;
            }
        } else {
            const auto found = m_rqdbcls->MoveToPreviousCamera(playCamera);
            if (!found.ok() || found.value() != 0) {
                return;
            }
        }
    } else if (checked) {
        id = m_imageLog->GetPreviousSelRecID();
    }
    if (checked && id == -1) {
        Log("the image log gave no previous checked image");
        return;
    }
    RqStreamRecord record;
    const int32_t read = id == -1 ? m_rqdbcls->GetPreviousRecordFromDatabase(record)
                                  : m_rqdbcls->GetImage(id, record);
    if (read != 0) {
        ReadFailed();
        return;
    }
    EndSingleStep();
    // Sound records and, in single view, pictures of other cameras still use up the step but draw
    // nothing.
    if (record.cameraNumber == clsrqdbaccess::kAudioCamera ||
        (singleView && record.cameraNumber != playCamera)) {
        return;
    }
    Show(record);
}

// Returns whether the picture was drawn. The layout fields are set before the draw call, which is
// not given the cell, camera or time.
bool MobilePlayback::Show(const RqStreamRecord& record) {
    ScreenLayoutState& layout = m_control.Display().Layout();
    if (!IsShowableCamera(record.cameraNumber)) {
        // A camera the unit does not have: passed over like a camera not on the screen.
        Log("record " + std::to_string(record.id) + " of camera " +
            std::to_string(record.cameraNumber) + " passed over");
        return false;
    }
    // Titles are applied only when the record's title index differs from the last one applied. The
    // index is stored even if the block cannot be read; the earlier titles then stay and the read
    // is not repeated for each picture.
    if (record.ctIndex != m_rqdbcls->CTIndexOfLastCamera) {
        std::vector<uint8_t> titles;
        if (m_rqdbcls->GetCameraTitles(record.ctIndex, titles) == 0) {
            SetCameraTitles(titles, m_control.CameraTitles());
        }
        m_control.Display().DrawCameraNumber(layout.ScreenMode);
        m_rqdbcls->CTIndexOfLastCamera = record.ctIndex;
    }
    const uint8_t camera = uint8_t(record.cameraNumber);
    if (layout.SingleView == 1) {
        layout.ShownCell = 0;
    } else {
        // A camera without a cell ends here, after any new titles have been applied.
        if (layout.CellOfCamera[camera] == kCameraNotShown) {
            return false;
        }
        layout.ShownCell = layout.CellOfCamera[camera];
    }
    layout.ShownFieldTime = record.time;
    m_control.Display().DrawEventFlags(camera, record.flags);
    m_control.Display().DrawQualityMark(camera, record.imageQuality);
    layout.FieldLength = int32_t(record.imageData.size());
    if (m_imageLog) {
        m_imageLog->SetMarker(record.id);
    }
    layout.ShownCamera = camera;
    return m_control.Display().DrawWaveletField(record.imageData, record.vehicleId,
                                                record.imageQuality);
}

// A failed read shows only in the returned value: no message, and the play state stays.
StoredImages::Shown MobilePlayback::ShowStoredImage(int32_t recId) {
    bool readFailed = false;
    return ShowRecord(recId, readFailed);
}

// Same path as ShowStoredImage, but a failed read tells the user and ends play.
void MobilePlayback::PlayImage(int32_t recId) {
    bool readFailed = false;
    (void)ShowRecord(recId, readFailed);
    if (readFailed) {
        ReadFailed();
    }
}

// Refuses while play runs, so a picked image does not mix with the running steps. The screen is
// cleared and laid out even when no recording is open. readFailed is set only when the database
// read fails; a camera out of range also gives Unreadable but leaves it false.
StoredImages::Shown MobilePlayback::ShowRecord(int32_t recId, bool& readFailed) {
    readFailed = false;
    if (m_play.playing) {
        return Shown::NotDrawn;
    }
    DisplayService& display = m_control.Display();
    m_control.Picture1().Cls();
    display.ShowLayout(display.Layout().ScreenMode);
    if (!m_rqdbcls) {
        return Shown::NotDrawn;
    }
    RqStreamRecord record;
    if (m_rqdbcls->GetImage(recId, record) != 0) {
        readFailed = true;
        return Shown::Unreadable;
    }
    if (!IsShowableCamera(record.cameraNumber)) {
        Log("record " + std::to_string(record.id) + " of camera " +
            std::to_string(record.cameraNumber) + " not shown");
        return Shown::Unreadable;
    }
    // The screens were laid out afresh: the titles and numbers are drawn again.
    m_rqdbcls->CTIndexOfLastCamera = clsrqdbaccess::kNoTitlesApplied;
    const bool singleView = display.Layout().SingleView == 1;
    if (singleView) {
        // Single view switches to the record's camera, so the image is shown whatever camera was
        // chosen before, and later steps follow that camera.
        m_control.SetStoredProperty("PlayCamera", com::Variant::Byte(uint8_t(record.cameraNumber)));
    } else if (display.Layout().CellOfCamera[size_t(record.cameraNumber)] == kCameraNotShown) {
        return Shown::NotDrawn;
    }
    EndSingleStep();
    return Show(record) ? Shown::Drawn : Shown::Unreadable;
}

void MobilePlayback::SetPlayPosition(float percent) {
    if (m_rqdbcls) {
        m_rqdbcls->SetPlayPosition(percent);
    }
}

void MobilePlayback::Print_Image() {
    vb::VbPrinter& printer = vb::Printer();
    // EndDoc runs only after the picture was painted, and its result replaces the earlier one, so
    // the check at the end covers both steps.
    int error = printer.PaintPicture(m_control.Picture1().Image(), 0, 0);
    if (error == vb::vbErrNone) {
        error = printer.EndDoc();
    } else {
        // A page not drawn whole is not printed later with someone else's document.
        printer.KillDoc();
    }
    if (error != vb::vbErrNone) {
        TellPrintFailed("printing the picture", error);
    }
}

} // namespace mor::readerctl
