// The wave sound player on an output that records what reaches it: the configured file's
// samples are written, what cannot be played is reported once and stays silent, the sound
// that plays on is never cut into pieces, and another sound ends it.

#include "platform/win/WaveSoundPlayer.h"

#include "platform/base/Format.h"
#include "platform/win/Warning.h"
#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>

namespace {

using namespace mor::win;

// Each fixture test writes small wave files to a temporary folder and hands a player two
// callbacks: one maps a sound name to a file, the other opens an output that appends to a shared
// log. A test asks for sounds, waits until the player is idle, then compares the log and the
// collected warnings with what it expects. Where timing matters, a gate in the log holds a write
// so that the next request surely arrives mid-sound. The order is then close the gate, play, wait
// at the gate, send the request, open the gate, wait for idle.
constexpr unsigned kWaitMs = 20000;

// A mono 16-bit 8000 Hz wave file of `frames` samples, each sample its own frame number + `base`.
std::string WaveBytes(int frames, uint16_t base) {
    std::string data;
    for (int i = 0; i < frames; ++i) {
        const uint16_t sample = static_cast<uint16_t>(base + i);
        // Wave samples are little-endian, so the low byte goes first: 0x1001 is stored as 01 10.
        data.push_back(static_cast<char>(sample & 0xFF));
        data.push_back(static_cast<char>(sample >> 8));
    }
    auto u32 = [](uint32_t v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    };
    // The explicit length 4 keeps the zero bytes, since a string built from the bare literal would
    // end at the first one. The fields are PCM (1), 1 channel, 8000 frames a second, 16000 bytes a
    // second (8000 * 2), 2 bytes a frame and 16 bits a sample.
    const std::string fmt = std::string("fmt ") + u32(16) + std::string("\x01\x00\x01\x00", 4) +
                            u32(8000) + u32(16000) + std::string("\x02\x00\x10\x00", 4);
    const std::string body = "WAVE" + fmt + "data" + u32(static_cast<uint32_t>(data.size())) + data;
    // The RIFF size counts what follows it, so it is the file's length less 8.
    return "RIFF" + u32(static_cast<uint32_t>(body.size())) + body;
}

// Keeps what is written; a closed gate holds the first write until the test opens it.
class RecordingOutput : public PcmOutput {
public:
    // Held by shared pointer because the player owns the output while the fixture still reads the
    // log. Tests read the results without the lock, which is why they do so only after WaitIdle.
    struct Log {
        std::mutex lock;
        std::condition_variable changed;
        std::string written;
        std::vector<std::string> formats;
        int drops = 0;
        bool gateOpen = true;
        bool waitingAtGate = false;
    };
    explicit RecordingOutput(std::shared_ptr<Log> log) : m_log(std::move(log)) {}

