// The ALSA back-end of the wave sound player. libasound is loaded by name when the first sound
// plays, so the suite builds and runs without its development files and a machine without it
// (or without a sound device) is simply silent. Only the few calls below are used; their
// signatures and constants are ALSA's stable interface.

#include "platform/win/WaveSoundPlayer.h"

#include "platform/base/Format.h"
#include "platform/win/WaveOutPlayer.h"

#include <cerrno>
#include <dlfcn.h>

namespace mor::win {
namespace {

struct snd_pcm_t;
using PcmOpen = int (*)(snd_pcm_t**, const char*, int, int);
using PcmSetParams = int (*)(snd_pcm_t*, int, int, unsigned, unsigned, int, unsigned);
using PcmWritei = long (*)(snd_pcm_t*, const void*, unsigned long);
using PcmRecover = int (*)(snd_pcm_t*, int, int);
using PcmSimple = int (*)(snd_pcm_t*);
using StrError = const char* (*)(int);
using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetErrorHandler = int (*)(ErrorHandler);
using FreeGlobal = int (*)();

constexpr int kStreamPlayback = 0;
constexpr int kFormatU8 = 1;
constexpr int kFormatS16Le = 2;
constexpr int kAccessRwInterleaved = 3;
// The device's buffer: short, so a cut-off sound stops soon.
constexpr unsigned kLatencyUs = 100000;

// ALSA's own messages go to stderr; the player reports its failures once itself.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

struct AlsaLibrary {
    void* handle = nullptr;
    PcmOpen open = nullptr;
    PcmSetParams setParams = nullptr;
    PcmWritei writei = nullptr;
    PcmRecover recover = nullptr;
    PcmSimple drop = nullptr;
    PcmSimple prepare = nullptr;
    PcmSimple close = nullptr;
    StrError strerror = nullptr;
    FreeGlobal freeGlobal = nullptr;

    template <class F>
    bool Bind(F& target, const char* name) {
        target = reinterpret_cast<F>(dlsym(handle, name));
        return target != nullptr;
    }
};

Result<const AlsaLibrary*> LoadAlsa() {
    static const Result<const AlsaLibrary*> loaded = []() -> Result<const AlsaLibrary*> {
        static AlsaLibrary lib;
        lib.handle = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lib.handle) {
            const char* why = dlerror();
            return MakeError(Format("libasound.so.2 cannot be loaded: %s", why ? why : "?"));
        }
        if (!lib.Bind(lib.open, "snd_pcm_open") || !lib.Bind(lib.setParams, "snd_pcm_set_params") ||
            !lib.Bind(lib.writei, "snd_pcm_writei") || !lib.Bind(lib.recover, "snd_pcm_recover") ||
            !lib.Bind(lib.drop, "snd_pcm_drop") || !lib.Bind(lib.prepare, "snd_pcm_prepare") ||
            !lib.Bind(lib.close, "snd_pcm_close") || !lib.Bind(lib.strerror, "snd_strerror")) {
            return MakeError("libasound.so.2 lacks the PCM calls");
        }
        lib.Bind(lib.freeGlobal, "snd_config_update_free_global");
        SetErrorHandler setHandler = nullptr;
        if (lib.Bind(setHandler, "snd_lib_error_set_handler")) {
            setHandler(&QuietAlsa);
        }
        return &lib;
    }();
    return loaded;
}

class AlsaOutput final : public PcmOutput {
public:
    AlsaOutput(const AlsaLibrary& lib, snd_pcm_t* pcm) : m_lib(lib), m_pcm(pcm) {}
    ~AlsaOutput() override {
        m_lib.close(m_pcm);
        // The configuration ALSA read at the open is let go with the last device.
        if (m_lib.freeGlobal) {
            m_lib.freeGlobal();
        }
    }
    AlsaOutput(const AlsaOutput&) = delete;
    AlsaOutput& operator=(const AlsaOutput&) = delete;

    Result<void> Configure(int channels, int sampleRate, int bitsPerSample) override {
        const int format = bitsPerSample == 8 ? kFormatU8 : kFormatS16Le;
        const int error =
            m_lib.setParams(m_pcm, format, kAccessRwInterleaved, static_cast<unsigned>(channels),
                            static_cast<unsigned>(sampleRate), 1, kLatencyUs);
        if (error < 0) {
            return MakeError(Format("the sound device refuses %d channels at %d Hz, %d bits: %s",
                                    channels, sampleRate, bitsPerSample, m_lib.strerror(error)));
        }
        m_frameBytes = static_cast<size_t>(channels * (bitsPerSample / 8));
        return Ok();
    }

    Result<void> Write(std::span<const std::byte> frames, size_t frameCount) override {
        const std::byte* at = frames.data();
        size_t left = std::min(frameCount, m_frameBytes ? frames.size() / m_frameBytes : 0);
        while (left > 0) {
            const long written = m_lib.writei(m_pcm, at, left);
            if (written < 0) {
                // An underrun between two sounds is normal: the device is prepared again.
                const int recovered = m_lib.recover(m_pcm, static_cast<int>(written), 1);
                if (recovered < 0) {
                    return MakeError(m_lib.strerror(recovered));
                }
                continue;
            }
            left -= static_cast<size_t>(written);
            at += static_cast<size_t>(written) * m_frameBytes;
        }
        return Ok();
    }

    void Drop() override {
        m_lib.drop(m_pcm);
        m_lib.prepare(m_pcm);
    }

private:
    const AlsaLibrary& m_lib;
    snd_pcm_t* m_pcm;
    size_t m_frameBytes = 0;
};

} // namespace

bool AlsaLibraryLoads() {
    return LoadAlsa().ok();
}

Result<std::unique_ptr<PcmOutput>> OpenAlsaOutput(const std::string& device) {
    Result<const AlsaLibrary*> lib = LoadAlsa();
    if (!lib) {
        return lib.error();
    }
    snd_pcm_t* pcm = nullptr;
    const int error = lib.value()->open(&pcm, device.c_str(), kStreamPlayback, 0);
    if (error < 0 || !pcm) {
        return MakeError(Format("the sound device \"%s\" cannot be opened: %s", device.c_str(),
                                lib.value()->strerror(error)));
    }
    return std::unique_ptr<PcmOutput>(std::make_unique<AlsaOutput>(*lib.value(), pcm));
}

} // namespace mor::win
