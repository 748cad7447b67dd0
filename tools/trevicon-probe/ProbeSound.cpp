/*
 * Turns a sound file into 16-bit little-endian mono bytes and plays them through the control's
 * audio ring. LoadSound picks a decoder by the file's extension, and its bytes go to PlaySamples
 * as they are. Playing has a fixed order: open the ring, set its buffer count, queue chunks as
 * buffers come free, wait until the buffers are back, then close the output. Failures come back as
 * error results with a readable text.
 */
#include "tools/trevicon-probe/ProbeSound.h"

#include "platform/base/Format.h"
#include "platform/codec/kelvadi.h"
#include "platform/win/FileIo.h"
#include "platform/win/WaveFile.h"
#include "platform/win/WinPath.h"
#include "readerctl/core/clsAudio.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <span>
#include <thread>

namespace treviconprobe {

namespace {

// The comparison ignores case, so "TONE.UL" counts as mu-law too; a file with another extension
// goes to the wave parser. tolower gets an unsigned char because a negative char value would be
// undefined there.
bool IsMuLawFile(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".ul";
}

int16_t SampleAt(const mor::win::WaveSound& w, size_t frame, int channel) {
    const auto* p = reinterpret_cast<const uint8_t*>(w.samples.data()) +
                    frame * size_t(w.BytesPerFrame()) + size_t(channel * (w.bitsPerSample / 8));
    // 8-bit wave samples are unsigned around 128, so they are centred and scaled to 16 bits: 128
    // gives 0, 0 gives -32768 and 255 gives 32512.
    if (w.bitsPerSample == 8) {
        return static_cast<int16_t>((int(p[0]) - 128) << 8);
    }
    return static_cast<int16_t>(p[0] | (p[1] << 8));
}

// The audio ring hands buffers back on the device's thread; the probe has no window loop, so
// it looks again after a short sleep.
void Nap() {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

} // namespace

mor::Result<std::vector<uint8_t>> LoadSound(const std::filesystem::path& file) {
    mor::Result<std::optional<std::string>> read = mor::win::ReadFileIfExists(file);
    if (!read) {
        return read.error();
    }
    if (!read.value()) {
        return mor::MakeError(mor::win::MessageNameOf(file) + " does not exist");
    }
    const std::string& bytes = *read.value();
    if (IsMuLawFile(file)) {
        // Each mu-law byte becomes one 16-bit sample, hence twice the size.
        std::vector<uint8_t> samples(bytes.size() * 2);
        const auto* ulaw = reinterpret_cast<const uint8_t*>(bytes.data());
        if (kelvadi::ulaw_to_linear_le(std::span(ulaw, bytes.size()), samples) !=
            kelvadi::Status::Ok) {
            return mor::MakeError("the mu-law bytes cannot be converted");
        }
        return samples;
    }
    mor::Result<mor::win::WaveSound> wave =
        mor::win::ParseWaveFile(std::as_bytes(std::span(bytes)));
    if (!wave) {
        return mor::MakeError(mor::win::MessageNameOf(file) + ": " + wave.error().message);
    }
    const mor::win::WaveSound& w = wave.value();
    // Nothing here resamples, so a file at another rate is refused instead of being played at the
    // wrong speed.
    if (w.sampleRate != mor::win::kWaveRate) {
        return mor::MakeError(mor::Format("%s is at %d Hz; the control plays 8000 Hz",
                                          mor::win::MessageNameOf(file).c_str(), w.sampleRate));
    }
    std::vector<uint8_t> samples;
    samples.reserve(w.FrameCount() * 2);
    for (size_t f = 0; f < w.FrameCount(); ++f) {
        int sum = 0;
        for (int c = 0; c < w.channels; ++c) {
            sum += SampleAt(w, f, c);
        }
        // The sum is an int, so two loud channels cannot overflow before the division, which
        // rounds toward zero: 100 and -103 give -1. Going through uint16_t makes the byte split
        // work on the plain bits, so -2 is stored as FE FF.
        const auto s = static_cast<uint16_t>(static_cast<int16_t>(sum / w.channels));
        samples.push_back(static_cast<uint8_t>(s & 0xFF));
        samples.push_back(static_cast<uint8_t>(s >> 8));
    }
    return samples;
}

mor::Result<PlayReport> PlaySamples(const std::vector<uint8_t>& samples) {
    mor::readerctl::clsAudio audio;
    if (audio.Initialize_Audio() != 0) {
        const mor::readerctl::AudioError& e = audio.RaisedError();
        return mor::MakeError(
            mor::Format("error %d (%s): %s", e.number, e.source.c_str(), e.description.c_str()));
    }
    // As many buffers as the control uses at start.
    audio.SetNumberOfBuffers(5);
    PlayReport report;
    for (size_t at = 0; at < samples.size(); at += kChunkBytes) {
        while (!audio.EmptyBufferAvailable()) {
            Nap();
        }
        // The last chunk may be short: 4000 bytes are queued as 1600, 1600 and 800.
        const size_t n = std::min(kChunkBytes, samples.size() - at);
        // A chunk the ring refuses is not queued again or counted, so a report with fewer bytes
        // than the input shows a refusal.
        if (audio.Queue_Audio(std::span(samples).subspan(at, n)) == 0) {
            report.bytes += n;
            ++report.chunks;
        }
    }
    // The last buffer is back when every buffer in use is free.
    auto allBack = [&audio] {
        for (int i = 0; i < audio.NumberOfBuffers(); ++i) {
            if (audio.Table()[static_cast<size_t>(i)].freeFlag.load() != -1) {
                return false;
            }
        }
        return true;
    };
    while (!allBack()) {
        Nap();
    }
    if (audio.Terminate_Audio() != 0) {
        return mor::MakeError("the wave output did not close cleanly");
    }
    return report;
}

} // namespace treviconprobe
