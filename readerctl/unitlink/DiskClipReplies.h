#pragma once
// The link's reply handlers for what the disk and clip handling serve: the disk maps, the disk
// list, search results and progress, the unit files, and the clip's blocks. The other replies
// keep their null handlers here; a fuller set of handlers forwards these members the same way.

#include "readerctl/core/UnitReplyHandlers.h"
#include "readerctl/unitlink/ClipRecorder.h"
#include "readerctl/unitlink/DiskReplyHandling.h"

namespace mor::readerctl {

class DiskClipReplies : public UnitReplyHandlers {
public:
    DiskClipReplies(DiskReplyHandling& disk, ClipRecorder& clip) : m_disk(disk), m_clip(clip) {}

    void DiskMap(std::span<const uint8_t> data) override { m_disk.DiskMap(data); }
    void MobileDiskMap(std::span<const uint8_t> data) override { m_disk.MobileDiskMap(data); }
    void DiskList(std::span<const uint8_t> data) override { m_disk.DiskList(data); }
    void SearchResults(std::span<const uint8_t> data) override { m_disk.SearchResults(data); }
    void SearchProgress(uint8_t percent) override { m_disk.SearchProgress(percent); }
    void UnitLogFile(std::span<const uint8_t> data) override { m_disk.UnitLogFile(data); }
    void WalletFile(std::span<const uint8_t> data) override { m_disk.WalletFile(data); }
    bool ClipRecording() const override { return m_clip.ClipRecording(); }
    void SaveClipBlock(std::span<const uint8_t> data) override { m_clip.SaveClipBlock(data); }

private:
    DiskReplyHandling& m_disk;
    ClipRecorder& m_clip;
};

} // namespace mor::readerctl
