#pragma once
// The link's reply handlers for what the disk and clip handling serve: the disk maps, the disk
// list, search results and progress, the unit files, and the clip's blocks. The other replies
// are the control's fuller set's (UnitReplies), which builds on this one. A part that is not
// given leaves its replies unanswered.

#include "readerctl/core/UnitReplyHandlers.h"
#include "readerctl/unitlink/ClipRecorder.h"
#include "readerctl/unitlink/DiskReplyHandling.h"

namespace mor::readerctl {

class DiskClipReplies : public UnitReplyHandlers {
public:
    DiskClipReplies(DiskReplyHandling* disk, ClipRecorder* clip) : m_disk(disk), m_clip(clip) {}
    DiskClipReplies(DiskReplyHandling& disk, ClipRecorder& clip) : DiskClipReplies(&disk, &clip) {}

    void DiskMap(std::span<const uint8_t> data) override {
        if (m_disk) {
            m_disk->DiskMap(data);
        }
    }
    void MobileDiskMap(std::span<const uint8_t> data) override {
        if (m_disk) {
            m_disk->MobileDiskMap(data);
        }
    }
    void DiskList(std::span<const uint8_t> data) override {
        if (m_disk) {
            m_disk->DiskList(data);
        }
    }
    void SearchResults(std::span<const uint8_t> data) override {
        if (m_disk) {
            m_disk->SearchResults(data);
        }
    }
    void SearchProgress(uint8_t percent) override {
        if (m_disk) {
            m_disk->SearchProgress(percent);
        }
    }
    void UnitLogFile(std::span<const uint8_t> data) override {
        if (m_disk) {
            m_disk->UnitLogFile(data);
        }
    }
    void WalletFile(std::span<const uint8_t> data) override {
        if (m_disk) {
            m_disk->WalletFile(data);
        }
    }
    void PlayFromEntry(int32_t entry) override {
        if (m_disk) {
            m_disk->PlayFromEntry(entry);
        }
    }
    bool ClipRecording() const override { return m_clip && m_clip->ClipRecording(); }
    void SaveClipBlock(std::span<const uint8_t> data) override {
        if (m_clip) {
            m_clip->SaveClipBlock(data);
        }
    }
    void LinkEnded() override {
        if (m_clip) {
            m_clip->LinkEnded();
        }
    }
    void RequestTimedOut() override {
        if (m_clip) {
            m_clip->BlockUnanswered();
        }
    }

private:
    DiskReplyHandling* m_disk;
    ClipRecorder* m_clip;
};

} // namespace mor::readerctl
