#include "readerctl/control/Vidmora.h"

#include "platform/vb/VbWait.h"

#include <chrono>

namespace mor::readerctl {

namespace {

// The search windows of the control until the browsing windows are part of it: nothing is
// shown, and the scan still lets the message loop run once per block.
class ControlSearchWindows final : public SearchWindows {
public:
    void Yield() override {
        vb::WaitPumping([] { return true; }, std::chrono::milliseconds(0));
    }
};

constexpr uint32_t kTmrTestIdleMs = 300;

} // namespace

void Vidmora::AttachSearches() {
    m_searchWindows = std::make_unique<ControlSearchWindows>();
    RecordedFilePlay play;
    play.openFile = [this]() -> std::optional<RecordedFileReader> {
        if (!Source().open || Source().kind != SourceKind::RawFile ||
            !m_playback->RecordedFileHandle) {
            return std::nullopt;
        }
        return ReaderOfFile(m_playback->RecordedFileHandle, CurrentPlay().blockCount);
    };
    // As a chosen search result plays: exactly that field.
    play.playFoundField = [this](int32_t block, uint8_t field, uint8_t) {
        m_playback->JumpTo(block, field, Playback::JumpKind::ExactField);
        if (!CurrentPlay().playing) {
            Raise().GenericCommand(11);
            Raise().GenericCommand(24);
        }
        Raise().GenericStringCommand(6, "");
    };
    play.playNearest = [this](int32_t block, int32_t field) {
        m_playback->JumpTo(block, field, Playback::JumpKind::ExactField);
        Raise().GenericCommand(11);
        Raise().GenericCommand(24);
        Raise().GenericStringCommand(6, "");
    };
    m_fileSearch = std::make_unique<RecordedFileSearch>(Raise(), *m_searchWindows, std::move(play));
    ContainerSearchPlay unitPlay;
    unitPlay.stepForward = [this] { m_playback->StepOneField(true); };
    unitPlay.jumpTo = [this](int32_t block, int32_t field) {
        m_playback->JumpTo(block, field, Playback::JumpKind::BlockEdge);
    };
    unitPlay.playing = [] { return CurrentPlay().playing; };
    unitPlay.oneCameraShown = [this] { return m_display->Layout().SingleView == 1; };
    unitPlay.setPlayCamera = [this](int32_t camera) { (void)m_playback->SetPlayCamera(camera); };
    m_containerSearch = std::make_unique<ContainerSearch>(*this, std::move(unitPlay));
    // A scan is scheduled by setting the interval to 250 and enabling the timer; its tick runs
    // it, and the interval back at 300 lets the next one be scheduled.
    TmrTest.onTimer = [this] {
        TmrTest.SetEnabled(false);
        m_fileSearch->SearchRecordedFile();
        TmrTest.SetInterval(kTmrTestIdleMs);
    };
}

} // namespace mor::readerctl
