#pragma once
// The real sound back-end: each system sound name has a wave file (the lookup says which, or
// none), decoded once and written to a PCM output on a thread of the player's own, so a
// caller never waits for the sound.
//
// A request for the sound that is still playing lets it play on, so a caller asking every
// 200 ms hears the sound through and then again, never cut into pieces; a request for another
// sound ends the one playing and starts it. What cannot be played (no file configured, a file
// missing or not a PCM wave, no sound device) is reported once through the warning hook and
// the player stays silent for it; nothing fails for the caller.

#include "platform/base/Result.h"
#include "platform/win/Sound.h"
#include "platform/win/WaveFile.h"
#include "platform/win/WorkerThread.h"

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace mor::win {

// Where the PCM goes: a sound device, or a test's recorder.
class PcmOutput {
public:
    virtual ~PcmOutput() = default;
    // Sets the device up for this format; called again when the format changes.
    virtual Result<void> Configure(int channels, int sampleRate, int bitsPerSample) = 0;
    // Writes whole frames, waiting while the device's buffer is full.
    virtual Result<void> Write(std::span<const std::byte> frames, size_t frameCount) = 0;
    // Drops what still waits in the device's buffer (a sound is cut off).
    virtual void Drop() = 0;
};

// The wave file of a system sound name, or none.
using SoundFileLookup = std::function<std::optional<std::filesystem::path>(std::string_view)>;
// Opens the output when the first sound is to be played; an error leaves the player silent.
using PcmOutputFactory = std::function<Result<std::unique_ptr<PcmOutput>>()>;

class WaveSoundPlayer final : public SoundPlayer {
public:
    // The output is written in pieces of this length, so another request is taken up soon.
    static constexpr int kPieceMs = 20;

    // What cannot be played is told to `warn` (by default the warning hook).
    WaveSoundPlayer(SoundFileLookup lookup, PcmOutputFactory openOutput,
                    std::function<void(std::string_view)> warn = {});
    // Ends the sound and joins the thread.
    ~WaveSoundPlayer() override;
    WaveSoundPlayer(const WaveSoundPlayer&) = delete;
    WaveSoundPlayer& operator=(const WaveSoundPlayer&) = delete;

    void PlaySystemSound(std::string_view name) override;
    void StopSounds() override;

    // Waits until nothing is playing or waiting (tests); false when `timeoutMs` ran out.
    bool WaitIdle(unsigned timeoutMs);

private:
    void Run();
    // The decoded sound of a name; null (reported once) when it cannot be played.
    std::shared_ptr<const WaveSound> Load(const std::string& name);
    // Plays the sound to its end unless another request or a stop comes first.
    void Play(const std::string& name, const WaveSound& sound);
    // Player thread: whether the sound `name` must end now (a stop, another sound, the end).
    bool Interrupted(const std::string& name);
    bool EnsureOutput();
    void WarnOnce(const std::string& key, const std::string& text);

    SoundFileLookup m_lookup;
    PcmOutputFactory m_openOutput;
    std::function<void(std::string_view)> m_warn;

    std::mutex m_lock; // guards the members below it up to the thread
    std::condition_variable m_changed;
    std::optional<std::string> m_pending;
    std::string m_playing;
    bool m_stopRequested = false;
    bool m_quit = false;
    bool m_busy = false;
    WorkerThread m_thread;

    // Player thread only.
    std::unique_ptr<PcmOutput> m_output;
    bool m_outputFailed = false;
    std::optional<WaveSound> m_format; // the format the output is set up for
    std::map<std::string, std::shared_ptr<const WaveSound>> m_sounds;
    std::set<std::string> m_warned;
};

// The ALSA back-end, through the libasound.so.2 that the system has (loaded when the first
// sound plays; without it the error says so). `device` is an ALSA device name ("default").
Result<std::unique_ptr<PcmOutput>> OpenAlsaOutput(const std::string& device);

} // namespace mor::win
