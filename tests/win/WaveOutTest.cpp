// Wave output devices: buffers must be prepared before they are written and cannot be
// unprepared while queued; planned failures hit the call they name; the silent and the
// wave-file devices hand buffers back in order, hold them while paused, and give every written
// one back at a reset; the wave file is written beside its name and renamed whole at the close.

#include "platform/win/WaveOut.h"

#include "platform/win/Warning.h"
#include "platform/win/WaveFile.h"
#include "win/ScopedTempDir.h"
#include "win/WaveOutTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using namespace mor::win;

// A rising pattern that wraps after 255: starting at 50, byte 206 is 0 again. Different starting
// values make two buffers tell apart.
std::vector<uint8_t> Samples(size_t bytes, uint8_t first) {
    std::vector<uint8_t> v(bytes);
    for (size_t i = 0; i < bytes; ++i) {
        v[i] = static_cast<uint8_t>(first + i);
    }
    return v;
}

TEST(WaveOut, HeadersArePreparedBeforeWritingAndNotUnpreparedWhileQueued) {
    RecordingWaveOut device;
    WaveOutListener listener;
    ASSERT_EQ(device.Open(&WaveOutListener::Callback, listener.Instance()), 0u);
    std::vector<uint8_t> data = Samples(8, 0);
    WaveHdr header{data.data(), 8, 3};
    // The refused write queues nothing and sends no message, which is why the list at the end
    // holds a single WOM_DONE.
    EXPECT_EQ(device.Write(&header), WAVERR_UNPREPARED);
    EXPECT_EQ(device.Unprepare(&header), 0u) << "a header never prepared unprepares harmlessly";
    ASSERT_EQ(device.Prepare(&header), 0u);
    ASSERT_EQ(device.Write(&header), 0u);
    EXPECT_EQ(device.Unprepare(&header), WAVERR_STILLPLAYING);
    // This device hands buffers back only when told to, so the header is certain to be still
    // queued at the check above.
    device.Finish(1);
    EXPECT_EQ(device.Unprepare(&header), 0u);
    EXPECT_FALSE(header.prepared);
    EXPECT_EQ(device.Close(), 0u);
    EXPECT_EQ(listener.messages, (std::vector<uint32_t>{WOM_OPEN, WOM_DONE, WOM_CLOSE}));
}

