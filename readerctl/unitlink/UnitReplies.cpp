/*
 * Passes a unit's replies on to its own image handler or to the recording and export objects,
 * which it asks of the host at each call. The control and the host are held by reference, so both
 * must outlive this object. Replies with no override here are left to the base class.
 */
#include "readerctl/unitlink/UnitReplies.h"

#include "readerctl/core/ControlContext.h"
#include "readerctl/core/DisplayService.h"

namespace mor::readerctl {

namespace {
constexpr int16_t kConnectedUnit = 1;
} // namespace

UnitReplies::UnitReplies(ControlContext& control, UnitLink& link, LiveImageControl& host,
                         DiskReplyHandling* disk, ClipRecorder* clip)
    : DiskClipReplies(disk, clip), m_control(control), m_host(host), m_images(control, link, host) {
}

bool UnitReplies::HandleImagePacket(std::span<const uint8_t> data) {
    return m_images.HandleImagePacket(data, ImageForm::Plain, false, std::string(), 0);
}

bool UnitReplies::HandleImageWithAudio(std::span<const uint8_t> data, int16_t source) {
    return m_images.HandleImageAudioPacket(data, source == kConnectedUnit);
}

void UnitReplies::HandleVideoFormat(std::span<const uint8_t> data) {
    // In spite of the method's name, the data goes to the handler of audio replies.
    m_images.HandleAudioReply(data);
}

void UnitReplies::RefreshTimeOverlay() {
    ScreenLayoutState& layout = m_control.Display().Layout();
    layout.LastStampTime = -1;
    layout.ShowStampOnce = true;
}

void UnitReplies::ForgetLastBlockShown() {
    m_images.LastBlockShown = -1;
}

bool UnitReplies::RecordFileOpen() const {
    return m_host.Recording().RecordFileOpen();
}

void UnitReplies::AddRecordFileCameraTitles(std::span<const uint8_t> data) {
    m_host.Recording().AddRecordFileCameraTitles(data);
}

void UnitReplies::ReleaseRecordDatabase() {
    m_host.Recording().ReleaseRecordDatabase();
}

void UnitReplies::ExportBlock(std::span<const uint8_t> data) {
    m_host.Export().NewBlock(data);
}

bool UnitReplies::ExportDatabaseOpen() const {
    return m_host.Export().ExportDatabase() != nullptr;
}

void UnitReplies::ExportImage(int32_t block) {
    m_host.Export().NewImage(block);
}

void UnitReplies::LinkEnded() {
    // An override replaces the base's work, so the base is called by name; without this call the
    // disk and clip side would not hear that the link ended.
    DiskClipReplies::LinkEnded();
    m_host.Export().LinkEnded();
}

} // namespace mor::readerctl
