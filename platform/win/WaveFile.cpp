/*
 * Checks a RIFF WAVE file held in memory and copies its samples into a WaveSound. ParseWaveFile
 * walks the chunks in file order, gives a fmt chunk to ReadFormat and stops at the first data
 * chunk, passing over chunks with other ids. Malformed or unsupported input comes back as an error
 * text, and samples are copied only after the checks have passed.
 */
#include "platform/win/WaveFile.h"

#include "platform/base/ByteReader.h"
#include "platform/base/Format.h"

#include <optional>

namespace mor::win {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr int kLowestRate = 1000;
constexpr int kHighestRate = 192000;

struct FormatChunk {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
};

Result<FormatChunk> ReadFormat(ByteReader& chunk) {
    const uint16_t format = chunk.u16le("fmt format");
    const uint16_t channels = chunk.u16le("fmt channels");
    const uint32_t rate = chunk.u32le("fmt sample rate");
    chunk.u32le("fmt byte rate");
    const uint16_t blockAlign = chunk.u16le("fmt block align");
    const uint16_t bits = chunk.u16le("fmt bits per sample");
    // The six reads are checked together here, so their values must not be used before this point.
    // They take 16 bytes; anything after them in a longer fmt chunk is ignored.
    if (!chunk.ok()) {
        return MakeError(chunk.error());
    }
    if (format != kFormatPcm) {
        return MakeError(Format("fmt format %u is not PCM", format));
    }
    if (channels != 1 && channels != 2) {
        return MakeError(Format("fmt channels %u: only 1 or 2 are played", channels));
    }
    if (bits != 8 && bits != 16) {
        return MakeError(Format("fmt bits per sample %u: only 8 or 16 are played", bits));
    }
    if (rate < kLowestRate || rate > kHighestRate) {
        return MakeError(
            Format("fmt sample rate %u is outside %d to %d", rate, kLowestRate, kHighestRate));
    }
    // A frame holds one sample for each channel: 2 channels of 16 bits need a block align of 4.
    if (blockAlign != channels * (bits / 8)) {
        return MakeError(Format("fmt block align %u does not match %u channels of %u bits",
                                blockAlign, channels, bits));
    }
    return FormatChunk{channels, static_cast<int>(rate), bits};
}

} // namespace

size_t WaveSound::FrameCount() const {
    const int frame = BytesPerFrame();
    // A frame size of 0 gives 0 frames instead of a division by zero.
    return frame > 0 ? samples.size() / static_cast<size_t>(frame) : 0;
}

Result<WaveSound> ParseWaveFile(std::span<const std::byte> bytes) {
    ByteReader reader(bytes);
    const std::string riff = reader.text(4, "RIFF tag");
    const uint32_t riffSize = reader.u32le("RIFF size");
    const std::string wave = reader.text(4, "WAVE tag");
    if (!reader.ok()) {
        return MakeError(reader.error());
    }
    if (riff != "RIFF" || wave != "WAVE") {
        return MakeError("not a RIFF WAVE file");
    }
    // Some writers leave the RIFF size short or 0: the chunks are read up to the real end.
    static_cast<void>(riffSize);
    std::optional<FormatChunk> format;
    std::optional<std::span<const std::byte>> data;
    while (!reader.atEnd() && !data) {
        const size_t at = reader.offset();
        const std::string id = reader.text(4, "chunk id");
        const uint32_t size = reader.u32le("chunk size");
        if (!reader.ok()) {
            return MakeError(reader.error());
        }
        // Checked before the body is taken, so a size field that runs past the end is reported
        // with the chunk's id and offset.
        if (size > reader.remaining()) {
            return MakeError(Format("chunk \"%s\" at offset %zu claims %u bytes, %zu left",
                                    id.c_str(), at, size, reader.remaining()));
        }
        std::span<const std::byte> body = reader.bytes(size, "chunk body");
        // Chunks are padded to an even length; a missing pad byte at the end is forgiven.
        if ((size & 1u) != 0 && !reader.atEnd()) {
            reader.skip(1, "chunk pad");
        }
        if (id == "fmt ") {
            ByteReader chunk(body);
            Result<FormatChunk> read = ReadFormat(chunk);
            if (!read) {
                return read.error();
            }
            // If another fmt chunk comes before the data, the later one replaces this.
            format = read.value();
        } else if (id == "data") {
            if (!format) {
                return MakeError("data chunk before the fmt chunk");
            }
            data = body;
        }
    }
    if (!format) {
        return MakeError("no fmt chunk");
    }
    if (!data) {
        return MakeError("no data chunk");
    }
    if (data->size() > kMaxWaveBytes) {
        return MakeError(
            Format("data of %zu bytes is longer than %zu", data->size(), kMaxWaveBytes));
    }
    WaveSound sound;
    sound.channels = format->channels;
    sound.sampleRate = format->sampleRate;
    sound.bitsPerSample = format->bitsPerSample;
    const size_t frame = static_cast<size_t>(sound.BytesPerFrame());
    // Rounds down to whole frames: 10 bytes with 4-byte frames give 10 / 4 * 4 = 8, and the last 2
    // are dropped.
    const size_t whole = data->size() / frame * frame;
    sound.samples.assign(data->begin(), data->begin() + static_cast<std::ptrdiff_t>(whole));
    return sound;
}

} // namespace mor::win
