#pragma once
// System sounds by name ("alarms", "exclamation"), played without waiting as sndPlaySound with
// SND_ASYNC plays them. The program asks through this interface; a back-end stands behind it:
//   SilentSoundPlayer     plays nothing (a console without sound, the master build);
//   RecordingSoundPlayer  keeps the names asked for (tests);
//   WaveSoundPlayer       plays the wave file configured for each name (WaveSoundPlayer.h).
// Every member may be called from any thread.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace mor::win {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts the sound and returns at once. A sound that cannot be played is no error for the
    // caller: the back-end says so once in its own way.
    virtual void PlaySystemSound(std::string_view name) = 0;
    // Ends what is playing.
    virtual void StopSounds() = 0;
};

class SilentSoundPlayer final : public SoundPlayer {
public:
    void PlaySystemSound(std::string_view) override {}
    void StopSounds() override {}
};

class RecordingSoundPlayer final : public SoundPlayer {
public:
    void PlaySystemSound(std::string_view name) override;
    void StopSounds() override;

    std::vector<std::string> Played() const;
    int Stops() const;
    // How many times `name` was asked for.
    int Count(std::string_view name) const;
    void Clear();

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_played;
    int m_stops = 0;
};

} // namespace mor::win
