#pragma once
// The wave output devices that play on a thread of their own: the thread takes the written
// buffers in order, hands them to a sink in pieces of 20 ms and tells the callback when each is
// done. A sink that does not wait by itself (the silent device, the wave file) is paced by the
// player at the real rate, so a buffer comes back when it would have been heard.

#include "platform/win/WaveOut.h"

#include <condition_variable>
#include <deque>
#include <span>
#include <thread>

namespace mor::win {

class PlaybackSink {
public:
    virtual ~PlaybackSink() = default;
    // At the open: MMSYSERR_NOERROR, or why the device cannot be opened.
    virtual uint32_t Start() = 0;
    // Plays one piece of 16-bit samples; a sink that waits for its device returns true from
    // Paces().
    virtual void Play(std::span<const uint8_t> piece) = 0;
    virtual bool Paces() const { return false; }
    // Reset: what waits in the device's own buffer is dropped.
    virtual void Drop() {}
    // At the close, after the last piece: MMSYSERR_NOERROR or what failed.
    virtual uint32_t Finish() { return MMSYSERR_NOERROR; }
};

// Whether libasound.so.2 loads and has the calls the sound player's ALSA output uses (the
// sound-card device refuses to open with "no driver" otherwise).
bool AlsaLibraryLoads();

class WaveOutPlayer final : public WaveOut {
public:
    static constexpr size_t kPieceBytes = 20 * kWaveBytesPerMs;

    explicit WaveOutPlayer(std::unique_ptr<PlaybackSink> sink);
    ~WaveOutPlayer() override;

    uint32_t Open(WaveOutProc callback, uintptr_t instance) override;
    uint32_t Pause() override;
    uint32_t Restart() override;
    uint32_t Reset() override;
    uint32_t Close() override;

protected:
    uint32_t Queue(WaveHdr* header) override;
    bool Queued(const WaveHdr* header) override;

private:
    void Run();

    std::unique_ptr<PlaybackSink> m_sink;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<WaveHdr*> m_queue;
    size_t m_offset = 0;   // bytes of the front buffer played
    unsigned m_resets = 0; // counts Reset calls, so the thread sees one that came meanwhile
    bool m_busy = false;   // the thread plays a piece or hands a buffer back
    bool m_paused = false;
    bool m_stop = false;
    bool m_open = false;
    std::thread m_thread;
};

} // namespace mor::win
