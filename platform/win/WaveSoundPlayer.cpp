/*
 * Plays named sounds one at a time on a worker thread that the first request starts.
 * PlaySystemSound leaves a single pending name under m_lock, a newer one replacing an older; Run
 * takes it, loads the wave, opens the output if needed and writes the sound in pieces. Between
 * pieces Play asks Interrupted whether to break off. m_changed serves both directions: it wakes
 * the worker for requests and WaitIdle when a sound ends. The loaded sounds, the output and its
 * format are used by the worker without the lock.
 */
#include "platform/win/WaveSoundPlayer.h"

#include "platform/base/Format.h"
#include "platform/win/FileIo.h"
#include "platform/win/Warning.h"
#include "platform/win/WinPath.h"

#include <algorithm>
#include <chrono>

namespace mor::win {

WaveSoundPlayer::WaveSoundPlayer(SoundFileLookup lookup, PcmOutputFactory openOutput,
                                 std::function<void(std::string_view)> warn)
    : m_lookup(std::move(lookup)), m_openOutput(std::move(openOutput)), m_warn(std::move(warn)) {
    // Filled in here so that WarnOnce can call m_warn without a check. An empty lookup or output
    // factory is kept and handled where it is used.
    if (!m_warn) {
        m_warn = [](std::string_view text) { ReportWarning(text); };
    }
}

WaveSoundPlayer::~WaveSoundPlayer() {
    {
        std::lock_guard guard(m_lock);
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep. The lock is released before the join because Run needs it to see the flag.
        m_quit = true;
    }
    m_changed.notify_all();
    m_thread.RequestStop();
    m_thread.Join(kInfiniteMs);
    // Only after the join, since the worker uses m_output without a lock.
    if (m_output) {
        m_output->Drop();
    }
}

void WaveSoundPlayer::PlaySystemSound(std::string_view name) {
    std::lock_guard guard(m_lock);
    if (m_quit) {
        return;
    }
    // If A plays and B, then A are requested before the next piece, B is forgotten and A plays on.
    // After StopSounds the same name does not match here; it becomes pending and starts afresh.
    if (m_busy && m_playing == name && !m_stopRequested) {
        // Still playing: it plays on, and the next request after its end starts it again.
        m_pending.reset();
        return;
    }
    m_pending = std::string(name);
    if (!m_thread.IsRunning()) {
        // The result of the start is dropped; the name stays pending, and the next request tries
        // again if the thread is not running.
        static_cast<void>(m_thread.Start([this](CEvent&) { Run(); }));
    }
    m_changed.notify_all();
}

void WaveSoundPlayer::StopSounds() {
    std::lock_guard guard(m_lock);
    m_pending.reset();
    // Stays set until Run takes the next request, so the sound now playing breaks off at its next
    // piece.
    m_stopRequested = true;
    m_changed.notify_all();
}

// Returns false if a sound still plays or waits when the time is up.
bool WaveSoundPlayer::WaitIdle(unsigned timeoutMs) {
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [this] { return !m_busy && !m_pending; });
}

void WaveSoundPlayer::Run() {
    for (;;) {
        std::string name;
        {
            std::unique_lock lock(m_lock);
            // Reached at the start and after each sound, whether it played out, broke off or
            // failed to load, so a waiter in WaitIdle always hears of the end.
            m_busy = false;
            m_playing.clear();
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_quit || m_pending.has_value(); });
            if (m_quit) {
                return;
            }
            name = *m_pending;
            m_pending.reset();
            // Forgets a stop meant for an earlier sound. One that arrives from here on, even
            // during Load, ends this sound before its next piece.
            m_stopRequested = false;
            m_busy = true;
            m_playing = name;
        }
        std::shared_ptr<const WaveSound> sound = Load(name);
        if (sound && EnsureOutput()) {
            Play(name, *sound);
        }
    }
}

