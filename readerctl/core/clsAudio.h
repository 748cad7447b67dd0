#pragma once
// The control's wave audio: 16-bit samples at 8 kHz, mono, queued into a ring of 40 output
// buffers (2.275 s each) over the wave output device. The buffers are allocated once when the
// output opens and reused; the device's thread hands each back through WaveOutDone, which
// marks its entry free. Callers ask EmptyBufferAvailable before Queue_Audio and pace by it.

#include "readerctl/core/SmallHelpers.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace mor::readerctl {

// What Initialize_Audio raises when the output cannot be opened.
struct AudioError {
    int32_t number = 0; // 29680 plus the device's code
    std::string source;
    std::string description;
};

class clsAudio {
public:
    static constexpr uint32_t kEntryBytes = 36400;
    static constexpr int32_t kOpenErrorBase = 29680;

    clsAudio();
    ~clsAudio();
    clsAudio(const clsAudio&) = delete;
    clsAudio& operator=(const clsAudio&) = delete;

    // The control's audio-off switch, read by Queue_Audio (off when none is given).
    void SetMutedSwitch(std::function<bool()> audioMuted) { m_audioMuted = std::move(audioMuted); }

    // Callers call it before ResetAudio; there is nothing to stop.
    void StopPlay() {}
    // Opens the wave output and sets up the 40 entries: 0, or the number of the error raised
    // (RaisedError() tells it whole); the object is then unusable.
    int32_t Initialize_Audio();
    const AudioError& RaisedError() const { return m_error; }
    // Resets the device, unprepares the free entries' headers and closes it: 0, or 1 when a
    // step failed.
    int32_t Terminate_Audio();
    // Copies the block (at most 36,400 bytes) into the first free entry in use and plays it: 1
    // when no entry in use was free and the block was dropped, else 0.
    int32_t Queue_Audio(std::span<const uint8_t> block);
    // Hands every filled, unwritten entry in use to the device; always 0.
    int32_t Play_Audio();
    bool EmptyBufferAvailable() const;
    void PauseAudio();
    void RestartAudio();
    // Stops the device; every written entry comes back free before it returns.
    void ResetAudio();
    // Entries in use, 1 to 40 (a count outside is brought inside).
    void SetNumberOfBuffers(int count);
    int NumberOfBuffers() const { return m_buffers; }

    bool IsOpen() const { return m_device != nullptr; }
    AudioBufferTable& Table() { return *m_table; }
    const WaveHeader& Header(int entry) const { return m_headers[static_cast<size_t>(entry)]; }

private:
    // Logged once per open device: the next failures are alike.
    void WarnOnce(const std::string& what, uint32_t code);

    std::unique_ptr<AudioBufferTable> m_table;
    std::array<WaveHeader, kAudioBufferCount> m_headers{};
    std::unique_ptr<win::WaveOut> m_device;
    std::function<bool()> m_audioMuted;
    AudioError m_error;
    int m_buffers = kAudioBufferCount;
    bool m_warned = false;
};

} // namespace mor::readerctl
