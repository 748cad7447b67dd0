// The control's audio ring. On a recording device that keeps every written buffer until the
// test hands it back: the ring's edge cases, planned prepare and unprepare failures, a failed
// open. On the silent device: its thread hands each queued buffer back through WaveOutDone
// while the interface thread keeps filling free ones.

#include "readerctl/core/clsAudio.h"

#include "platform/win/Warning.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace mor::readerctl;
using mor::win::RecordingWaveOut;
using mor::win::WaveOutCall;

namespace {

// The audio object on a recording device; warnings are collected.
struct Rig {
    Rig() {
        // The lambda runs when the device is made, not here, so a test can still set refuseOpen
        // between building the Rig and calling Initialize_Audio. It captures this, so a Rig must
        // stay where it was built.
        previous = mor::win::SetWaveOutFactory([this] {
            auto made = std::make_unique<RecordingWaveOut>();
            device = made.get();
            made->refuseOpen = refuseOpen;
            return made;
        });
    }
    // The body runs before the members are destroyed, so the earlier factory is back in place
    // while audio still exists.
    ~Rig() { mor::win::SetWaveOutFactory(std::move(previous)); }

    // A freeFlag of -1 marks a free entry. The count covers the whole table of 40, also the
    // entries beyond NumberOfBuffers.
    int FreeEntries() {
        int free = 0;
        for (AudioBuffer& e : audio->Table()) {
            free += e.freeFlag.load() == -1 ? 1 : 0;
        }
        return free;
    }

