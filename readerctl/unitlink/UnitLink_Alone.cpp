// The link before the control binds its neighbours and reply handlers, or after it lets them
// go: what a neighbour would do is not done, and a reply beyond the link is dropped. The
// control binds both where it builds its rooms (Vidmora_UnitLink.cpp).

#include "readerctl/core/OwnedState.h"
#include "readerctl/unitlink/UnitLink.h"

namespace mor::readerctl {

class UnitLink::AloneNeighbours final : public UnitLinkNeighbours {
public:
    // No server room: a viewer's request is not answered.
    void HandleRemoteRequest(const std::vector<uint8_t>&) override {}
    // No disk view.
    void DiskViewDataFlags(uint8_t) override {}
    // No dial-up line: dialling fails, and there is no far end.
    int16_t DialNumber(const std::string&) override { return 1; }
    void WaitAWhile(int16_t) override {}
    void HangUp() override {}
    std::string DialUpRemoteAddress() override { return "1.1.1.1"; }
    // No playback, picture, tables or windows of a control to reset or close.
    void StopPlaying() override {}
    bool Playing() const override { return false; }
    void HideSelectionFrame() override {}
    void ResetConnectionTables() override {}
    void ResetActivitySearch() override {}
    void ClearAtmLog() override {}
    void CloseConnectionWindows() override {}
    void CloseRecordDatabases(uint8_t) override {}
    void ClearPicture() override {}
    void StartPlayForward() override {}
};

class UnitLink::AloneReplyHandlers final : public UnitReplyHandlers {
public:
    // No picture: an image does not end its request; no one plays, records or exports it.
    bool HandleImagePacket(std::span<const uint8_t>) override { return false; }
    bool HandleImageWithAudio(std::span<const uint8_t>, int16_t) override { return false; }
    void HandleVideoFormat(std::span<const uint8_t>) override {}
    void RefreshTimeOverlay() override {}
    // No disk view or search windows.
    void DiskMap(std::span<const uint8_t>) override {}
    void MobileDiskMap(std::span<const uint8_t>) override {}
    void DiskList(std::span<const uint8_t>) override {}
    void SearchResults(std::span<const uint8_t>) override {}
    void SearchProgress(uint8_t) override {}
    // No files written.
    void UnitLogFile(std::span<const uint8_t>) override {}
    void WalletFile(std::span<const uint8_t>) override {}
    bool ClipRecording() const override { return false; }
    void SaveClipBlock(std::span<const uint8_t>) override {}
    void LinkEnded() override {}
    void RequestTimedOut() override {}
    void ExportBlock(std::span<const uint8_t>) override {}
    bool ExportDatabaseOpen() const override { return false; }
    void ExportImage(int32_t) override {}
    bool RecordFileOpen() const override { return false; }
    void AddRecordFileCameraTitles(std::span<const uint8_t>) override {}
    void ReleaseRecordDatabase() override {}
    // No playback beyond the shared play state.
    void PlayFromEntry(int32_t) override {}
    void EndOfPlay() override {}
    void ForgetLastBlockShown() override {}
    bool Playing() const override { return CurrentPlay().playing; }
    void StepOneField(bool) override {}
};

void UnitLink::MakeAloneParts() {
    m_aloneNeighbours = std::make_unique<AloneNeighbours>();
    m_aloneReplyHandlers = std::make_unique<AloneReplyHandlers>();
}

} // namespace mor::readerctl
