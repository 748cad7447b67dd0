// The control's audio buffers over the silent wave output: the device's thread hands each
// queued buffer back through WaveOutDone while the interface thread keeps filling free ones.

#include "readerctl/core/clsAudio.h"

#include <gtest/gtest.h>

#include <thread>

using namespace mor::readerctl;

namespace {

TEST(ClsAudio, BuffersComeBackOnTheDevicesThreadNoneLost) {
    clsAudio audio;
    ASSERT_EQ(audio.Initialize_Audio(), 0);
    audio.SetNumberOfBuffers(5);
    const std::vector<uint8_t> samples(32, 0x7F); // 2 ms at 16 bytes per ms
    int queued = 0;
    while (queued < 100) {
        if (audio.QueueSamples(samples)) {
            ++queued;
        } else {
            std::this_thread::yield(); // the device frees one soon
        }
    }
    // Every queued buffer comes back: all five are free again.
    while (audio.FreeBuffers() != 5) {
        std::this_thread::yield();
    }
    audio.Terminate_Audio();
    EXPECT_EQ(audio.FreeBuffers(), 5);
    EXPECT_FALSE(audio.QueueSamples(samples));
}

TEST(ClsAudio, ClosingHandsBackWhatIsQueued) {
    clsAudio audio;
    ASSERT_EQ(audio.Initialize_Audio(), 0);
    const std::vector<uint8_t> samples(16000, 0); // a second each
    int queued = 0;
    while (audio.QueueSamples(samples)) {
        ++queued;
    }
    EXPECT_GE(queued, kAudioBufferCount); // more only when one came back meanwhile
    audio.Terminate_Audio();
    EXPECT_EQ(audio.FreeBuffers(), kAudioBufferCount);
}

} // namespace
