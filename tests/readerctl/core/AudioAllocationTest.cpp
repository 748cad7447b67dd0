// The audio ring allocates only when its output opens: queueing, playing, handing back and
// resetting take no memory. A counting allocator (this program's operator new) tells, on a
// device that itself keeps its queue in a fixed array.

#include "readerctl/core/clsAudio.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Replacing operator new affects the whole program, so this switch limits the count to the stretch
// the test measures. It starts off, which leaves start-up and the ring's own opening uncounted.
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

// A size of 0 becomes 1 because malloc(0) may return null, while operator new must return a usable
// pointer or throw.
void* CountedAllocation(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return CountedAllocation(size);
}
void* operator new[](std::size_t size) {
    return CountedAllocation(size);
}
// The replaced operator new takes its memory from malloc, so each form of delete must give it back
// with free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace mor::readerctl;
namespace win = mor::win;

// Plays nothing; keeps up to 40 written headers in a fixed ring until Finish.
class FixedWaveOut : public win::WaveOut {
public:
    uint32_t Open(win::WaveOutProc callback, uintptr_t instance) override {
        Attach(callback, instance);
        return 0;
    }
    uint32_t Pause() override { return 0; }
    uint32_t Restart() override { return 0; }
    uint32_t Reset() override {
        while (m_count > 0) {
            Finish();
        }
        return 0;
    }
    uint32_t Close() override { return Reset(); }
    // Call only while Count() is above 0. The header leaves the queue before Notify, so code run
    // by the notification already sees the shorter queue.
    void Finish() {
        win::WaveHdr* h = m_ring[m_first];
        m_first = (m_first + 1) % m_ring.size();
        --m_count;
        Notify(win::WOM_DONE, reinterpret_cast<uintptr_t>(h));
    }
    size_t Count() const { return m_count; }

protected:
    // The slot after the newest header, wrapped: with m_first 38 and m_count 3 it is 41 % 40 = 1.
    // Nothing checks for a full ring; it relies on at most 40 headers being queued at once.
    uint32_t Queue(win::WaveHdr* header) override {
        m_ring[(m_first + m_count) % m_ring.size()] = header;
        ++m_count;
        return 0;
    }
    bool Queued(const win::WaveHdr* header) override {
        for (size_t i = 0; i < m_count; ++i) {
            if (m_ring[(m_first + i) % m_ring.size()] == header) {
                return true;
            }
        }
        return false;
    }

private:
    std::array<win::WaveHdr*, kAudioBufferCount> m_ring{};
    size_t m_first = 0;
    size_t m_count = 0;
};

TEST(ClsAudio, NoAllocationAfterInitialize) {
    FixedWaveOut* device = nullptr;
    // The audio side owns the device; the test keeps a plain pointer so it can hand buffers back
    // itself.
    auto previous = win::SetWaveOutFactory([&device] {
        auto made = std::make_unique<FixedWaveOut>();
        device = made.get();
        return made;
    });
    clsAudio audio;
    ASSERT_EQ(audio.Initialize_Audio(), 0);
    audio.SetNumberOfBuffers(5);
    std::array<uint8_t, 1600> block{};
    std::array<uint8_t, 40000> bigBlock{};

    g_allocations = 0;
    g_counting = true;
    // Rounds 0, 50, 100 and 150 queue the oversized block; rounds 0, 60, 120 and 180 end in a
    // reset. After the reset of round 0, rounds 1 to 5 fill the five entries and round 6 is the
    // first that must call Finish.
    for (int round = 0; round < 200; ++round) {
        if (!audio.EmptyBufferAvailable()) {
            device->Finish();
        }
        EXPECT_EQ(audio.Queue_Audio(round % 50 == 0 ? std::span<const uint8_t>(bigBlock)
                                                    : std::span<const uint8_t>(block)),
                  0);
        if (round % 60 == 0) {
            audio.PauseAudio();
            audio.RestartAudio();
            audio.ResetAudio();
        }
    }
    // Switched off before the check and the reopening, which are not part of the measured stretch.
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);

    // A second open reuses the 40 arrays as they are.
    const uint8_t* first = audio.Table()[0].samples.data();
    ASSERT_EQ(audio.Terminate_Audio(), 0);
    ASSERT_EQ(audio.Initialize_Audio(), 0);
    // The same address shows that the sample memory was kept across close and open.
    EXPECT_EQ(audio.Table()[0].samples.data(), first);
    for (const AudioBuffer& entry : audio.Table()) {
        EXPECT_EQ(entry.samples.size(), clsAudio::kEntryBytes);
    }
    win::SetWaveOutFactory(std::move(previous));
}

} // namespace
