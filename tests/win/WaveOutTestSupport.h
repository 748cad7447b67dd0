#pragma once
// What the wave output tests share: a callback that keeps the messages a device sends, with a
// wait for the buffers handed back.

#include "platform/win/WaveOut.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

struct WaveOutListener {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<uint32_t> messages;
    std::vector<uintptr_t> done; // the user values of the headers handed back, in order

    static int32_t Callback(uintptr_t, uint32_t message, uintptr_t instance, uintptr_t param1,
                            uintptr_t) {
        auto* self = reinterpret_cast<WaveOutListener*>(instance);
        std::lock_guard guard(self->lock);
        self->messages.push_back(message);
        if (message == mor::win::WOM_DONE) {
            self->done.push_back(reinterpret_cast<const mor::win::WaveHdr*>(param1)->user);
        }
        self->changed.notify_all();
        return 0;
    }
    uintptr_t Instance() { return reinterpret_cast<uintptr_t>(this); }

    // Waits (with a generous deadline) until `count` buffers came back.
    bool WaitDone(size_t count) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(30),
                                [&] { return done.size() >= count; });
    }
    std::vector<uintptr_t> Done() {
        std::lock_guard guard(lock);
        return done;
    }
};
