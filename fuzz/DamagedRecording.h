#pragma once
// For the entry points that read a raw recording: a sound recording of two blocks (small fields
// made by the codec, no sound), damaged by the input's patches, and where a field lies in the
// damaged file as its block's field table says. A patch is 4 bytes: where (bit 0 the block,
// bit 1 the first 64 KiB of the block rather than its block information), a 16-bit offset and
// the byte written. A block information whose checksum is 0 is taken unchecked, so that four
// patches open it to the rest.

#include "fuzz/FuzzChecks.h"
#include "platform/codec/kelvadi.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fuzzcheck {

using Bytes = std::vector<uint8_t>;

inline Bytes RecordingBlock(uint32_t number, size_t fields) {
    kelvadi::BlockWriter writer(0x10, 0, number);
    for (size_t i = 0; i < fields; ++i) {
        kelvadi::Planes planes;
        planes.width = 16;
        planes.height = 8;
        planes.y.assign(size_t(planes.width * planes.height), uint8_t(40 + 30 * i));
        kelvadi::EncodeParams params;
        params.camera = uint16_t(i);
        params.lossless = true;
        Bytes field;
        Require(kelvadi::encode_field(planes, params, field) == kelvadi::Status::Ok,
                "the seed field cannot be made");
        kelvadi::BlockFieldIn in;
        in.field = field;
        in.camera = uint8_t(i);
        in.time = 0x2A300000u + number * 100 + uint32_t(i);
        Require(writer.add(in) == kelvadi::Status::Ok, "the seed block cannot be made");
    }
    return writer.finish();
}

// Blocks of 3 and 2 fields.
inline const Bytes& SoundRecording() {
    static const Bytes file = [] {
        Bytes bytes = RecordingBlock(0, 3);
        const Bytes second = RecordingBlock(1, 2);
        bytes.insert(bytes.end(), second.begin(), second.end());
        return bytes;
    }();
    return file;
}

// The recording with the input's patches (their count: the first byte modulo 9); `at` is left
// on the input's first byte after them.
inline Bytes DamagedRecording(const uint8_t* data, size_t size, size_t& at) {
    Bytes file = SoundRecording();
    at = 1;
    const size_t patches = size > 0 ? data[0] % 9 : 0;
    for (size_t p = 0; p < patches && size - at >= 4; ++p, at += 4) {
        const size_t block = data[at] & 1;
        const size_t offset = size_t(data[at + 1]) << 8 | data[at + 2];
        const size_t place = (data[at] & 2) != 0
                                 ? offset
                                 : kelvadi::kBlockInfoOffset + offset % kelvadi::kBlockInfoBytes;
        file[block * kelvadi::kBlockBytes + place] = data[at + 3];
    }
    return file;
}

// Where field h of a block of the file lies by its field table: from `first` up to `next`
// (byte offsets in the block). Fails the run when the table cannot be read: a field taken from
// it was read from a table the reader should have refused.
struct FieldPlace {
    uint64_t first = 0;
    uint64_t next = 0;
};
inline FieldPlace PlaceOfField(const Bytes& file, int32_t block, int32_t h) {
    Require(block >= 0 && h >= 0 && size_t(block + 1) * kelvadi::kBlockBytes <= file.size(),
            "a field of a block not in the file");
    const std::span<const uint8_t> info(file.data() + size_t(block) * kelvadi::kBlockBytes +
                                            kelvadi::kBlockInfoOffset,
                                        kelvadi::kBlockInfoBytes);
    kelvadi::FieldTables tables;
    Require(kelvadi::get_field_offsets(info, size_t(h) + 2, tables) == kelvadi::Status::Ok &&
                tables.start.size() >= size_t(h) + 2,
            "a field taken from a block whose field table cannot be read");
    const uint64_t start = tables.start[size_t(h)];
    const uint64_t next = tables.start[size_t(h) + 1];
    Require(start >= 2 && next >= start, "a field taken that has no place in its block");
    return {(start - 2) * kelvadi::kSectorBytes, (next - 2) * kelvadi::kSectorBytes};
}

} // namespace fuzzcheck
