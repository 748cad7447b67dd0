/*
 * Plays blocks of samples through the wave output device from a fixed table of reusable buffers.
 * Initialize_Audio opens the device and marks the entries free; Queue_Audio fills a free one and
 * Play_Audio writes it out. An entry's two flags carry its state: free, filled (both flags false),
 * or written (secondFlag true). The device's thread shares these flags, hence the acquire and
 * release accesses to freeFlag.
 */
#include "readerctl/core/clsAudio.h"

#include "platform/win/Warning.h"

#include <algorithm>
#include <cstring>

namespace mor::readerctl {

namespace {

// Flags are compared with exactly these two values, so any other nonzero number would count as
// neither free nor filled.
constexpr int16_t kTrue = -1;
constexpr int16_t kFalse = 0;

} // namespace

clsAudio::clsAudio() : m_table(std::make_unique<AudioBufferTable>()) {}

// The device holds a raw pointer to the table, so it must be closed before the table is destroyed.
clsAudio::~clsAudio() {
    Terminate_Audio();
}

int32_t clsAudio::Initialize_Audio() {
    m_error = {};
    std::unique_ptr<win::WaveOut> device = win::OpenDefaultWaveOut();
    const uint32_t code =
        device ? device->Open(&WaveOutDone, reinterpret_cast<uintptr_t>(m_table.get()))
               : win::MMSYSERR_NODRIVER;
    if (code != win::MMSYSERR_NOERROR) {
        // A device code of 6, for example, is raised as 29686; m_device stays unset on this path.
        m_error = {kOpenErrorBase + static_cast<int32_t>(code), "Trevicon.cWavePlayer",
                   win::WaveOutErrorText(code)};
        return m_error.number;
    }
    m_device = std::move(device);
    m_warned = false;
    for (int i = 0; i < kAudioBufferCount; ++i) {
        AudioBuffer& entry = (*m_table)[static_cast<size_t>(i)];
        entry.samples.resize(kEntryBytes); // allocated the first time only
        m_headers[static_cast<size_t>(i)] =
            WaveHeader{entry.samples.data(), kEntryBytes, static_cast<uintptr_t>(i)};
        entry.firstUse = true;
        entry.secondFlag.store(kFalse, std::memory_order_relaxed);
        entry.freeFlag.store(kTrue, std::memory_order_release);
    }
    return 0;
}

int32_t clsAudio::Terminate_Audio() {
    if (!m_device) {
        return 0;
    }
    int32_t result = 0;
    // Reset comes first because a header still queued at the device cannot be unprepared.
    if (m_device->Reset() != win::MMSYSERR_NOERROR) {
        result = 1;
    }
    // Goes over the whole table, not just m_buffers, since the count may have been lowered after
    // later entries were used.
    for (int i = 0; i < kAudioBufferCount; ++i) {
        if ((*m_table)[static_cast<size_t>(i)].freeFlag.load(std::memory_order_acquire) == kTrue &&
            m_device->Unprepare(&m_headers[static_cast<size_t>(i)]) != win::MMSYSERR_NOERROR) {
            result = 1;
        }
    }
    if (m_device->Close() != win::MMSYSERR_NOERROR) {
        result = 1;
    }
    m_device.reset();
    return result;
}

int32_t clsAudio::Queue_Audio(std::span<const uint8_t> block) {
    // Muted blocks report 0 as if queued, so a caller pacing by the result carries on.
    if (m_audioMuted && m_audioMuted()) {
        return 0;
    }
    if (!m_device) {
        return 1; // nothing can take it
    }
    int32_t result = 1;
    for (int i = 0; i < m_buffers; ++i) {
        AudioBuffer& entry = (*m_table)[static_cast<size_t>(i)];
        if (entry.freeFlag.load(std::memory_order_acquire) != kTrue) {
            continue;
        }
        WaveHeader& header = m_headers[static_cast<size_t>(i)];
        // A new entry's header was never prepared; a reused one must be unprepared before its
        // length changes.
        if (entry.firstUse) {
            entry.firstUse = false;
        } else if (const uint32_t code = m_device->Unprepare(&header); code != 0) {
            WarnOnce("unprepared", code);
            return 0; // the entry stays free; callers pace by the result
        }
        // Bytes past 36,400 are cut off; a block of 40,000 loses its last 3,600.
        const size_t bytes = std::min<size_t>(block.size(), kEntryBytes);
        if (bytes > 0) {
            std::memcpy(entry.samples.data(), block.data(), bytes);
        }
        header.length = static_cast<uint32_t>(bytes);
        if (const uint32_t code = m_device->Prepare(&header); code != 0) {
            WarnOnce("prepared", code);
            return 0;
        }
        entry.secondFlag.store(kFalse, std::memory_order_relaxed);
        entry.freeFlag.store(kFalse, std::memory_order_release);
        result = 0;
        break;
    }
    Play_Audio();
    return result;
}

int32_t clsAudio::Play_Audio() {
    if (!m_device) {
        return 0;
    }
    for (int i = 0; i < m_buffers; ++i) {
        AudioBuffer& entry = (*m_table)[static_cast<size_t>(i)];
        if (entry.freeFlag.load(std::memory_order_acquire) != kFalse ||
            entry.secondFlag.load(std::memory_order_relaxed) != kFalse) {
            continue;
        }
        // Set before the write, because the device's thread may hand the entry back before Write
        // returns.
        entry.secondFlag.store(kTrue, std::memory_order_relaxed);
        if (const uint32_t code = m_device->Write(&m_headers[static_cast<size_t>(i)]); code != 0) {
            // A buffer the device did not take never comes back: it is free again at once, so
            // the ring does not shrink.
            WarnOnce("written", code);
            entry.secondFlag.store(kFalse, std::memory_order_relaxed);
            entry.freeFlag.store(kTrue, std::memory_order_release);
        }
    }
    return 0;
}

// With one queuing thread, a true answer holds until that thread queues again.
bool clsAudio::EmptyBufferAvailable() const {
    for (int i = 0; i < m_buffers; ++i) {
        if ((*m_table)[static_cast<size_t>(i)].freeFlag.load(std::memory_order_acquire) == kTrue) {
            return true;
        }
    }
    return false;
}

void clsAudio::PauseAudio() {
    if (m_device) {
        m_device->Pause();
    }
}

void clsAudio::RestartAudio() {
    if (m_device) {
        m_device->Restart();
    }
}

void clsAudio::ResetAudio() {
    if (m_device) {
        m_device->Reset();
    }
}

// 0 becomes 1 and 50 becomes 40; entries beyond a lowered count are merely no longer picked.
void clsAudio::SetNumberOfBuffers(int count) {
    m_buffers = std::clamp(count, 1, kAudioBufferCount);
}

// The three kinds of failure share one flag, which Initialize_Audio clears.
void clsAudio::WarnOnce(const std::string& what, uint32_t code) {
    if (m_warned) {
        return;
    }
    m_warned = true;
    win::ReportWarning("audio: a buffer could not be " + what + " (" + win::WaveOutErrorText(code) +
                       "); its block was dropped");
}

} // namespace mor::readerctl
