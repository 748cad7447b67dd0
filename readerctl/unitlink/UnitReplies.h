#pragma once
// The control's handlers of a unit's replies beyond the link itself: image packets with and
// without sound and the audio replies go to the image handler; the disk maps, the disk list,
// search results and progress, the unit files and the clip's blocks to the disk replies and the
// clip recorder; the record file's title rows and release to the record file; the export's
// blocks and end notice to the export window.

#include "readerctl/unitlink/DiskClipReplies.h"
#include "readerctl/unitlink/ImagePackets.h"

#include <cstdint>
#include <span>

namespace mor::readerctl {

class ControlContext;
class UnitLink;

class UnitReplies : public DiskClipReplies {
public:
    // Without the disk replies or the clip recorder their members do what the null handlers do.
    UnitReplies(ControlContext& control, UnitLink& link, LiveImageControl& host,
                DiskReplyHandling* disk = nullptr, ClipRecorder* clip = nullptr);

    bool HandleImagePacket(std::span<const uint8_t> data) override;
    // Only a connected unit's packets (source 1) may go into the mobile unit's database.
    bool HandleImageWithAudio(std::span<const uint8_t> data, int16_t source) override;
    void HandleVideoFormat(std::span<const uint8_t> data) override;
    void ForgetLastBlockShown() override;
    void EndOfPlay() override { m_host.EndOfPlay(); }
    // A mobile unit's call shows its images' time although no source is open.
    void RefreshTimeOverlay() override;
    // A picked hit of the mobile unit's database: playback steps to it.
    void StepOneField(bool forward) override { m_host.StepOneField(forward); }
    bool Playing() const override { return CurrentPlay().playing; }

    // The export window: the ".60D" export's blocks, and the end of a played ".rqb" span.
    void ExportBlock(std::span<const uint8_t> data) override;
    bool ExportDatabaseOpen() const override;
    void ExportImage(int32_t block) override;
    // The clip and the export window both end what they have under way.
    void LinkEnded() override;

    bool RecordFileOpen() const override;
    void AddRecordFileCameraTitles(std::span<const uint8_t> data) override;
    void ReleaseRecordDatabase() override;

    ImagePackets& Images() { return m_images; }

private:
    ControlContext& m_control;
    LiveImageControl& m_host;
    ImagePackets m_images;
};

} // namespace mor::readerctl
