// The wave-file device: what would be heard goes into an 8 kHz mono 16-bit PCM wave file at
// the real rate (the player paces it), so a check can listen to it or compare it afterwards.
// The file is written beside its name and renamed over it when the device closes, so a reader
// never sees half a file.

#include "platform/win/WaveOutPlayer.h"

#include "platform/win/Warning.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace mor::win {
namespace {

constexpr size_t kHeaderBytes = 44;

void PutU16(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* at, uint32_t v) {
    PutU16(at, v & 0xFFFF);
    PutU16(at + 2, v >> 16);
}

// RIFF, WAVE, a 16-byte "fmt " chunk (PCM, 1 channel, 8000 Hz, 16000 bytes/s, align 2, 16
// bits) and the "data" chunk's header.
void FillHeader(uint8_t (&h)[kHeaderBytes], uint32_t dataBytes) {
    std::copy_n("RIFF", 4, h);
    PutU32(h + 4, static_cast<uint32_t>(36 + dataBytes));
    std::copy_n("WAVEfmt ", 8, h + 8);
    PutU32(h + 16, 16);
    PutU16(h + 20, 1);
    PutU16(h + 22, 1);
    PutU32(h + 24, kWaveRate);
    PutU32(h + 28, kWaveRate * 2);
    PutU16(h + 32, 2);
    PutU16(h + 34, 16);
    std::copy_n("data", 4, h + 36);
    PutU32(h + 40, dataBytes);
}

class WaveFileSink final : public PlaybackSink {
public:
    explicit WaveFileSink(std::string path) : m_path(std::move(path)), m_part(m_path + ".part") {}
    ~WaveFileSink() override { Abandon(); }

    uint32_t Start() override {
        m_file = std::fopen(m_part.c_str(), "wb");
        if (!m_file) {
            ReportWarning("the wave output file \"" + m_part + "\" cannot be written");
            return MMSYSERR_BADDEVICEID;
        }
        m_bytes = 0;
        m_failed = false;
        uint8_t header[kHeaderBytes];
        FillHeader(header, 0);
        m_failed = std::fwrite(header, 1, sizeof header, m_file) != sizeof header;
        return MMSYSERR_NOERROR;
    }

    void Play(std::span<const uint8_t> piece) override {
        if (!m_file || m_failed) {
            return;
        }
        const size_t whole = piece.size() & ~size_t{1};
        m_failed = std::fwrite(piece.data(), 1, whole, m_file) != whole;
        m_bytes += whole;
    }

    uint32_t Finish() override {
        if (!m_file) {
            return MMSYSERR_INVALHANDLE;
        }
        uint8_t header[kHeaderBytes];
        FillHeader(header, static_cast<uint32_t>(m_bytes));
        bool ok = !m_failed && std::fseek(m_file, 0, SEEK_SET) == 0 &&
                  std::fwrite(header, 1, sizeof header, m_file) == sizeof header &&
                  std::fflush(m_file) == 0;
        ok = std::fclose(m_file) == 0 && ok;
        m_file = nullptr;
        std::error_code error;
        if (ok) {
            std::filesystem::rename(m_part, m_path, error);
        }
        if (!ok || error) {
            ReportWarning("the wave output file \"" + m_path + "\" could not be written whole");
            std::filesystem::remove(m_part, error);
            return MMSYSERR_ERROR;
        }
        return MMSYSERR_NOERROR;
    }

private:
    // A device never closed leaves no half file behind.
    void Abandon() {
        if (m_file) {
            std::fclose(m_file);
            m_file = nullptr;
            std::error_code ignored;
            std::filesystem::remove(m_part, ignored);
        }
    }

    std::string m_path;
    std::string m_part;
    std::FILE* m_file = nullptr;
    size_t m_bytes = 0;
    bool m_failed = false;
};

} // namespace

std::unique_ptr<WaveOut> MakeWaveFileWaveOut(std::string path) {
    return std::make_unique<WaveOutPlayer>(std::make_unique<WaveFileSink>(std::move(path)));
}

} // namespace mor::win
