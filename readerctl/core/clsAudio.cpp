#include "readerctl/core/clsAudio.h"

#include <algorithm>

namespace mor::readerctl {

clsAudio::clsAudio() : m_table(std::make_unique<AudioBufferTable>()) {}

clsAudio::~clsAudio() {
    Terminate_Audio();
}

int clsAudio::Initialize_Audio() {
    m_device = win::OpenDefaultWaveOut();
    if (!m_device || !m_device->Open(&WaveOutDone, reinterpret_cast<uintptr_t>(m_table.get()))) {
        m_device.reset();
        return 1;
    }
    return 0;
}

void clsAudio::SetNumberOfBuffers(int count) {
    m_buffers = std::clamp(count, 1, kAudioBufferCount);
}

bool clsAudio::QueueSamples(std::span<const uint8_t> samples) {
    if (!m_device) {
        return false;
    }
    for (int i = 0; i < m_buffers; ++i) {
        AudioBuffer& entry = (*m_table)[i];
        if (entry.freeFlag.load(std::memory_order_acquire) != -1) {
            continue;
        }
        entry.samples.assign(samples.begin(), samples.end());
        entry.firstUse = false;
        entry.freeFlag.store(0, std::memory_order_relaxed);
        entry.secondFlag.store(-1, std::memory_order_relaxed);
        m_headers[i] = WaveHeader{entry.samples.data(), static_cast<uint32_t>(samples.size()),
                                  static_cast<uintptr_t>(i)};
        if (!m_device->Write(&m_headers[i])) {
            entry.freeFlag.store(-1, std::memory_order_release);
            return false;
        }
        return true;
    }
    return false;
}

int clsAudio::FreeBuffers() const {
    int free = 0;
    for (int i = 0; i < m_buffers; ++i) {
        if ((*m_table)[i].freeFlag.load(std::memory_order_acquire) == -1) {
            ++free;
        }
    }
    return free;
}

void clsAudio::Terminate_Audio() {
    if (m_device) {
        m_device->Close();
        m_device.reset();
    }
}

} // namespace mor::readerctl