    uint32_t refuseOpen = 0;
    // Not owned. Each run of the factory points it at the newest device, so plans made on an
    // earlier device do not carry over to the next one.
    RecordingWaveOut* device = nullptr;
    mor::win::WaveOutFactory previous;
    std::vector<std::string> warnings;
    // Declared after warnings and before audio. Members are destroyed in reverse order, so the
    // handler is still in place while audio goes away, and the vector it writes to outlives both.
    mor::win::ScopedWarningHandler collect{
        [this](std::string_view text) { warnings.emplace_back(text); }};
    std::unique_ptr<clsAudio> audio = std::make_unique<clsAudio>();
};

std::vector<uint8_t> Block(size_t bytes, uint8_t fill = 0x11) {
    return std::vector<uint8_t>(bytes, fill);
}

TEST(ClsAudio, EdgeCasesOfTheRing) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> run;
    };
    const Case cases[] = {
        {"five in use, all written and unplayed: nothing free, the block dropped with 1",
         [](Rig& r) {
             r.audio->SetNumberOfBuffers(5);
             for (int i = 0; i < 5; ++i) {
                 ASSERT_EQ(r.audio->Queue_Audio(Block(100)), 0);
             }
             EXPECT_FALSE(r.audio->EmptyBufferAvailable());
             EXPECT_EQ(r.audio->Queue_Audio(Block(100)), 1);
             EXPECT_EQ(r.device->Writes(), 5);
             EXPECT_EQ(r.FreeEntries(), 35); // entries 5 to 39, never used
         }},
        {"the first queue into an entry does not unprepare it, the next one does",
         [](Rig& r) {
             // With one entry in use every block goes to entry 0, so the second queue has to
             // unprepare the header left by the first.
             r.audio->SetNumberOfBuffers(1);
             // The plan names the first Unprepare call. If the first queue already unprepared its
             // header, the failure would strike there and the write expected below would be
             // missing.
             r.device->PlanFailure(WaveOutCall::Unprepare, 1, mor::win::MMSYSERR_NOMEM);
             ASSERT_EQ(r.audio->Queue_Audio(Block(10)), 0); // no unprepare: not failed
             EXPECT_EQ(r.device->Writes(), 1);
             r.device->Finish(1);
             // The result is 0 although nothing is written; only the unchanged write count shows
             // the loss. The entry is free again afterwards, so the third queue can use it.
             EXPECT_EQ(r.audio->Queue_Audio(Block(10)), 0); // the planned failure hits
             EXPECT_EQ(r.device->Writes(), 1);
             EXPECT_TRUE(r.audio->EmptyBufferAvailable());
             EXPECT_EQ(r.audio->Queue_Audio(Block(10)), 0); // the next one goes through
             EXPECT_EQ(r.device->Writes(), 2);
         }},
        {"muted: 0 and no entry changes",
         [](Rig& r) {
             bool muted = true;
             // The switch captures muted by reference, so changing the variable takes effect at
             // the next queue without setting the switch again.
             r.audio->SetMutedSwitch([&muted] { return muted; });
             EXPECT_EQ(r.audio->Queue_Audio(Block(100)), 0);
             EXPECT_EQ(r.device->Writes(), 0);
             EXPECT_EQ(r.FreeEntries(), 40);
             EXPECT_TRUE(r.audio->Table()[0].firstUse);
             muted = false;
             EXPECT_EQ(r.audio->Queue_Audio(Block(100)), 0);
             EXPECT_EQ(r.device->Writes(), 1);
         }},
        {"after a reset every written entry is free again",
         [](Rig& r) {
             r.audio->SetNumberOfBuffers(3);
             for (int i = 0; i < 3; ++i) {
                 r.audio->Queue_Audio(Block(100));
             }
             ASSERT_FALSE(r.audio->EmptyBufferAvailable());
             r.audio->StopPlay();
             r.audio->ResetAudio();
             EXPECT_TRUE(r.device->Pending().empty());
             EXPECT_EQ(r.FreeEntries(), 40);
             for (int i = 0; i < 3; ++i) {
                 // A reset must clear secondFlag as well as set freeFlag back to -1, which
                 // FreeEntries alone would not show.
                 EXPECT_EQ(r.audio->Table()[i].secondFlag.load(), 0);
             }
         }},
        {"9000 bytes make a header of 9000, 40000 one of 36400",
         [](Rig& r) {
             r.audio->Queue_Audio(Block(9000, 1));
             r.audio->Queue_Audio(Block(40000, 2));
             // An entry holds 36400 bytes. The first block fits whole; the second loses its last
             // 3600, so the device receives 45400 bytes in all.
             EXPECT_EQ(r.audio->Header(0).length, 9000u);
             EXPECT_EQ(r.audio->Header(1).length, 36400u);
             EXPECT_EQ(r.device->Written().size(), 9000u + 36400u);
         }},
        {"pause and restart reach the device and change no entry",
         [](Rig& r) {
             r.audio->Queue_Audio(Block(10));
             r.audio->PauseAudio();
             EXPECT_TRUE(r.device->Paused());
             EXPECT_EQ(r.FreeEntries(), 39);
             r.audio->RestartAudio();
             EXPECT_FALSE(r.device->Paused());
             EXPECT_EQ(r.FreeEntries(), 39);
         }},
        {"blocks play in the order queued, entries reused lowest first",
         [](Rig& r) {
             r.audio->SetNumberOfBuffers(2);
             r.audio->Queue_Audio(Block(2, 1));
             r.audio->Queue_Audio(Block(2, 2));
             r.device->Finish(1);
             r.audio->Queue_Audio(Block(2, 3)); // into entry 0 again
             // Finish(1) hands back the oldest block, which sat in entry 0. The third block goes
             // into that entry but plays after the second, so the pending order is entry 1, then
             // entry 0; the header's user field carries the entry index.
             EXPECT_EQ(r.device->Written(), (std::vector<uint8_t>{1, 1, 2, 2, 3, 3}));
             ASSERT_EQ(r.device->Pending().size(), 2u);
             EXPECT_EQ(r.device->Pending()[0]->user, 1u);
             EXPECT_EQ(r.device->Pending()[1]->user, 0u);
         }},
        {"a count outside 1 to 40 is brought inside",
         [](Rig& r) {
             r.audio->SetNumberOfBuffers(0);
             EXPECT_EQ(r.audio->NumberOfBuffers(), 1);
             r.audio->SetNumberOfBuffers(41);
             EXPECT_EQ(r.audio->NumberOfBuffers(), 40);
         }},
        {"terminate on a device never written to returns 0",
         [](Rig& r) {
             EXPECT_EQ(r.audio->Terminate_Audio(), 0);
             EXPECT_FALSE(r.audio->IsOpen());
         }},
        {"terminate with written entries hands them back and returns 0",
         [](Rig& r) {
             r.audio->Queue_Audio(Block(10));
             r.audio->Queue_Audio(Block(10));
             EXPECT_EQ(r.audio->Terminate_Audio(), 0);
             EXPECT_EQ(r.FreeEntries(), 40);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own Rig, so planned failures, mute switches and buffer counts do not
        // leak into the next case.
        Rig rig;
        ASSERT_EQ(rig.audio->Initialize_Audio(), 0);
        ASSERT_NE(rig.device, nullptr);
        c.run(rig);
        // Warnings are allowed only where the case name contains "unprepare". The name is thus
        // part of the check: renaming that case, or using the word in another, changes what is
        // accepted.
        EXPECT_TRUE(rig.warnings.empty() ||
                    std::string(c.name).find("unprepare") != std::string::npos);
    }
}

TEST(ClsAudio, APlannedPrepareFailureKeepsTheResultAndTheEntryAndIsLoggedOncePerDevice) {
    Rig rig;
    ASSERT_EQ(rig.audio->Initialize_Audio(), 0);
    rig.audio->SetNumberOfBuffers(2);
    rig.device->PlanFailure(WaveOutCall::Prepare, 1, mor::win::MMSYSERR_NOMEM);
    // The number counts Prepare calls on this device, so plans 1 and 2 fail the first two queues
    // and the third goes through.
    rig.device->PlanFailure(WaveOutCall::Prepare, 2, mor::win::MMSYSERR_NOMEM);
    // Both fail: 0, as when queued, so a caller paced by the result goes on; nothing written.
    EXPECT_EQ(rig.audio->Queue_Audio(Block(100)), 0);
    EXPECT_EQ(rig.audio->Queue_Audio(Block(100)), 0);
    EXPECT_EQ(rig.device->Writes(), 0);
    EXPECT_EQ(rig.FreeEntries(), 40);
    // Two failures but one warning: the later failure on the same open device stays silent.
    ASSERT_EQ(rig.warnings.size(), 1u);
    EXPECT_NE(rig.warnings[0].find("could not be prepared"), std::string::npos) << rig.warnings[0];
    // The entry was taken again and plays.
    EXPECT_EQ(rig.audio->Queue_Audio(Block(100)), 0);
    EXPECT_EQ(rig.device->Writes(), 1);
    // The third block lands in entry 0, the lowest one, which shows that the failed attempts did
    // not leave it marked as taken.
    EXPECT_EQ(rig.device->Pending()[0]->user, 0u);

    // A new open device logs its own first failure.
    ASSERT_EQ(rig.audio->Terminate_Audio(), 0);
    ASSERT_EQ(rig.audio->Initialize_Audio(), 0);
    // Set after the reopening, because rig.device now points at the new device, whose Prepare
    // calls count from 1 again.
    rig.device->PlanFailure(WaveOutCall::Prepare, 1, mor::win::MMSYSERR_NOMEM);
    EXPECT_EQ(rig.audio->Queue_Audio(Block(100)), 0);
    // The total over both devices, one warning from each.
    EXPECT_EQ(rig.warnings.size(), 2u);
}

TEST(ClsAudio, ABufferTheDeviceRefusesIsFreeAgainSoTheRingDoesNotShrink) {
    Rig rig;
    ASSERT_EQ(rig.audio->Initialize_Audio(), 0);
    // With a single entry in use, one that stayed taken after the refused write would leave no
    // room for the second block.
    rig.audio->SetNumberOfBuffers(1);
    rig.device->PlanFailure(WaveOutCall::Write, 1, mor::win::MMSYSERR_NOMEM);
    EXPECT_EQ(rig.audio->Queue_Audio(Block(100)), 0);
    EXPECT_TRUE(rig.audio->EmptyBufferAvailable());
    EXPECT_EQ(rig.audio->Queue_Audio(Block(100)), 0);
    // Two blocks were queued, but the refused write is not counted.
    EXPECT_EQ(rig.device->Writes(), 1);
    EXPECT_EQ(rig.warnings.size(), 1u);
}

TEST(ClsAudio, AFailedOpenRaisesItsNumberSourceAndText) {
    struct Case {
        const char* name;
        uint32_t code;
        int32_t number;
    };
    // Each number is 29680 plus the Windows value of the code: MMSYSERR_NODRIVER is 6 there, which
    // gives 29686.
    const Case cases[] = {
        {"no driver", mor::win::MMSYSERR_NODRIVER, 29686},
        {"device in use", mor::win::MMSYSERR_ALLOCATED, 29684},
        {"no such device", mor::win::MMSYSERR_BADDEVICEID, 29682},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Must come before Initialize_Audio, since the factory copies it into the device it makes.
        rig.refuseOpen = c.code;
        EXPECT_EQ(rig.audio->Initialize_Audio(), c.number);
        EXPECT_EQ(rig.audio->RaisedError().number, c.number);
        EXPECT_EQ(rig.audio->RaisedError().source, "Trevicon.cWavePlayer");
        EXPECT_EQ(rig.audio->RaisedError().description, mor::win::WaveOutErrorText(c.code));
        EXPECT_FALSE(rig.audio->IsOpen());
        // Without an open device a block is turned down with 1, the same result as for a full
        // ring.
        EXPECT_EQ(rig.audio->Queue_Audio(Block(10)), 1);
        // EmptyBufferAvailable alone may still be true here, as the entries are free; the two
        // together must not be.
        EXPECT_FALSE(rig.audio->EmptyBufferAvailable() && rig.audio->IsOpen());
        EXPECT_EQ(rig.audio->Terminate_Audio(), 0);
    }
}

// Looks only at the entries in use, the first NumberOfBuffers of the table. The flags are read
// atomically because the device's thread sets them while this one polls.
int FreeOnSilent(clsAudio& audio) {
    int free = 0;
    for (int i = 0; i < audio.NumberOfBuffers(); ++i) {
        free += audio.Table()[i].freeFlag.load() == -1 ? 1 : 0;
    }
    return free;
}

TEST(ClsAudio, BuffersComeBackOnTheDevicesThreadNoneLost) {
    auto previous = mor::win::SetWaveOutFactory([] { return mor::win::MakeSilentWaveOut(); });
    clsAudio audio;
    ASSERT_EQ(audio.Initialize_Audio(), 0);
    audio.SetNumberOfBuffers(5);
    const std::vector<uint8_t> samples(32, 0x7F); // 2 ms at 16 bytes per ms
    int queued = 0;
    // Only this thread takes entries and the device's thread only frees them, so an entry seen as
    // available is still there for the Queue_Audio call that follows, and 0 can be asserted. With
    // five entries for 100 blocks, each entry has to be reused many times.
    while (queued < 100) {
        if (audio.EmptyBufferAvailable()) {
            ASSERT_EQ(audio.Queue_Audio(samples), 0);
            ++queued;
        } else {
            std::this_thread::yield(); // the device frees one soon
        }
    }
    // Every queued buffer comes back: all five are free again.
    while (FreeOnSilent(audio) != 5) {
        std::this_thread::yield();
    }
    EXPECT_EQ(audio.Terminate_Audio(), 0);
    EXPECT_EQ(FreeOnSilent(audio), 5);
    // Free entries are not enough once the device is closed: the block is refused with 1.
    EXPECT_EQ(audio.Queue_Audio(samples), 1);
    mor::win::SetWaveOutFactory(std::move(previous));
}

TEST(ClsAudio, ClosingHandsBackWhatIsQueued) {
    auto previous = mor::win::SetWaveOutFactory([] { return mor::win::MakeSilentWaveOut(); });
    clsAudio audio;
    ASSERT_EQ(audio.Initialize_Audio(), 0);
    // At a second per block a full ring holds about 40 seconds of sound, so entries found free
    // right after a reset or close were handed back by that call, not played out.
    const std::vector<uint8_t> samples(16000, 0); // a second each
    int queued = 0;
    // No buffer count is set here, so the whole table is in use. The loop ends once nothing is
    // free.
    while (audio.EmptyBufferAvailable() && audio.Queue_Audio(samples) == 0) {
        ++queued;
    }
    EXPECT_GE(queued, kAudioBufferCount); // more only when one came back meanwhile
    // A reset hands every written buffer back before it returns.
    audio.ResetAudio();
    EXPECT_EQ(FreeOnSilent(audio), kAudioBufferCount);
    // Leaves one block playing, so that Terminate_Audio has something to hand back.
    audio.Queue_Audio(samples);
    EXPECT_EQ(audio.Terminate_Audio(), 0);
    EXPECT_EQ(FreeOnSilent(audio), kAudioBufferCount);
    mor::win::SetWaveOutFactory(std::move(previous));
}

} // namespace