std::shared_ptr<const WaveSound> WaveSoundPlayer::Load(const std::string& name) {
    if (auto it = m_sounds.find(name); it != m_sounds.end()) {
        return it->second;
    }
    // The empty entry is made before the file is tried, so a failure is remembered as null: later
    // requests for the name return it without reading the file again.
    std::shared_ptr<const WaveSound>& slot = m_sounds[name];
    const std::optional<std::filesystem::path> file = m_lookup ? m_lookup(name) : std::nullopt;
    if (!file) {
        WarnOnce(name, Format("Sound \"%s\": no wave file is set for it", name.c_str()));
        return slot;
    }
    Result<std::optional<std::string>> bytes = ReadFileIfExists(*file);
    // Covers both a failed read and a file that does not exist; the warning tells them apart.
    if (!bytes || !bytes.value()) {
        WarnOnce(name, Format("Sound \"%s\": cannot read %s: %s", name.c_str(),
                              MessageNameOf(*file).c_str(),
                              bytes ? "no such file" : bytes.error().message.c_str()));
        return slot;
    }
    const std::string& content = *bytes.value();
    Result<WaveSound> wave =
        ParseWaveFile(std::as_bytes(std::span(content.data(), content.size())));
    if (!wave) {
        WarnOnce(name, Format("Sound \"%s\": %s is not played: %s", name.c_str(),
                              MessageNameOf(*file).c_str(), wave.error().message.c_str()));
        return slot;
    }
    slot = std::make_shared<const WaveSound>(std::move(wave.value()));
    return slot;
}

bool WaveSoundPlayer::EnsureOutput() {
    if (m_output) {
        return true;
    }
    if (m_outputFailed) {
        return false;
    }
    // Without a factory an error stands in, so both cases take the one failure path below.
    Result<std::unique_ptr<PcmOutput>> opened =
        m_openOutput ? m_openOutput() : Result<std::unique_ptr<PcmOutput>>(MakeError("none set"));
    if (!opened || !opened.value()) {
        // Tried once: a machine without a sound device stays quiet instead of retrying every
        // cycle.
        m_outputFailed = true;
        WarnOnce("", Format("Sounds are not played: no sound output (%s)",
                            opened ? "none" : opened.error().message.c_str()));
        return false;
    }
    m_output = std::move(opened.value());
    return true;
}

bool WaveSoundPlayer::Interrupted(const std::string& name) {
    std::lock_guard guard(m_lock);
    if (m_quit || m_stopRequested) {
        return true;
    }
    if (m_pending && *m_pending != name) {
        // The other name is left pending, and Run takes it as soon as Play returns.
        return true;
    }
    // The same sound asked for again while it plays: it plays on.
    m_pending.reset();
    return false;
}

void WaveSoundPlayer::Play(const std::string& name, const WaveSound& sound) {
    // Sounds of the same format follow one another without setting up the device again.
    if (!m_format || m_format->channels != sound.channels ||
        m_format->sampleRate != sound.sampleRate ||
        m_format->bitsPerSample != sound.bitsPerSample) {
        if (m_format) {
            // The device's buffer holds the other format's end.
            m_output->Drop();
        }
        Result<void> configured =
            m_output->Configure(sound.channels, sound.sampleRate, sound.bitsPerSample);
        if (!configured) {
            // With no known format, the next sound configures the device again, even if it has the
            // format used before.
            m_format.reset();
            WarnOnce(name + "/format", Format("Sound \"%s\" is not played: %s", name.c_str(),
                                              configured.error().message.c_str()));
            return;
        }
        m_format = WaveSound{sound.channels, sound.sampleRate, sound.bitsPerSample, {}};
    }
    const size_t frameBytes = static_cast<size_t>(sound.BytesPerFrame());
    // At least one frame, so the loop always advances. The piece length also bounds how much is
    // written before a stop or a new name is noticed.
    const size_t pieceFrames =
        std::max<size_t>(1, static_cast<size_t>(sound.sampleRate) * kPieceMs / 1000);
    const size_t frames = sound.FrameCount();
    for (size_t at = 0; at < frames; at += pieceFrames) {
        if (Interrupted(name)) {
            m_output->Drop();
            return;
        }
        // The last piece may be shorter: 250 frames in pieces of 100 go out as 100, 100 and 50. In
        // 16-bit stereo a frame has 4 bytes, so the second piece starts at byte 400.
        const size_t count = std::min(pieceFrames, frames - at);
        Result<void> written = m_output->Write(
            std::span(sound.samples).subspan(at * frameBytes, count * frameBytes), count);
        if (!written) {
            WarnOnce(name + "/write", Format("Sound \"%s\" broke off: %s", name.c_str(),
                                             written.error().message.c_str()));
            m_output->Drop();
            return;
        }
    }
}

void WaveSoundPlayer::WarnOnce(const std::string& key, const std::string& text) {
    // insert reports false for a key already present, so each key warns once in the player's life.
    // The suffixes "/format" and "/write" let one sound warn separately for each kind of failure.
    if (m_warned.insert(key).second) {
        m_warn(text);
    }
}

} // namespace mor::win
