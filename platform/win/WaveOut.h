#pragma once
// Wave output as the system's multimedia functions offer it: a device is opened with a callback
// function, buffers are queued with their headers, and the callback hears on the device's own
// thread when each buffer is done (and when the device opens and closes). Two devices stand in
// for a sound card: a silent one that takes 16 bytes per millisecond (8 kHz, 16-bit mono), and
// one that refuses to open, as a machine without sound does.

#include <cstdint>
#include <functional>
#include <memory>

namespace mor::win {

inline constexpr uint32_t WOM_OPEN = 955;
inline constexpr uint32_t WOM_CLOSE = 956;
inline constexpr uint32_t WOM_DONE = 957;

struct WaveHdr {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    // The caller's own value (an entry number).
    uintptr_t user = 0;
};

// handle, message, instance, parameter 1 (the header for WOM_DONE), parameter 2.
using WaveOutProc = int32_t (*)(uintptr_t, uint32_t, uintptr_t, uintptr_t, uintptr_t);

class WaveOut {
public:
    virtual ~WaveOut() = default;
    // False when the device cannot be opened.
    virtual bool Open(WaveOutProc callback, uintptr_t instance) = 0;
    // Queues a buffer; the header must stay valid until its WOM_DONE.
    virtual bool Write(WaveHdr* header) = 0;
    // Ends every queued buffer at once (each gets its WOM_DONE) and closes the device; the
    // callback is not called after Close returns.
    virtual void Close() = 0;
};

std::unique_ptr<WaveOut> MakeSilentWaveOut();
std::unique_ptr<WaveOut> MakeRefusingWaveOut();

using WaveOutFactory = std::function<std::unique_ptr<WaveOut>()>;
// The device new audio objects open: the one set here, else the silent device, or the refusing
// one when MOR_WAVE_OUT is "none". Returns the previous factory.
WaveOutFactory SetWaveOutFactory(WaveOutFactory factory);
std::unique_ptr<WaveOut> OpenDefaultWaveOut();

} // namespace mor::win
