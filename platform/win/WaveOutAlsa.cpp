// The sound-card device: the player's pieces go to ALSA through the libasound that the sound
// player loads at run time, so the suite needs no sound library to build and a machine without
// one refuses the open with "no driver".

#include "platform/win/WaveOutPlayer.h"

#include "platform/win/Warning.h"
#include "platform/win/WaveSoundPlayer.h"

namespace mor::win {
namespace {

class AlsaSink final : public PlaybackSink {
public:
    explicit AlsaSink(std::string device) : m_device(std::move(device)) {}

    uint32_t Start() override {
        if (!AlsaLibraryLoads()) {
            return MMSYSERR_NODRIVER;
        }
        Result<std::unique_ptr<PcmOutput>> opened = OpenAlsaOutput(m_device);
        if (!opened) {
            ReportWarning(opened.error().message);
            return MMSYSERR_BADDEVICEID;
        }
        if (Result<void> set = opened.value()->Configure(1, kWaveRate, 16); !set) {
            ReportWarning(set.error().message);
            return MMSYSERR_BADDEVICEID;
        }
        m_output = std::move(opened).value();
        m_warned = false;
        return MMSYSERR_NOERROR;
    }

    void Play(std::span<const uint8_t> piece) override {
        const auto bytes = std::as_bytes(piece);
        if (Result<void> written = m_output->Write(bytes, bytes.size() / 2);
            !written && !m_warned) {
            m_warned = true; // once per open device: the next pieces fail alike
            ReportWarning("the sound device \"" + m_device +
                          "\" stopped playing: " + written.error().message);
        }
    }

    bool Paces() const override { return true; }
    void Drop() override { m_output->Drop(); }

    uint32_t Finish() override {
        m_output.reset();
        return MMSYSERR_NOERROR;
    }

private:
    std::string m_device;
    std::unique_ptr<PcmOutput> m_output;
    bool m_warned = false;
};

} // namespace

std::unique_ptr<WaveOut> MakeAlsaWaveOut(std::string device) {
    return std::make_unique<WaveOutPlayer>(std::make_unique<AlsaSink>(std::move(device)));
}

} // namespace mor::win
