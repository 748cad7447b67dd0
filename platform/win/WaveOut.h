#pragma once
// Wave output as the system's multimedia functions offer it: a device is opened with a callback
// function, buffers are prepared and queued with their headers, and the callback hears on the
// device's own thread when each buffer is done (and when the device opens and closes). The
// device plays written buffers in the order of writing; Pause holds it, Restart lets it go on,
// Reset hands every written buffer back as done before it returns.
//
// Devices (MOR_WAVE_OUT chooses, see OpenDefaultWaveOut):
//   silent       takes 16 bytes per millisecond (8 kHz, 16-bit mono) and plays nothing;
//   none         refuses to open, as a machine without sound does;
//   alsa[:dev]   the sound card through libasound, loaded at run time ("default" device);
//   wav:PATH     writes what it plays into a wave file at the real rate, beside PATH first and
//                renamed to PATH when the device closes.
// Every call returns a code of the multimedia system: 0 when done.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mor::win {

inline constexpr uint32_t WOM_OPEN = 955;
inline constexpr uint32_t WOM_CLOSE = 956;
inline constexpr uint32_t WOM_DONE = 957;

// Result codes.
inline constexpr uint32_t MMSYSERR_NOERROR = 0;
inline constexpr uint32_t MMSYSERR_ERROR = 1;
inline constexpr uint32_t MMSYSERR_BADDEVICEID = 2;
inline constexpr uint32_t MMSYSERR_ALLOCATED = 4;
inline constexpr uint32_t MMSYSERR_INVALHANDLE = 5;
inline constexpr uint32_t MMSYSERR_NODRIVER = 6;
inline constexpr uint32_t MMSYSERR_NOMEM = 7;
inline constexpr uint32_t MMSYSERR_INVALPARAM = 11;
inline constexpr uint32_t WAVERR_STILLPLAYING = 33;
inline constexpr uint32_t WAVERR_UNPREPARED = 34;

// The one format the control plays: PCM, mono, 8000 samples a second, 16 bits.
inline constexpr int kWaveRate = 8000;
inline constexpr int kWaveBytesPerMs = 16;

struct WaveHdr {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    // The caller's own value (an entry number).
    uintptr_t user = 0;
    // Set by Prepare, cleared by Unprepare; only the caller's thread touches it.
    bool prepared = false;
};

// handle, message, instance, parameter 1 (the header for WOM_DONE), parameter 2.
using WaveOutProc = int32_t (*)(uintptr_t, uint32_t, uintptr_t, uintptr_t, uintptr_t);

// The calls whose failures a test can plan.
enum class WaveOutCall { None = 0, Prepare, Unprepare, Write };

class WaveOut {
public:
    virtual ~WaveOut() = default;
    // MMSYSERR_NOERROR, or why the device cannot be opened.
    virtual uint32_t Open(WaveOutProc callback, uintptr_t instance) = 0;
    // Readies a header for writing; its data must stay put until it is unprepared.
    uint32_t Prepare(WaveHdr* header);
    // WAVERR_STILLPLAYING while the header is written and not yet done.
    uint32_t Unprepare(WaveHdr* header);
    // Queues a prepared header; it must stay valid until its WOM_DONE.
    uint32_t Write(WaveHdr* header);
    virtual uint32_t Pause() = 0;
    virtual uint32_t Restart() = 0;
    // Stops playing and hands every written buffer back (each gets its WOM_DONE) before it
    // returns; the device stays open.
    virtual uint32_t Reset() = 0;
    // Resets, then closes the device; the callback is not called after Close returns.
    virtual uint32_t Close() = 0;

    // The `nth` call of `call` from now on (1 = the next one) fails with `code`.
    void PlanFailure(WaveOutCall call, int nth, uint32_t code);

protected:
    virtual uint32_t Queue(WaveHdr* header) = 0;
    // Whether the header is written and not yet handed back.
    virtual bool Queued(const WaveHdr* header) = 0;

    // The callback the device was opened with; Notify calls it (nothing while none is kept).
    void Attach(WaveOutProc callback, uintptr_t instance);
    void Detach() { m_callback = nullptr; }
    bool Attached() const { return m_callback != nullptr; }
    void Notify(uint32_t message, uintptr_t param1 = 0);

private:
    WaveOutProc m_callback = nullptr;
    uintptr_t m_instance = 0;
    // A planned failure's code for this call, or 0.
    uint32_t PlannedFailure(WaveOutCall call);
    struct Planned {
        WaveOutCall call;
        int countdown;
        uint32_t code;
    };
    std::mutex m_planLock;
    std::vector<Planned> m_planned;
};

// The text of a result code, as the system's wave error text gives it.
std::string WaveOutErrorText(uint32_t code);

std::unique_ptr<WaveOut> MakeSilentWaveOut();
std::unique_ptr<WaveOut> MakeRefusingWaveOut();
// The sound card through libasound (`device` as ALSA names it, "default").
std::unique_ptr<WaveOut> MakeAlsaWaveOut(std::string device);
// A wave file at `path`, written as `path` + ".part" and renamed when the device closes.
std::unique_ptr<WaveOut> MakeWaveFileWaveOut(std::string path);

// A device that keeps every written buffer until the test hands it back (tests): it plays
// nothing by itself, so what is queued stays queued.
class RecordingWaveOut : public WaveOut {
public:
    uint32_t Open(WaveOutProc callback, uintptr_t instance) override;
    uint32_t Pause() override;
    uint32_t Restart() override;
    uint32_t Reset() override;
    uint32_t Close() override;

    // Hands back the oldest `count` written buffers, on the caller's thread; how many were.
    int Finish(int count);
    // The headers written and not yet handed back, oldest first.
    std::vector<const WaveHdr*> Pending() const;
    // Every byte ever written, in order.
    const std::vector<uint8_t>& Written() const { return m_written; }
    int Writes() const { return m_writes; }
    bool Paused() const { return m_paused; }
    bool IsOpen() const { return Attached(); }
    // Open fails with this code when it is not 0.
    uint32_t refuseOpen = MMSYSERR_NOERROR;

protected:
    uint32_t Queue(WaveHdr* header) override;
    bool Queued(const WaveHdr* header) override;

private:
    std::vector<WaveHdr*> m_pending;
    std::vector<uint8_t> m_written;
    int m_writes = 0;
    bool m_paused = false;
};

using WaveOutFactory = std::function<std::unique_ptr<WaveOut>()>;
// The device new audio objects open: the one set here, else the one MOR_WAVE_OUT names (the
// silent device when unset or not understood). Returns the previous factory.
WaveOutFactory SetWaveOutFactory(WaveOutFactory factory);
std::unique_ptr<WaveOut> OpenDefaultWaveOut();
// The device a MOR_WAVE_OUT value names; null when the value is not understood.
std::unique_ptr<WaveOut> MakeWaveOut(const std::string& choice);

} // namespace mor::win
