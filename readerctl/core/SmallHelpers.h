#pragma once
// Small helpers of the control library: bits of a byte for the activity grid, the table of
// the audio output buffers with the wave driver's buffer-done callback, and the two listener
// windows that the settings load makes for mobile units.

#include "platform/win/WaveOut.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mor::readerctl {

uint8_t GetBit(uint8_t value, uint8_t bit);
// Sets or clears one bit; a bit number above 7 changes nothing.
void SetBit(uint8_t& value, uint8_t bit, uint8_t on);

// The device name of the default printer, or nothing when none is installed.
using DefaultPrinterQuery = std::function<std::optional<std::string>()>;
// True with a default printer; otherwise warns the user (texts 6373, 6363 and 6389) and is false.
bool HasDefaultPrinter(const DefaultPrinterQuery& defaultPrinter);
// A printout that failed with the kit's error number: logged with what went on, and told to
// the user once (6327).
void TellPrintFailed(const std::string& what, int error);

constexpr int kAudioBufferCount = 40;
constexpr uint32_t kWaveOutDone = win::WOM_DONE;

// One wave output buffer. The driver's thread writes its flags while the interface thread
// reads them: they are atomic, each written in one store.
struct AudioBuffer {
    std::vector<uint8_t> samples;
    std::atomic<int16_t> freeFlag{-1};
    std::atomic<int16_t> secondFlag{0};
    bool firstUse = true;
};
using AudioBufferTable = std::array<AudioBuffer, kAudioBufferCount>;

// A queued buffer's header carries its entry number in `user`.
using WaveHeader = win::WaveHdr;

// The buffer-done callback, on the driver's thread: frees the entry named by the header. Any
// other message, and an entry number outside 0-39, change nothing. `instance` is the table.
int32_t WaveOutDone(uintptr_t waveHandle, uint32_t message, uintptr_t instance, uintptr_t param1,
                    uintptr_t param2);

} // namespace mor::readerctl
