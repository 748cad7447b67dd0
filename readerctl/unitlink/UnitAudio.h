#pragma once
// A unit's live sound: the mu-law of image packets with audio (101/102) and of audio replies
// (111/0) as 16-bit samples, queued on the library's audio output only while the container
// turned live sound on (EnableAudio -1, not merely 1) and playback is not holding it back. The
// samples of the last packet with audio are kept: every later mobile-unit row carries them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace mor::readerctl {

class UnitLinkService;

class UnitAudio {
public:
    explicit UnitAudio(UnitLinkService& link);

    // The samples of an image packet with audio: `count` mu-law bytes from `start`; none (one
    // zero byte) for count 0. False, with no samples, when the bytes are not all in the packet.
    bool TakePacketAudio(std::span<const uint8_t> packet, size_t start, size_t count);
    // Queues samples on the audio output when live sound may play now; true when they went.
    static bool QueueLive(std::span<const uint8_t> samples);
    // Whether live sound may be queued now: the output exists, EnableAudio gave -1 and
    // playback does not hold unit sound back.
    static bool LiveSoundOn();

    // The samples of the last image packet with audio (one zero byte when it had none).
    const std::vector<uint8_t>& AudioBuffer() const { return m_audioBuffer; }
    // Its mu-law length.
    uint16_t AudioLength() const { return m_audioLength; }
    // The unit has no further audio for now: the engine asks for images instead.
    bool NoMoreAudio() const;
    void SetNoMoreAudio(bool none);
    // The block of the last image packet with audio, for the disk view.
    int32_t LastPacketBlock = 0;

private:
    UnitLinkService& m_link;
    std::vector<uint8_t> m_audioBuffer;
    uint16_t m_audioLength = 0;
};

} // namespace mor::readerctl
