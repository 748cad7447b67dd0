/*
 * Plays written headers on a thread that runs from Open to Close. Queue appends under m_lock; Run
 * feeds the front header to the sink piece by piece and reports it done, both with the lock
 * released. m_busy marks that unlocked work so Reset can wait for it, and a changed m_resets tells
 * the thread that its header was taken away.
 */
#include "platform/win/WaveOutPlayer.h"

#include <algorithm>
#include <chrono>

namespace mor::win {

WaveOutPlayer::WaveOutPlayer(std::unique_ptr<PlaybackSink> sink) : m_sink(std::move(sink)) {}

WaveOutPlayer::~WaveOutPlayer() {
    // On a device that is not open this returns early. Otherwise it joins the thread, which must
    // not outlive the members it uses.
    Close();
}

uint32_t WaveOutPlayer::Open(WaveOutProc callback, uintptr_t instance) {
    std::lock_guard lock(m_lock);
    if (m_open || callback == nullptr) {
        return MMSYSERR_ALLOCATED;
    }
    if (const uint32_t code = m_sink->Start(); code != MMSYSERR_NOERROR) {
        return code;
    }
    // Before the thread starts, because Run sends WOM_OPEN without taking the lock.
    Attach(callback, instance);
    m_stop = false;
    m_paused = false;
    m_open = true;
    m_thread = std::thread([this] { Run(); });
    return MMSYSERR_NOERROR;
}

uint32_t WaveOutPlayer::Pause() {
    std::lock_guard lock(m_lock);
    m_paused = true;
    return m_open ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

uint32_t WaveOutPlayer::Restart() {
    std::lock_guard lock(m_lock);
    m_paused = false;
    m_wake.notify_all();
    return m_open ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

uint32_t WaveOutPlayer::Reset() {
    std::deque<WaveHdr*> taken;
    {
        std::unique_lock lock(m_lock);
        if (!m_open) {
            return MMSYSERR_INVALHANDLE;
        }
        ++m_resets;
        m_wake.notify_all();
        // The piece being played finishes first: its bytes are not handed back under it.
        m_idle.wait(lock, [this] { return !m_busy; });
        taken.swap(m_queue);
        m_offset = 0;
        m_sink->Drop();
    }
    // Sent without the lock, so the callback can call Write or Unprepare, which take it.
    for (WaveHdr* header : taken) {
        Notify(WOM_DONE, reinterpret_cast<uintptr_t>(header));
    }
    return MMSYSERR_NOERROR;
}

uint32_t WaveOutPlayer::Close() {
    if (Reset() != MMSYSERR_NOERROR) {
        return MMSYSERR_INVALHANDLE;
    }
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
        m_wake.notify_all();
    }
    // Joined without the lock, which Run needs in order to leave. After the join no Play can
    // overlap Finish.
    m_thread.join();
    const uint32_t finished = m_sink->Finish();
    Notify(WOM_CLOSE);
    Detach();
    std::lock_guard lock(m_lock);
    m_open = false;
    return finished;
}

uint32_t WaveOutPlayer::Queue(WaveHdr* header) {
    std::lock_guard lock(m_lock);
    if (!m_open || m_stop) {
        return MMSYSERR_INVALHANDLE;
    }
    m_queue.push_back(header);
    m_wake.notify_all();
    return MMSYSERR_NOERROR;
}

bool WaveOutPlayer::Queued(const WaveHdr* header) {
    std::lock_guard lock(m_lock);
    return std::find(m_queue.begin(), m_queue.end(), header) != m_queue.end();
}

void WaveOutPlayer::Run() {
    Notify(WOM_OPEN);
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || (!m_paused && !m_queue.empty()); });
        if (m_stop) {
            break;
        }
        const unsigned resets = m_resets;
        WaveHdr* header = m_queue.front();
        // A 700-byte buffer goes out as 320, 320 and 60 bytes. An empty buffer gives an empty
        // piece and is handed back at once.
        const size_t bytes = std::min<size_t>(kPieceBytes, header->length - m_offset);
        const std::span<const uint8_t> piece(header->data + m_offset, bytes);
        m_busy = true;
        lock.unlock();
        if (!piece.empty()) {
            m_sink->Play(piece);
        }
        lock.lock();
        m_busy = false;
        m_idle.notify_all();
        if (!m_sink->Paces() && !piece.empty()) {
            // A full piece of 320 bytes gives 320 * 1000 / 16 = 20000 microseconds.
            const auto playing = std::chrono::microseconds(bytes * 1000 / kWaveBytesPerMs);
            m_wake.wait_for(lock, playing, [&] { return m_stop || m_resets != resets; });
        }
        // Checked before header or m_offset is used again: the caller may have released the
        // header, and Reset has already set the offset to 0.
        if (m_stop || m_resets != resets) {
            continue; // a reset took the buffers back meanwhile
        }
        m_offset += bytes;
        if (m_offset < header->length) {
            continue;
        }
        // Removed before WOM_DONE, so the callback can unprepare the header.
        m_queue.pop_front();
        m_offset = 0;
        m_busy = true; // a reset waits until the buffer is handed back
        lock.unlock();
        Notify(WOM_DONE, reinterpret_cast<uintptr_t>(header));
        lock.lock();
        m_busy = false;
        m_idle.notify_all();
    }
}

} // namespace mor::win
