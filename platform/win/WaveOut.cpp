#include "platform/win/WaveOut.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>

namespace mor::win {

namespace {

constexpr uint32_t kBytesPerMs = 16;

class SilentWaveOut : public WaveOut {
public:
    ~SilentWaveOut() override { Close(); }

    bool Open(WaveOutProc callback, uintptr_t instance) override {
        std::lock_guard lock(m_mutex);
        if (m_thread.joinable() || callback == nullptr) {
            return false;
        }
        m_callback = callback;
        m_instance = instance;
        m_stop = false;
        m_thread = std::thread([this] { Play(); });
        return true;
    }

    bool Write(WaveHdr* header) override {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable() || m_stop || header == nullptr) {
            return false;
        }
        m_queue.push_back(header);
        m_wake.notify_one();
        return true;
    }

    void Close() override {
        {
            std::lock_guard lock(m_mutex);
            if (!m_thread.joinable()) {
                return;
            }
            m_stop = true;
            m_wake.notify_one();
        }
        m_thread.join();
    }

private:
    // The device's thread: each buffer takes its playing time, then is handed back.
    void Play() {
        Notify(WOM_OPEN, 0);
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_queue.empty()) {
                break; // stopping with nothing queued
            }
            WaveHdr* header = m_queue.front();
            if (!m_stop) {
                auto playing = std::chrono::milliseconds(header->length / kBytesPerMs);
                m_wake.wait_for(lock, playing, [this] { return m_stop; });
            }
            m_queue.pop_front();
            lock.unlock();
            Notify(WOM_DONE, reinterpret_cast<uintptr_t>(header));
            lock.lock();
        }
        lock.unlock();
        Notify(WOM_CLOSE, 0);
    }

    void Notify(uint32_t message, uintptr_t param1) {
        m_callback(reinterpret_cast<uintptr_t>(this), message, m_instance, param1, 0);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<WaveHdr*> m_queue;
    std::thread m_thread;
    bool m_stop = false;
    WaveOutProc m_callback = nullptr;
    uintptr_t m_instance = 0;
};

class RefusingWaveOut : public WaveOut {
public:
    bool Open(WaveOutProc, uintptr_t) override { return false; }
    bool Write(WaveHdr*) override { return false; }
    void Close() override {}
};

std::mutex g_factoryLock;
WaveOutFactory g_factory;

} // namespace

std::unique_ptr<WaveOut> MakeSilentWaveOut() {
    return std::make_unique<SilentWaveOut>();
}

std::unique_ptr<WaveOut> MakeRefusingWaveOut() {
    return std::make_unique<RefusingWaveOut>();
}

WaveOutFactory SetWaveOutFactory(WaveOutFactory factory) {
    std::lock_guard lock(g_factoryLock);
    WaveOutFactory previous = std::move(g_factory);
    g_factory = std::move(factory);
    return previous;
}

std::unique_ptr<WaveOut> OpenDefaultWaveOut() {
    {
        std::lock_guard lock(g_factoryLock);
        if (g_factory) {
            return g_factory();
        }
    }
    const char* choice = std::getenv("MOR_WAVE_OUT");
    if (choice != nullptr && std::string_view(choice) == "none") {
        return MakeRefusingWaveOut();
    }
    return MakeSilentWaveOut();
}

} // namespace mor::win
