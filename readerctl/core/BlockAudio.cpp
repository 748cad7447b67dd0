/*
 * Turns mu-law bytes into 16-bit samples and cuts the sound of one field out of a recorder block.
 * AudioFromBlock places the chunk from the sector tables that MakeBlockCurrent filled, checks it
 * and passes its payload to MuLawToLinear. Samples take two bytes each, so the one-byte answer for
 * no sound can't be mistaken for samples.
 */
#include "readerctl/core/BlockAudio.h"

namespace mor::readerctl {

namespace {
constexpr size_t kChunkHeaderBytes = 12;
} // namespace

bool MuLawToLinear(std::vector<uint8_t>& out, std::span<const uint8_t> source, size_t start,
                   size_t n) {
    if (start > source.size() || source.size() - start < n) {
        return false;
    }
    std::vector<uint8_t> samples(2 * n);
    if (kelvadi::ulaw_to_linear_le(source.subspan(start, n), samples) != kelvadi::Status::Ok) {
        return false;
    }
    out = std::move(samples);
    return true;
}

void AudioFromBlock(std::vector<uint8_t>& out, std::span<const uint8_t> block,
                    const BlockTables& tables, size_t i) {
    const auto noSound = [&] { out.assign(1, 0); };
    if (i + 1 >= tables.FieldStart.size() || i >= tables.FieldAudioSectors.size() ||
        tables.FieldAudioSectors[i] == 0) {
        return noSound();
    }
    // The field's own sectors: from its first byte to the next field's.
    const int64_t sector = int64_t(kelvadi::kSectorBytes);
    // FieldStart counts from sector 2, which is byte 0 of the block. With a next start of 12 and 3
    // audio sectors the chunk begins at (12 - 3 - 2) * 512 = 3584. An audio count larger than the
    // field puts the chunk before fieldBegin, which is refused.
    const int64_t fieldBegin = (int64_t(tables.FieldStart[i]) - 2) * sector;
    const int64_t fieldEnd = (int64_t(tables.FieldStart[i + 1]) - 2) * sector;
    const int64_t chunk =
        (int64_t(tables.FieldStart[i + 1]) - int64_t(tables.FieldAudioSectors[i]) - 2) * sector;
    if (chunk < fieldBegin || fieldEnd > int64_t(block.size()) ||
        fieldEnd - chunk < int64_t(kChunkHeaderBytes)) {
        return noSound();
    }
    const uint8_t* at = block.data() + chunk;
    if (kelvadi::be16(at) != kelvadi::kAudioMarker) {
        return noSound();
    }
    const uint32_t n = kelvadi::be32(at + 4);
    if (n == 0 || uint64_t(n) > uint64_t(fieldEnd - chunk) - kChunkHeaderBytes) {
        return noSound();
    }
    if (!MuLawToLinear(out, block, size_t(chunk) + kChunkHeaderBytes, n)) {
        return noSound();
    }
}

} // namespace mor::readerctl
