#pragma once
// The control's audio output: the 40-entry buffer table over a wave output device. The
// interface thread fills free entries and queues them; the device's thread hands each back
// through WaveOutDone, which marks it free again. Sound itself (decoding, volume, the buffer
// counts of playback) is added by the audio tools.

#include "readerctl/core/SmallHelpers.h"

#include <cstdint>
#include <memory>
#include <span>

namespace mor::readerctl {

class clsAudio {
public:
    clsAudio();
    ~clsAudio();
    clsAudio(const clsAudio&) = delete;
    clsAudio& operator=(const clsAudio&) = delete;

    // Opens the wave output: 0 when done, 1 when it cannot be opened.
    int Initialize_Audio();
    // How many of the 40 buffers playback uses (1 to 40).
    void SetNumberOfBuffers(int count);
    int NumberOfBuffers() const { return m_buffers; }
    // Copies `samples` into a free buffer and queues it; false when no buffer is free or the
    // device is closed.
    bool QueueSamples(std::span<const uint8_t> samples);
    // Buffers free for filling now, of those in use.
    int FreeBuffers() const;
    // Closes the device: every queued buffer comes back first.
    void Terminate_Audio();

    AudioBufferTable& Table() { return *m_table; }

private:
    std::unique_ptr<AudioBufferTable> m_table;
    std::array<WaveHeader, kAudioBufferCount> m_headers{};
    std::unique_ptr<win::WaveOut> m_device;
    int m_buffers = kAudioBufferCount;
};

} // namespace mor::readerctl
