/*
 * Moves a position of block and field through the recorded data and turns the field found there
 * into a picture, text and events. The two step methods change currentBlock and fieldIndex, call
 * LoadBlock when they leave a block, and hand a field to ShowField, for which CopyPicture fills
 * m_picture. Block describes the bytes in the slot named by cacheSlot, so the two must change
 * together. LoadBlock and FailRead let messages run, so after a false from the one or a call of
 * the other the step returns without touching its members.
 */
#include "readerctl/playback/Playback.h"

#include "readerctl/core/UnitTimeText.h"

#include "platform/base/Format.h"
#include "platform/vb/VbPictureBox.h"
#include "platform/vb/VbPrompts.h"
#include "platform/win/Warning.h"
#include "readerctl/core/BlockAudio.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/DisplayService.h"
#include "readerctl/core/LibraryAudio.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/core/clsAudio.h"

#include <algorithm>
#include <chrono>
#include <cmath>

// The field steps of a raw recorded file or clip: forward with or without sound pacing,
// backward, the blocks loaded at the edges, cameras that are not shown skipped, and the field
// shown with its text, its event letters and its WaveletInfo.

namespace mor::readerctl {

namespace {

constexpr int32_t kPacedMs = 300;   // sound queued before a picture is due (kinds 32, 16)
constexpr int32_t kSilentLimit = 3; // fields without sound before pacing stops
constexpr int kKind48AudioBuffers = 2;

} // namespace

int32_t Playback::PlayCamera() const {
    const auto camera = m_control.StoredProperty("PlayCamera").ToLong();
    return camera.ok() ? camera.value() : 0;
}

std::span<const uint8_t> Playback::CurrentBlockBytes() const {
    return CDRead ? CDRead->SlotBuffer(CurrentPlay().cacheSlot) : std::span<const uint8_t>();
}

bool Playback::CacheLoading() const {
    return CDRead && CDRead->tmrLoadData.Enabled();
}

// GetIndex may run messages until the block is in, so the file handle is compared with the one
// held at the start. On false the caller must stop: the file was closed or replaced, or FailRead
// has dealt with the error.
bool Playback::LoadBlock(int32_t block) {
    PlayState& state = State();
    const auto file = RecordedFileHandle;
    const uint8_t slot = CDRead && file ? CDRead->GetIndex(block) : frmCDRead::kNotLoaded;
    if (!file || RecordedFileHandle != file) {
        return false; // closed or replaced while the block loaded: nothing more to do
    }
    if (slot == frmCDRead::kNotLoaded) {
        state.cacheSlot = 0;
        FailRead("block " + std::to_string(block) + " could not be loaded");
        return false;
    }
    state.cacheSlot = slot;
    std::string error;
    if (!MakeBlockCurrent(CDRead->SlotBuffer(slot), Block, m_control.CameraTitles(), error)) {
        FailRead("block " + std::to_string(block) + ": " + error);
        return false;
    }
    m_control.Raise().New2MBBlockLoaded(state.currentBlock, 0, 0);
    if (m_control.Source().diskMap == DiskMapSource::Clip && m_browse) {
        m_browse->SetPlayMarker(state.currentBlock);
    }
    return true;
}

// In single view only PlayCamera's fields count and the cell is 0. Otherwise the camera number
// indexes CellOfCamera, and a number beyond the table counts as not shown. The cell has a meaning
// only when the result is true.
bool Playback::CameraShown(size_t h, uint8_t& cell) const {
    const ScreenLayoutState& layout = m_control.Display().Layout();
    const uint8_t camera = Block.FieldCamera[h];
    if (layout.SingleView == 1) {
        cell = 0;
        return camera == PlayCamera();
    }
    cell = camera < layout.CellOfCamera.size() ? layout.CellOfCamera[camera] : kCameraNotShown;
    return cell != kCameraNotShown;
}

// A silent step skips fields up to the next shown camera. With sound, kind 48 looks ahead for a
// field with sound or a shown camera, while the other kinds take one field per call and count
// queued milliseconds to decide when a picture is due.
void Playback::ReadNextFileField(bool withSound) {
    PlayState& state = State();
    if (Block.Kind() == 48 && withSound && NoAudioInBlock) {
        withSound = false;
    }
    // Advance, loading the next block at the end of this one.
    state.fieldIndex += 1;
    // A pending block change leaves the block from any field and keeps the index. With
    // currentBlock 4, fieldIndex 11 and a change pending, the step lands on block 5, field 12.
    if (state.fieldIndex >= Block.FieldCount || state.blockChangePending) {
        const bool keepIndex = state.blockChangePending;
        state.currentBlock += 1;
        if (state.currentBlock < state.blockCount) {
            if (!LoadBlock(state.currentBlock)) {
                return;
            }
            if (!keepIndex) {
                state.fieldIndex = 0;
            }
        } else {
            // The end of the file: the last field is shown again.
            state.currentBlock -= 1;
            // With 20 fields and the index just raised to 20, this gives 19 again. Sound is then
            // switched off so that the repeated field does not queue its chunk a second time.
            state.fieldIndex =
                std::max(0, std::min<int32_t>(state.fieldIndex - 1, int32_t(Block.FieldCount) - 1));
            withSound = false;
        }
        state.blockChangePending = false;
    }
    // A kept index may lie beyond the new block, and a block without fields ends here even at
    // index 0.
    if (state.fieldIndex < 0 || state.fieldIndex >= Block.FieldCount) {
        FailRead("field " + std::to_string(state.fieldIndex) + " is not in block " +
                 std::to_string(state.currentBlock));
        return;
    }

    clsAudio* audio = CurrentAudio().audio.get();
    const bool sound = withSound && audio != nullptr && LibraryAudio::Available();
    bool show = true;
    size_t h = size_t(state.fieldIndex);
    const size_t count = size_t(Block.FieldCount);
    if (sound && Block.Kind() == 48) {
        // The first field with sound or to show. Sound may come with one camera's fields only:
        // waiting for sound before every picture would leave the other cameras' cells empty.
        size_t found = count - 1;
        for (size_t i = h; i < count; ++i) {
            uint8_t cell = 0;
            if (Block.FieldAudioSectors[i] != 0 || CameraShown(i, cell)) {
                found = i;
                break;
            }
        }
        // This is the last field if none qualified. It is then not shown, and the next step runs
        // past the end and loads the following block.
        h = found;
        state.fieldIndex = int32_t(h);
        if (Block.FieldAudioSectors[h] != 0) {
            AudioFromBlock(m_sound, CurrentBlockBytes(), Block, h);
            audio->SetNumberOfBuffers(kKind48AudioBuffers);
            if (audio->EmptyBufferAvailable()) {
                audio->Queue_Audio(m_sound);
            }
            state.audioPending = 1;
        }
    } else if (sound) {
        // One byte stands for no sound, which is why the test below asks for a size above 1.
        m_sound.assign(1, 0);
        if (Block.FieldAudioSectors[h] != 0) {
            AudioFromBlock(m_sound, CurrentBlockBytes(), Block, h);
        }
        // The count starts again with each chunk of sound. Silent fields one to three still wait
        // for a picture to fall due; from the fourth on, show stays true and a field of a shown
        // camera is drawn without waiting.
        state.silentRecordCount = m_sound.size() > 1 ? 0 : state.silentRecordCount + 1;
        if (state.silentRecordCount <= kSilentLimit) {
            if (state.silentRecordCount == 0) {
                if (audio->EmptyBufferAvailable()) {
                    audio->Queue_Audio(m_sound);
                }
                AdaptAudioBuffers(int32_t(m_sound.size()));
                // At 16 bytes a millisecond a chunk of 3200 bytes adds 200. From zero, the first
                // such chunk holds the picture back and the second brings 400, which is over 300.
                state.queuedAudio += int32_t(std::nearbyint(double(m_sound.size()) / 16.0));
            }
            show = state.showNextAtOnce || state.queuedAudio > kPacedMs;
            // In single view a picture that falls due on another camera's field leaves the total
            // standing, so PlayCamera's next field need not wait again. In a grid the total is
            // cleared whichever camera the field has.
            if (show && (m_control.Display().Layout().SingleView != 1 ||
                         Block.FieldCamera[h] == PlayCamera())) {
                state.queuedAudio = 0;
            }
        }
    }

    // The camera: with sound the field is shown only when its camera is; without, the next
    // field of a shown camera is taken.
    ScreenLayoutState& layout = m_control.Display().Layout();
    uint8_t cell = 0;
    if (sound) {
        show = show && CameraShown(h, cell);
    } else {
        while (h < count && !CameraShown(h, cell)) {
            ++h;
        }
        if (h == count) {
            // The next call's increment passes the end from here. stopAfterStep stays set on this
            // return, so the stop waits until a later step finds a field.
            state.fieldIndex = int32_t(count) - 1;
            return; // the next step loads the next block
        }
        state.fieldIndex = int32_t(h);
    }
    if (show) {
        layout.ShownCell = cell;
    }

    state.showNextAtOnce = false;
    if (state.stopAfterStep) {
        state.stopAfterStep = false;
        state.playing = false;
    }
    state.stepWithAudio = false;
    if (!show) {
        return;
    }
    if (sound && Block.Kind() == 48 && state.audioPending > 0) {
        state.audioPending -= 1; // the queued chunk's picture
    }
    ShowField(h);
}

// Steps back without sound, searching down from the new index for a shown camera. With
// currentBlock 6, fieldIndex 13 and a change pending, it lands on block 5, field 12; without one,
// index 0 leads to the last field of the block before.
void Playback::ReadPreviousFileField() {
    PlayState& state = State();
    if (state.fieldIndex <= 0 || state.blockChangePending) {
        const bool keepIndex = state.blockChangePending;
        if (state.currentBlock != 0) {
            state.currentBlock -= 1;
            if (!LoadBlock(state.currentBlock)) {
                return;
            }
            // A jump to a field of this block comes one field after it.
            state.fieldIndex = keepIndex ? state.fieldIndex - 1 : int32_t(Block.FieldCount) - 1;
        } else {
            state.fieldIndex = 0; // the first field is shown again
        }
        state.blockChangePending = false;
    } else {
        state.fieldIndex -= 1;
    }
    if (state.fieldIndex < 0 || state.fieldIndex >= Block.FieldCount) {
        FailRead("field " + std::to_string(state.fieldIndex) + " is not in block " +
                 std::to_string(state.currentBlock));
        return;
    }
    int64_t h = state.fieldIndex;
    uint8_t cell = 0;
    while (h >= 0 && !CameraShown(size_t(h), cell)) {
        --h;
    }
    if (h < 0) {
        // Index 0 sends the next call into the branch that changes the block.
        state.fieldIndex = 0;
        return; // the next step loads the previous block
    }
    state.fieldIndex = int32_t(h);
    m_control.Display().Layout().ShownCell = cell;
    if (state.stopAfterStep) {
        state.stopAfterStep = false;
        state.playing = false;
    }
    ShowField(size_t(h));
}

// Checks the field's place, header and length before copying, and puts the reason for a refusal in
// why. The layout is changed only after the copy has worked, so a refused field leaves ShownCamera
// and FieldLength as they were.
bool Playback::CopyPicture(std::span<const uint8_t> block, size_t h, std::string& why) {
    if (h + 1 >= Block.FieldStart.size()) {
        why = "field " + std::to_string(h) + " is not in the block";
        return false;
    }
    // FieldStart counts sectors, with 2 for the start of the block: a value of 5 lies three
    // sectors in. The next field's start bounds this picture.
    const size_t first = (size_t(Block.FieldStart[h]) - 2) * kelvadi::kSectorBytes;
    const size_t next = (size_t(Block.FieldStart[h + 1]) - 2) * kelvadi::kSectorBytes;
    kelvadi::FieldHeader header;
    if (const auto s = kelvadi::read_wavelet_header(block, first, header);
        s != kelvadi::Status::Ok) {
        why = std::string("the header of field ") + std::to_string(h) + ": " +
              kelvadi::status_name(s);
        return false;
    }
    // The header counts words of 4 bytes, so 1000 words are 4000 bytes. Widening before the
    // multiplication keeps a large count from overflowing.
    const uint64_t length = uint64_t(header.fieldWords) * 4;
    if (length == 0) {
        why = "field " + std::to_string(h) + " has no picture";
        return false;
    }
    // Tested before the resize, so a damaged count cannot ask for a huge buffer.
    if (length > kPictureBufferBytes) {
        why = "field " + std::to_string(h) + " holds " + std::to_string(length) +
              " bytes, more than the picture buffer takes";
        return false;
    }
    if (first + length > next) {
        why = "the picture of field " + std::to_string(h) + " runs into the next field";
        return false;
    }
    m_picture.resize(size_t(length));
    if (kelvadi::swap_word(block.subspan(first), m_picture, header.fieldWords) !=
        kelvadi::Status::Ok) {
        why = "the picture of field " + std::to_string(h) + " cannot be copied";
        return false;
    }
    ScreenLayoutState& layout = m_control.Display().Layout();
    layout.ShownCamera = int16_t(header.camera);
    layout.FieldLength = int32_t(length);
    return true;
}

void Playback::DrawPicture() {
    if (m_control.Display().DrawWaveletField(m_picture, "", 0)) {
        return;
    }
    // The cell keeps its picture; the display logged the field. The container hears it once
    // for the source open now.
    if (!m_refusalTold) {
        // Set before the event is raised, so a step made from its handler does not tell it again.
        m_refusalTold = true;
        const PlayState& state = CurrentPlay();
        win::ReportWarning(
            OpenFileName + ": the field of block " + std::to_string(state.currentBlock) + " at " +
            std::to_string(state.fieldIndex) + " could not be decoded; later ones are not told");
        m_control.Raise().DisplayMessage("Error while decompressing...");
    }
}

// CopyPicture comes first because it sets ShownCamera, which the text, the event letters and the
// WaveletInfo use. A field without text is normal, but text that cannot be read closes the file
// through FailRead.
void Playback::ShowField(size_t h) {
    const PlayState& state = CurrentPlay();
    const std::span<const uint8_t> block = CurrentBlockBytes();
    std::string why;
    if (!CopyPicture(block, h, why)) {
        FailRead(why);
        return;
    }
    const ScreenLayoutState& layout = m_control.Display().Layout();
    const uint8_t camera = uint8_t(layout.ShownCamera);

    std::string text;
    if (const auto at = TextOffsetOf(Block, block, h)) {
        std::string error;
        if (!ReadAtmText(block, *at, text, error)) {
            FailRead("the text of field " + std::to_string(h) + ": " + error);
            return;
        }
        // Cameras count from 0 in the field header and from 1 in the text, so camera 3 gives "Cam
        // 4:> ".
        m_control.Raise().GenericStringCommand(ContainerText::FieldText,
                                               "Cam " + std::to_string(camera + 1) + ":> " + text);
    }
    const uint32_t time = FieldTimeOf(Block, h);
    if (!text.empty() && m_browse && m_browse->HasAtmTextLog()) {
        m_browse->AddAtmText(text, 0, state.currentBlock, uint8_t(h), time, camera);
    }
    // The code is in bits 4 and 5: 0xE0 shifted by 4 is 14, and 14 & 3 gives 2.
    const uint8_t eventCode = uint8_t((Block.FieldFlags[h] >> 4) & 3);
    m_control.Display().DrawEventFlags(camera, eventCode);
    // The container gets the picture still encoded, and gets it even when drawing is switched off
    // below.
    if (StoredFlag(m_control, "WaveletInfoEnable", false)) {
        m_control.Raise().WaveletInfo(
            com::Variant::Bytes(m_picture), int16_t(camera), m_control.CameraTitles()[camera], text,
            GeneralDateText(time), int16_t(Block.Info.videoStandard), int16_t(eventCode),
            InfoWithPosition ? state.currentBlock : 0, InfoWithPosition ? int16_t(h) : 0);
    }
    if (StoredFlag(m_control, "WaveletDisplayEnable", true)) {
        DrawPicture();
    }
}

// Playing is cleared before the box opens, because messages go on running behind it, and once more
// afterwards in case one of them set it again. The life record is held in a local copy, since this
// object may be destroyed meanwhile.
void Playback::FailRead(const std::string& why) {
    win::ReportWarning(OpenFileName + ": " + why);
    const std::shared_ptr<Life> life = m_life;
    const uint64_t generation = life->generation;
    State().playing = false;
    vb::MsgBox(GetResText(TextId::ProblemReadingFileReselect), vb::vbOKOnly,
               GetResText(TextId::WarningMessage));
    // Messages ran while the box was up: the control may be gone or another file open.
    if (!life->alive || life->generation != generation) {
        return;
    }
    State().playing = false;
    m_control.Raise().GenericCommand(ContainerCommand::DisplayCleared);
    CloseRawFile();
    SourceState source = m_control.Source();
    source.open = false;
    m_control.SetSource(source);
    m_control.Picture1().Cls();
    SetDefaultCameraTitles(m_control.CameraTitles());
    ResetPlayState();
}

// Keeps the latest chunk sizes in a ring, each new one written over the oldest, and derives the
// buffer count from their sum. A sum of 0 keeps the 30 buffers and avoids the division.
void Playback::AdaptAudioBuffers(int32_t chunkBytes) {
    m_recentAudioAt = (m_recentAudioAt + 1) % int(m_recentAudioSizes.size());
    m_recentAudioSizes[size_t(m_recentAudioAt)] = chunkBytes;
    int64_t sum = 0;
    for (int32_t size : m_recentAudioSizes) {
        sum += size;
    }
    int buffers = 30;
    if (sum != 0) {
        // Chunks of the recent average length (16 bytes a millisecond) that make 500 ms.
        const double n = std::clamp(500.0 / (double(sum) / 80.0), 2.0, 30.0);
        buffers = int(std::nearbyint(n));
    }
    if (clsAudio* audio = CurrentAudio().audio.get()) {
        audio->SetNumberOfBuffers(buffers);
    }
}

} // namespace mor::readerctl