// Calls are counted for each kind on its own, and only the nth fails. MMSYSERR_NOMEM is the 7 in
// the tables. In the first case round two gives 7 for the prepare, then WAVERR_UNPREPARED for the
// write that follows from it, and round three is clean again.
TEST(WaveOut, PlannedFailuresHitTheNthCallOfTheirKindOnly) {
    struct Case {
        const char* name;
        WaveOutCall call;
        int nth;
        std::vector<uint32_t> expected; // prepare, write, unprepare; three rounds
    };
    const Case cases[] = {
        {"second prepare (its write finds it unprepared)",
         WaveOutCall::Prepare,
         2,
         {0, 0, 0, 7, WAVERR_UNPREPARED, 0, 0, 0, 0}},
        {"first unprepare", WaveOutCall::Unprepare, 1, {0, 0, 7, 0, 0, 0, 0, 0, 0}},
        {"third write", WaveOutCall::Write, 3, {0, 0, 0, 0, 0, 0, 0, 7, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWaveOut device;
        WaveOutListener listener;
        ASSERT_EQ(device.Open(&WaveOutListener::Callback, listener.Instance()), 0u);
        device.PlanFailure(c.call, c.nth, MMSYSERR_NOMEM);
        std::vector<uint8_t> data = Samples(4, 0);
        std::vector<uint32_t> results;
        for (int round = 0; round < 3; ++round) {
            // A new header each round, so one left prepared by a failed unprepare cannot affect
            // the next round.
            WaveHdr header{data.data(), 4, 0};
            results.push_back(device.Prepare(&header));
            results.push_back(device.Write(&header));
            // In a round whose write failed nothing is queued, and finishing one buffer must then
            // do no harm.
            device.Finish(1);
            results.push_back(device.Unprepare(&header));
        }
        EXPECT_EQ(results, c.expected);
    }
}

TEST(WaveOut, SilentDeviceHandsBackInOrderHoldsWhilePausedAndResetsEverything) {
    std::unique_ptr<WaveOut> device = MakeSilentWaveOut();
    WaveOutListener listener;
    ASSERT_EQ(device->Open(&WaveOutListener::Callback, listener.Instance()), 0u);
    std::vector<uint8_t> data = Samples(64, 0); // 4 ms each
    // Sized before the loop, so the headers keep their addresses while the device has them queued.
    std::vector<WaveHdr> headers(4);
    for (uintptr_t i = 0; i < 4; ++i) {
        headers[i] = WaveHdr{data.data(), 64, i};
        ASSERT_EQ(device->Prepare(&headers[i]), 0u);
        ASSERT_EQ(device->Write(&headers[i]), 0u);
    }
    ASSERT_TRUE(listener.WaitDone(4));
    EXPECT_EQ(listener.Done(), (std::vector<uintptr_t>{0, 1, 2, 3}));

    // Paused: what is written stays written until the reset hands it back.
    ASSERT_EQ(device->Pause(), 0u);
    // A second each, far longer than the test takes: if the pause did not hold, the first would
    // still be playing at the check below rather than already done.
    std::vector<uint8_t> second(16000, 0); // a second each
    std::vector<WaveHdr> more(3);
    for (uintptr_t i = 0; i < 3; ++i) {
        more[i] = WaveHdr{second.data(), 16000, 10 + i};
        device->Prepare(&more[i]);
        ASSERT_EQ(device->Write(&more[i]), 0u);
    }
    EXPECT_EQ(device->Unprepare(&more[0]), WAVERR_STILLPLAYING);
    ASSERT_EQ(device->Reset(), 0u);
    // Read without waiting: by the time Reset returns, all three have been reported, in the order
    // they were written and behind the four from before.
    EXPECT_EQ(listener.Done(), (std::vector<uintptr_t>{0, 1, 2, 3, 10, 11, 12}));
    EXPECT_EQ(device->Unprepare(&more[0]), 0u);

    // Restarted, it plays again.
    ASSERT_EQ(device->Restart(), 0u);
    // Written again without a new Prepare, because this header was never unprepared and being
    // played does not undo that.
    ASSERT_EQ(device->Write(&headers[0]), 0u);
    // The count runs from the open: 4 played, 3 handed back by the reset and 1 now make 8.
    ASSERT_TRUE(listener.WaitDone(8));
    EXPECT_EQ(device->Close(), 0u);
    EXPECT_EQ(listener.messages.front(), WOM_OPEN);
    EXPECT_EQ(listener.messages.back(), WOM_CLOSE);
}

TEST(WaveOut, ChoicesByName) {
    struct Case {
        const char* choice;
        uint32_t open; // what Open gives
    };
    ScopedTempDir dir;
    // Kept in a named string because the table holds only a pointer into it.
    const std::string wav = "wav:" + (dir / "out.wav").string();
    const Case cases[] = {{"", 0},
                          {"silent", 0},
                          {"none", MMSYSERR_NODRIVER},
                          {wav.c_str(), 0},
                          {"wav:/no/such/folder/x.wav", MMSYSERR_BADDEVICEID}};
    std::vector<std::string> warnings;
    ScopedWarningHandler collect([&](std::string_view t) { warnings.emplace_back(t); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        std::unique_ptr<WaveOut> device = MakeWaveOut(c.choice);
        ASSERT_NE(device, nullptr);
        WaveOutListener listener;
        // A known kind of device that cannot be used is still made, and Open gives the reason. A
        // null device is kept for choices that cannot be understood, as the two checks after the
        // loop show.
        EXPECT_EQ(device->Open(&WaveOutListener::Callback, listener.Instance()), c.open);
        // Also called after a failed open, so Close has to cope with a device that never opened.
        device->Close();
    }
    EXPECT_EQ(MakeWaveOut("speakers"), nullptr);
    EXPECT_EQ(MakeWaveOut("wav:"), nullptr);
    setenv("MOR_WAVE_OUT", "speakers", 1);
    EXPECT_NE(OpenDefaultWaveOut(), nullptr) << "an unknown name falls back to the silent device";
    // The environment belongs to the whole process, so the choice is taken back before other tests
    // run.
    unsetenv("MOR_WAVE_OUT");
    EXPECT_FALSE(warnings.empty());
}

TEST(WaveOut, WaveFileHoldsWhatWasPlayedAndAppearsOnlyWhenClosed) {
    ScopedTempDir dir;
    const auto path = dir / "heard.wav";
    std::unique_ptr<WaveOut> device = MakeWaveOut("wav:" + path.string());
    WaveOutListener listener;
    ASSERT_EQ(device->Open(&WaveOutListener::Callback, listener.Instance()), 0u);
    std::vector<uint8_t> a = Samples(800, 1), b = Samples(1000, 50); // 50 and 62.5 ms
    WaveHdr ha{a.data(), 800, 0}, hb{b.data(), 1000, 1};
    device->Prepare(&ha);
    device->Prepare(&hb);
    ASSERT_EQ(device->Write(&ha), 0u);
    ASSERT_EQ(device->Write(&hb), 0u);
    ASSERT_TRUE(listener.WaitDone(2));
    // Both buffers are done by now, so the missing file shows that playing to the end does not
    // publish it and only the close does.
    EXPECT_FALSE(std::filesystem::exists(path)) << "written beside its name until the close";
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"heard.wav.part"}));
    ASSERT_EQ(device->Close(), 0u);
    // A single entry under the final name: the part file was renamed and not copied, or it would
    // still be listed.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"heard.wav"}));

    const std::string bytes = ReadBytes(path);
    // The parser that reads the system sounds reads the file back, so the header is checked along
    // with the samples.
    mor::Result<WaveSound> sound = ParseWaveFile(std::as_bytes(std::span(bytes)));
    ASSERT_TRUE(sound) << sound.error().message;
    EXPECT_EQ(sound.value().channels, 1);
    EXPECT_EQ(sound.value().sampleRate, 8000);
    EXPECT_EQ(sound.value().bitsPerSample, 16);
    std::vector<uint8_t> expected = a;
    expected.insert(expected.end(), b.begin(), b.end());
    // Stops the test on a difference in length, since memcmp below reads expected.size() bytes,
    // 1800 here, from both sides.
    ASSERT_EQ(sound.value().samples.size(), expected.size());
    EXPECT_EQ(std::memcmp(sound.value().samples.data(), expected.data(), expected.size()), 0);
}

TEST(WaveOut, AWaveFileDeviceNeverClosedLeavesNoFile) {
    ScopedTempDir dir;
    WaveOutListener listener; // outlives the device, which calls it as it closes
    {
        std::unique_ptr<WaveOut> device = MakeWaveOut("wav:" + (dir / "x.wav").string());
        ASSERT_EQ(device->Open(&WaveOutListener::Callback, listener.Instance()), 0u);
        // Destroyed while open: the destructor closes it, and the file is complete.
    }
    // The only entry has the final name, so destroying the device went through the same rename as
    // a close and left no x.wav.part behind.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"x.wav"}));
}

} // namespace