    mor::Result<void> Configure(int channels, int rate, int bits) override {
        std::lock_guard guard(m_log->lock);
        m_log->formats.push_back(std::to_string(channels) + "/" + std::to_string(rate) + "/" +
                                 std::to_string(bits));
        return mor::Ok();
    }
    mor::Result<void> Write(std::span<const std::byte> frames, size_t) override {
        std::unique_lock lock(m_log->lock);
        // Set even when the gate is open. The notify wakes WaitAtGate, which can look only once
        // the wait below has let go of the lock.
        m_log->waitingAtGate = true;
        m_log->changed.notify_all();
        // Waiting releases the lock, so OpenGate can take it. With an open gate the predicate
        // holds at once and nothing blocks.
        m_log->changed.wait(lock, [this] { return m_log->gateOpen; });
        m_log->waitingAtGate = false;
        // A held write is still recorded after the gate opens, even if another sound was asked for
        // meanwhile.
        m_log->written.append(reinterpret_cast<const char*>(frames.data()), frames.size());
        return mor::Ok();
    }
    void Drop() override {
        std::lock_guard guard(m_log->lock);
        ++m_log->drops;
    }

private:
    std::shared_ptr<Log> m_log;
};

class WaveSoundPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile("alarms.wav", WaveBytes(1000, 0x1000));
        WriteFile("exclamation.wav", WaveBytes(100, 0x7000));
        WriteFile("broken.wav", "RIFF\x04\x00\x00\x00WAVE");
    }

    void WriteFile(const char* name, const std::string& bytes) {
        std::FILE* f = std::fopen((m_dir.path() / name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    // The callbacks capture the fixture, so the player must not outlive it; each test keeps it in
    // a local. The name lookup reads m_files at the time of the call.
    std::unique_ptr<WaveSoundPlayer> MakePlayer(bool outputWorks = true) {
        return std::make_unique<WaveSoundPlayer>(
            [this](std::string_view name) -> std::optional<std::filesystem::path> {
                auto it = m_files.find(std::string(name));
                if (it == m_files.end()) {
                    return std::nullopt;
                }
                return m_dir.path() / it->second;
            },
            [this, outputWorks]() -> mor::Result<std::unique_ptr<PcmOutput>> {
                // Counted before the failure check, so failed attempts to open count too.
                ++m_opened;
                if (!outputWorks) {
                    return mor::MakeError("no device here");
                }
                return std::unique_ptr<PcmOutput>(std::make_unique<RecordingOutput>(m_log));
            });
    }

    std::string Samples(int frames, uint16_t base) {
        const std::string file = WaveBytes(frames, base);
        // Skips the header WaveBytes writes: 12 bytes for RIFF, size and WAVE, 24 for the fmt
        // chunk and 8 for the data chunk's name and size, 44 in all.
        return file.substr(44);
    }

    void CloseGate() {
        std::lock_guard guard(m_log->lock);
        m_log->gateOpen = false;
    }
    void WaitAtGate() {
        std::unique_lock lock(m_log->lock);
        ASSERT_TRUE(m_log->changed.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                                            [this] { return m_log->waitingAtGate; }));
    }
    void OpenGate() {
        std::lock_guard guard(m_log->lock);
        m_log->gateOpen = true;
        m_log->changed.notify_all();
    }

    ScopedTempDir m_dir;
    // "missing" has an entry but SetUp makes no file for it, unlike "beep", which has no entry at
    // all; the two give different warnings.
    std::map<std::string, std::string> m_files{{"alarms", "alarms.wav"},
                                               {"exclamation", "exclamation.wav"},
                                               {"broken", "broken.wav"},
                                               {"missing", "missing.wav"}};
    std::shared_ptr<RecordingOutput::Log> m_log = std::make_shared<RecordingOutput::Log>();
    int m_opened = 0;
    std::vector<std::string> m_warnings;
    // Declared after m_warnings and so destroyed before it, which keeps the vector alive as long
    // as the handler.
    ScopedWarningHandler m_warningHandler{
        [this](std::string_view text) { m_warnings.emplace_back(text); }};
};

TEST_F(WaveSoundPlayerTest, TheConfiguredFilesSamplesReachTheOutput) {
    auto player = MakePlayer();
    player->PlaySystemSound("alarms");
    ASSERT_TRUE(player->WaitIdle(kWaitMs));
    EXPECT_EQ(m_log->formats, std::vector<std::string>{"1/8000/16"});
    EXPECT_EQ(m_log->written, Samples(1000, 0x1000));
    EXPECT_EQ(m_log->drops, 0);
    EXPECT_TRUE(m_warnings.empty());
}

TEST_F(WaveSoundPlayerTest, WhatCannotBePlayedIsToldOnceAndStaysSilent) {
    struct Case {
        const char* name;
        const char* sound;
        const char* told;
    };
    const Case cases[] = {
        {"a name without a file", "beep", "no wave file is set"},
        {"a file that is not there", "missing", "no such file"},
        {"a file that is no wave", "broken", "is not played"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_warnings.clear();
        // A new player for each case, so that an earlier case's warning cannot silence this one.
        auto player = MakePlayer();
        for (int i = 0; i < 3; ++i) {
            player->PlaySystemSound(c.sound);
            // Waiting each time makes the three requests separate ones, not repeats of a sound
            // still in progress.
            ASSERT_TRUE(player->WaitIdle(kWaitMs));
        }
        ASSERT_EQ(m_warnings.size(), 1u);
        EXPECT_NE(m_warnings[0].find(c.told), std::string::npos) << m_warnings[0];
        EXPECT_TRUE(m_log->written.empty());
        // The device is not even opened for nothing to play.
        EXPECT_EQ(m_opened, 0);
    }
}

// The warning is a line of the system's text (the console's log): it names the file as every
// message does, so that read back in UTF-8 it is the name the file was given.
TEST_F(WaveSoundPlayerTest, TheWarningNamesTheFileAsItLiesOnDisk) {
    std::filesystem::create_directories(m_dir / "Soci\xC3\xA9t\xC3\xA9 Zo\xC3\xAB");
    WriteFile("Soci\xC3\xA9t\xC3\xA9 Zo\xC3\xAB/broken.wav", "no wave");
    struct Case {
        const char* file;  // on disk, below the folder
        std::string named; // in the warning, in the system's text
        const char* reason;
    };
    // The first path's folder exists but holds no alarms.wav, the second file exists with content
    // that is no wave, and the third folder is never made. On disk é is C3 A9 and in the warning
    // E9, while the Cyrillic letter D0 94 has no 1252 byte and is written <U+0414>.
    const Case cases[] = {
        {"Soci\xC3\xA9t\xC3\xA9 Zo\xC3\xAB/alarms.wav", "Soci\xE9t\xE9 Zo\xEB/alarms.wav",
         ": cannot read %s: no such file"},
        {"Soci\xC3\xA9t\xC3\xA9 Zo\xC3\xAB/broken.wav", "Soci\xE9t\xE9 Zo\xEB/broken.wav",
         ": %s is not played: "},
        {"\xD0\x94\xD0\xBE\xD0\xBC/alarms.wav", "<U+0414><U+043E><U+043C>/alarms.wav",
         ": cannot read %s: no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        m_warnings.clear();
        m_files["alarms"] = c.file;
        auto player = MakePlayer();
        player->PlaySystemSound("alarms");
        ASSERT_TRUE(player->WaitIdle(kWaitMs));
        ASSERT_EQ(m_warnings.size(), 1u);
        const std::string told =
            "Sound \"alarms\"" + mor::Format(c.reason, (m_dir / c.named).c_str());
        // Only the start is compared, because the reason after "is not played: " is left open.
        EXPECT_EQ(m_warnings[0].substr(0, told.size()), told) << m_warnings[0];
    }
}

TEST_F(WaveSoundPlayerTest, WithoutASoundDeviceItIsToldOnceAndTriedNoMore) {
    auto player = MakePlayer(false);
    for (int i = 0; i < 3; ++i) {
        player->PlaySystemSound("alarms");
        ASSERT_TRUE(player->WaitIdle(kWaitMs));
    }
    // Three requests but one attempt: the failure to open is remembered by the player.
    EXPECT_EQ(m_opened, 1);
    ASSERT_EQ(m_warnings.size(), 1u);
    EXPECT_NE(m_warnings[0].find("no device here"), std::string::npos);
}

TEST_F(WaveSoundPlayerTest, TheSameSoundAskedForWhileItPlaysPlaysOnWhole) {
    auto player = MakePlayer();
    CloseGate();
    player->PlaySystemSound("alarms");
    // Without this wait the repeats could arrive before the first write, and the test would not
    // show what happens mid-sound.
    WaitAtGate();
    // Asked for again every cycle while it plays: it is not started over.
    player->PlaySystemSound("alarms");
    player->PlaySystemSound("alarms");
    OpenGate();
    ASSERT_TRUE(player->WaitIdle(kWaitMs));
    // The 2000 bytes must appear exactly once; a restart would add samples or drop the output.
    EXPECT_EQ(m_log->written, Samples(1000, 0x1000));
    EXPECT_EQ(m_log->drops, 0);
}

TEST_F(WaveSoundPlayerTest, AnotherSoundEndsTheOnePlayingAndAStopEndsAll) {
    auto player = MakePlayer();
    CloseGate();
    player->PlaySystemSound("alarms");
    WaitAtGate();
    // Asked for while the write is held by this same thread's gate, so the call must return
    // without waiting for that write.
    player->PlaySystemSound("exclamation");
    OpenGate();
    ASSERT_TRUE(player->WaitIdle(kWaitMs));
    const std::string exclamation = Samples(100, 0x7000);
    const std::string& written = m_log->written;
    // The held write adds its piece of the alarm, so the log must be longer than the exclamation's
    // 200 bytes. The piece must also be shorter than the alarm's 2000, which needs a player that
    // writes in parts. The bases 0x1000 and 0x7000 keep the two sounds' samples distinct.
    ASSERT_GT(written.size(), exclamation.size());
    // A piece of the alarm, cut off, then the whole exclamation.
    EXPECT_LT(written.size() - exclamation.size(), Samples(1000, 0x1000).size());
    EXPECT_EQ(written.substr(written.size() - exclamation.size()), exclamation);
    EXPECT_EQ(m_log->drops, 1);

    // Only the samples are cleared; the drop count carries on, hence 2 at the end.
    m_log->written.clear();
    CloseGate();
    player->PlaySystemSound("alarms");
    WaitAtGate();
    player->StopSounds();
    OpenGate();
    ASSERT_TRUE(player->WaitIdle(kWaitMs));
    EXPECT_LT(m_log->written.size(), Samples(1000, 0x1000).size());
    EXPECT_EQ(m_log->drops, 2);
}

// Repeats are kept in the order asked for, not merged, so "alarms" counts twice.
TEST(RecordingSoundPlayer, KeepsTheNamesAskedFor) {
    RecordingSoundPlayer sounds;
    sounds.PlaySystemSound("alarms");
    sounds.PlaySystemSound("exclamation");
    sounds.PlaySystemSound("alarms");
    EXPECT_EQ(sounds.Played(), (std::vector<std::string>{"alarms", "exclamation", "alarms"}));
    EXPECT_EQ(sounds.Count("alarms"), 2);
}

} // namespace
