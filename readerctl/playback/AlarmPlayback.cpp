/*
 * Advances alarm playback by one image a call. ShowAlarmImage reads an image from the alarm
 * database, names it to the container, brings the camera title, video standard and layout in line
 * with it, and has the display draw it. TakeCell chooses the cell and EndSingleStep stops play
 * after a one-image step. The layout and play state are shared with the rest of the control, so
 * the layout fields are filled in before the draw call.
 */
#include "readerctl/playback/AlarmPlayback.h"

#include "platform/vb/VbPictureBox.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/DisplayService.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/database/clsAlmDBAccess.h"

namespace mor::readerctl {

namespace {

constexpr int32_t kCameraCount = 32;

} // namespace

std::string AlarmTypeText(int32_t alarmType) {
    switch (alarmType) {
    case 0:
        return GetResText(TextId::Main);
    case 1:
        return GetResText(TextId::Pre);
    case 2:
        return GetResText(TextId::Post);
    case 100:
        return GetResText(TextId::MainVidloss);
    case 101:
        return GetResText(TextId::PreVidloss);
    case 102:
        return GetResText(TextId::PostVidloss);
    default:
        return "??? - ";
    }
}

// Single view keeps ShownCell as it is. The camera number is used as an index without a check
// here, so the caller must keep it within 0 to 31.
bool AlarmPlayback::TakeCell(int32_t camera) {
    ScreenLayoutState& layout = m_control.Display().Layout();
    if (layout.SingleView == 1) {
        return true;
    }
    const uint8_t cell = layout.CellOfCamera[size_t(camera)];
    if (cell == kCameraNotShown) {
        return false;
    }
    layout.ShownCell = cell;
    return true;
}

void AlarmPlayback::EndSingleStep() {
    if (m_play.stopAfterStep) {
        m_play.stopAfterStep = false;
        m_play.playing = false;
    }
}

void AlarmPlayback::ShowAlarmImage(int16_t backward) {
    AlarmImage image;
    // A missing database counts as a failed read, so both cases end play in the same way below.
    const int32_t result = m_database == nullptr ? 1
                           : backward == 0       ? m_database->GetNextImageFromDatabase(image)
                                                 : m_database->GetPreviousImageFromDatabase(image);
    if (result != 0) {
        m_play.paused = false;
        m_play.playing = false;
        m_control.Raise().GenericCommand(ContainerCommand::DisplayCleared);
        return;
    }
    // Images count from 0 and the message from 1. Widening before the addition keeps the greatest
    // 32-bit number from overflowing; a number of -1 shows as [0].
    m_control.Raise().DisplayMessage(AlarmTypeText(image.alarmType) +
                                     GetResText(TextId::AlarmImageSuffix) + " [" +
                                     std::to_string(int64_t{image.imageNumber} + 1) + "]");
    // Cameras beyond the control's 32 have no cell and no title: the image is passed over.
    if (image.cameraNumber < 0 || image.cameraNumber >= kCameraCount) {
        return;
    }
    DisplayService& display = m_control.Display();
    ScreenLayoutState& layout = display.Layout();
    const size_t camera = size_t(image.cameraNumber);
    const bool pal = image.palVideoStandard;
    const auto playCamera = m_control.StoredProperty("PlayCamera").ToLong();
    // A PlayCamera property that cannot be read as a number counts as changed, so it is written
    // afresh.
    const bool cameraChanged = !playCamera.ok() || playCamera.value() != image.cameraNumber;
    if (cameraChanged || pal != m_control.Source().isPal ||
        image.cameraTitle != m_control.CameraTitles()[camera] || image.imageNumber < 0) {
        m_control.SetStoredProperty("PlayCamera", com::Variant::Byte(uint8_t(camera)));
        m_control.CameraTitles()[camera] = image.cameraTitle;
        SourceState source = m_control.Source();
        if (layout.SingleView == 1) {
            source.isPal = pal;
            m_control.SetSource(source);
            // The picture size again for the new standard: the size code holds 10 more for
            // a source that is not PAL.
            const uint8_t read = FullScreenMode();
            // A code of 13 is handed on as 3, and 3 as it is. The new standard has to be in the
            // source before this call.
            PutFullScreenMode(m_control, read >= 10 ? uint8_t(read - 10) : read);
        } else {
            if (pal != source.isPal) {
                m_control.Picture1().Cls();
            }
            source.isPal = pal;
            m_control.SetSource(source);
            display.ShowLayout(layout.ScreenMode);
        }
        layout.LastStampTime = -1;
    }
    // Returning before EndSingleStep leaves a single step pending, so play goes on until an image
    // whose camera has a cell.
    if (!TakeCell(image.cameraNumber)) {
        return;
    }
    EndSingleStep();
    layout.ShownFieldTime = image.time;
    // A negative image number has no picture to draw: only the time stamp is renewed.
    if (image.imageNumber < 0) {
        display.DrawTimeStamp();
        return;
    }
    layout.FieldLength = int32_t(image.imageData.size());
    display.DrawWaveletField(image.imageData, "", 0);
}

void AlarmPlayback::StepAlarmIndexForward() {
    m_control.Raise().DisplayMessage(GetResText(TextId::AlarmIndex) + " [0]");
    // Camera 0 stands in for the missing picture's camera; when it has no cell, a single step
    // stays pending.
    if (!TakeCell(0)) {
        return;
    }
    EndSingleStep();
    m_control.Display().Layout().ShownFieldTime = 0;
}

void AlarmPlayback::StepAlarmIndexBack() {
    StepAlarmIndexForward();
}

} // namespace mor::readerctl
