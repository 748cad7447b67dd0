/*
 * Converts the mu-law bytes of a packet into kept 16-bit samples and, separately, hands samples to
 * the shared audio output when it may play now. Queuing leaves the kept samples alone, and the
 * no-more-audio flag lives in the link's requests rather than here.
 */
#include "readerctl/unitlink/UnitAudio.h"

#include "readerctl/core/BlockAudio.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/core/UnitLinkService.h"
#include "readerctl/core/clsAudio.h"

namespace mor::readerctl {

namespace {
// What EnableAudio must have been given for a unit's live sound: True, not any value but 0.
constexpr int16_t kLiveSoundEnabled = -1;
} // namespace

UnitAudio::UnitAudio(UnitLinkService& link) : m_link(link), m_audioBuffer(1, 0) {}

bool UnitAudio::TakePacketAudio(std::span<const uint8_t> packet, size_t start, size_t count) {
    m_audioLength = uint16_t(count);
    if (count == 0) {
        m_audioBuffer.assign(1, 0);
        return true;
    }
    // The conversion writes into the kept buffer, so a failure resets buffer and length together
    // and no earlier packet's samples remain.
    if (!MuLawToLinear(m_audioBuffer, packet, start, count)) {
        m_audioBuffer.assign(1, 0);
        m_audioLength = 0;
        return false;
    }
    return true;
}

bool UnitAudio::LiveSoundOn() {
    const AudioState& audio = CurrentAudio();
    return audio.audio != nullptr && audio.enabled == kLiveSoundEnabled && !audio.hold;
}

bool UnitAudio::QueueLive(std::span<const uint8_t> samples) {
    // Fewer than two bytes hold no whole 16-bit sample.
    if (!LiveSoundOn() || samples.size() < 2) {
        return false;
    }
    clsAudio& output = *CurrentAudio().audio;
    if (!output.EmptyBufferAvailable()) {
        return false;
    }
    return output.Queue_Audio(samples) == 0;
}

bool UnitAudio::NoMoreAudio() const {
    return m_link.Requests().NoMoreAudio;
}

void UnitAudio::SetNoMoreAudio(bool none) {
    m_link.Requests().NoMoreAudio = none;
}

} // namespace mor::readerctl
